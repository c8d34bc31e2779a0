/*
 * Implements the memory and file byte sources. Both clamp a read to the data that exists. The file
 * source reads with pread, which leaves the descriptor's own offset untouched between calls.
 */
#include "engine/core/byte_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnel {

size_t MemorySource::ReadAt(uint64_t offset, uint8_t* dst, size_t n) const {
    if (offset >= size_) return 0;
    size_t take = static_cast<size_t>(std::min<uint64_t>(n, size_ - offset));
    std::memcpy(dst, data_ + offset, take);
    return take;
}

std::unique_ptr<FileSource> FileSource::Open(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    // Directories, pipes and devices are refused, and the size is fixed at the moment of opening.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<FileSource>(new FileSource(fd, static_cast<uint64_t>(st.st_size)));
}

FileSource::~FileSource() { ::close(fd_); }

size_t FileSource::ReadAt(uint64_t offset, uint8_t* dst, size_t n) const {
    size_t done = 0;
    while (done < n) {
        ssize_t got = ::pread(fd_, dst + done, n - done, static_cast<off_t>(offset + done));
        // Interrupted calls are retried, and a short count loops for the rest. A return of 0 or an
        // error ends the loop with what was read so far.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

} // namespace tarnel
