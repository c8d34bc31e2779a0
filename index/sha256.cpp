/*
 * Wraps an OpenSSL EVP context set to SHA-256. The constructor creates and initializes it, Update
 * feeds bytes into it, and HexDigest finalizes and formats it. Sha256Hex hashes a single buffer;
 * Sha256OfFile streams a file through the same object.
 */
#include "index/sha256.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <new>
#include <openssl/evp.h>
#include <unistd.h>

namespace tarnel::index {

Sha256::Sha256() : ctx_(EVP_MD_CTX_new()) {
    // Failure to get or initialize the context is reported as bad_alloc, so any constructed object
    // holds a ready context.
    if (!ctx_ || EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr) != 1) throw std::bad_alloc();
}

Sha256::~Sha256() { EVP_MD_CTX_free(ctx_); }

void Sha256::Update(const void* data, size_t size) { EVP_DigestUpdate(ctx_, data, size); }

std::string Sha256::HexDigest() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx_, digest, &length);
    static const char* kHex = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * length);
    for (unsigned int i = 0; i < length; ++i) {
        // High nibble first: the byte 0xA7 gives "a7", so the 32 digest bytes give 64 digits.
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

std::string Sha256Hex(const void* data, size_t size) {
    Sha256 sha;
    sha.Update(data, size);
    return sha.HexDigest();
}

std::optional<std::string> Sha256OfFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    Sha256 sha;
    constexpr size_t kChunk = 1 << 16;
    std::unique_ptr<uint8_t[]> buf(new uint8_t[kChunk]);
    ssize_t n;
    // A read of 0 means end of file; an empty file yields the digest of no bytes.
    while ((n = ::read(fd, buf.get(), kChunk)) != 0) {
        // An interrupted read is retried instead of failing the hash.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        sha.Update(buf.get(), static_cast<size_t>(n));
    }
    ::close(fd);
    return sha.HexDigest();
}

} // namespace tarnel::index
