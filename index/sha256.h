#pragma once
// SHA-256 of files and byte strings, as lower-case hex: the identity of a
// movie and of an exported asset in the collection index.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tarnel::index {

class Sha256 {
public:
    Sha256();
    void Update(const void* data, size_t size);
    // The 64 hex digits; the object is spent afterwards.
    std::string HexDigest();

private:
    void Block(const uint8_t* p);
    uint32_t h_[8];
    uint8_t buffer_[64];
    size_t buffered_ = 0;
    uint64_t total_ = 0;
};

std::string Sha256Hex(const void* data, size_t size);
// Of a whole file; nothing when it cannot be read.
std::optional<std::string> Sha256OfFile(const std::string& path);

} // namespace tarnel::index
