#include "engine/core/decompress.h"

#include <algorithm>
#include <limits>
#include <lzma.h>
#include <zlib.h>

namespace tarnel {

uint64_t MaxInflatedSize(uint64_t srcSize) {
    // Deflate cannot do better than about 1032:1; leave headroom for tiny inputs.
    return srcSize * 1040 + 4096;
}

bool InflateExact(const uint8_t* src, size_t srcSize, uint8_t* dst, size_t dstSize, std::string& why) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) { why = "zlib could not start"; return false; }
    bool ok = false;
    size_t inDone = 0, outDone = 0;
    int rc = Z_OK;
    // zlib counts in uInt; feed large buffers in slices.
    constexpr size_t kSlice = std::numeric_limits<uInt>::max() / 2;
    for (;;) {
        if (zs.avail_in == 0 && inDone < srcSize) {
            size_t n = std::min(kSlice, srcSize - inDone);
            zs.next_in = const_cast<Bytef*>(src + inDone);
            zs.avail_in = static_cast<uInt>(n);
            inDone += n;
        }
        if (zs.avail_out == 0 && outDone < dstSize) {
            size_t n = std::min(kSlice, dstSize - outDone);
            zs.next_out = dst + outDone;
            zs.avail_out = static_cast<uInt>(n);
            outDone += n;
        }
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc == Z_STREAM_END) break;
        if (rc == Z_BUF_ERROR || rc == Z_OK) {
            if (zs.avail_out == 0 && outDone >= dstSize) {
                // Output full: fine only if the stream ends right here.
                uint8_t probe;
                zs.next_out = &probe;
                zs.avail_out = 1;
                if (zs.avail_in == 0 && inDone < srcSize) continue;
                rc = inflate(&zs, Z_NO_FLUSH);
                if (rc == Z_STREAM_END && zs.avail_out == 1) break;
                why = "the compressed body inflates to more bytes than the header's file length";
                inflateEnd(&zs);
                return false;
            }
            if (zs.avail_in == 0 && inDone >= srcSize) {
                why = "the compressed body is cut short";
                inflateEnd(&zs);
                return false;
            }
            if (rc == Z_BUF_ERROR) { why = "the compressed body is corrupt"; inflateEnd(&zs); return false; }
            continue;
        }
        why = "the compressed body is corrupt";
        inflateEnd(&zs);
        return false;
    }
    ok = zs.total_out == dstSize;
    if (!ok) why = "the compressed body inflates to fewer bytes than the header's file length";
    inflateEnd(&zs);
    return ok;
}

bool DecodeSwfLzma(const uint8_t* src, size_t srcSize, uint64_t expected,
                   std::vector<uint8_t>& out, std::string& why) {
    if (srcSize < 5) { why = "the LZMA body is cut short"; return false; }
    // The movie stores the 5 property bytes without the 8-byte size of the
    // classic .lzma header; rebuild that header so liblzma can read it.
    uint8_t header[13];
    std::copy(src, src + 5, header);
    for (int i = 0; i < 8; ++i) header[5 + i] = static_cast<uint8_t>(expected >> (8 * i));

    // One contiguous input keeps the decode loop simple; the copy is small
    // next to the body it decodes to.
    std::vector<uint8_t> input(header, header + sizeof header);
    input.insert(input.end(), src + 5, src + srcSize);

    lzma_stream zs = LZMA_STREAM_INIT;
    if (lzma_alone_decoder(&zs, UINT64_MAX) != LZMA_OK) { why = "LZMA decoder could not start"; return false; }
    const size_t base = out.size();
    uint64_t produced = 0;
    zs.next_in = input.data();
    zs.avail_in = input.size();
    lzma_ret rc = LZMA_OK;
    while (produced < expected) {
        // Grow geometrically, never past what the header declares.
        size_t chunk = static_cast<size_t>(std::min<uint64_t>(expected - produced,
                                                              std::max<uint64_t>(1 << 20, produced)));
        out.resize(base + produced + chunk);
        zs.next_out = out.data() + base + produced;
        zs.avail_out = chunk;
        const size_t inBefore = zs.avail_in;
        rc = lzma_code(&zs, LZMA_RUN);
        const size_t progress = chunk - zs.avail_out;
        produced += progress;
        if (rc != LZMA_OK) break;
        if (progress == 0 && zs.avail_in == inBefore) break;  // input exhausted
    }
    lzma_end(&zs);
    out.resize(base + produced);
    if (produced == expected) return true;
    if (rc != LZMA_OK && rc != LZMA_STREAM_END) why = "the LZMA body is corrupt";
    else why = "the LZMA body is cut short";
    return false;
}

} // namespace tarnel
