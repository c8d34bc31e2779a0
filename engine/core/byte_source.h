#pragma once
// Random-access byte sources the loader reads movies from: a file on disk or
// a block of memory (tests and in-memory conversions use the latter).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tarnel {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t Size() const = 0;
    // Reads up to n bytes at offset; returns the number of bytes read.
    virtual size_t ReadAt(uint64_t offset, uint8_t* dst, size_t n) const = 0;
    // The n bytes at offset in place, when the source holds them in memory
    // (saves a copy of a compressed body); null otherwise.
    virtual const uint8_t* View(uint64_t /*offset*/, size_t /*n*/) const { return nullptr; }
};

class MemorySource : public ByteSource {
public:
    MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint64_t Size() const override { return size_; }
    size_t ReadAt(uint64_t offset, uint8_t* dst, size_t n) const override;
    const uint8_t* View(uint64_t offset, size_t n) const override {
        return offset <= size_ && n <= size_ - offset ? data_ + offset : nullptr;
    }

private:
    const uint8_t* data_;
    size_t size_;
};

class FileSource : public ByteSource {
public:
    // Returns null when the file cannot be opened for reading or is not a regular file.
    static std::unique_ptr<FileSource> Open(const std::string& path);
    ~FileSource() override;
    uint64_t Size() const override { return size_; }
    size_t ReadAt(uint64_t offset, uint8_t* dst, size_t n) const override;

private:
    FileSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
    int fd_;
    uint64_t size_;
};

} // namespace tarnel
