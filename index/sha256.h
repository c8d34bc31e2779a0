#pragma once
// SHA-256 of files and byte strings, as lower-case hex: the identity of a
// movie and of an exported asset in the collection index. Computed by
// Debian's libcrypto, which uses the processor's SHA instructions where it
// has them (several times the speed of portable code; a scan hashes every
// file and every exported asset).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

typedef struct evp_md_ctx_st EVP_MD_CTX;

namespace tarnel::index {

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void Update(const void* data, size_t size);
    // The 64 hex digits; the object is spent afterwards.
    std::string HexDigest();

private:
    EVP_MD_CTX* ctx_;
};

std::string Sha256Hex(const void* data, size_t size);
// Of a whole file; nothing when it cannot be read.
std::optional<std::string> Sha256OfFile(const std::string& path);

} // namespace tarnel::index
