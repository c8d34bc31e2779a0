#include "engine/core/decompress.h"

#include <algorithm>
#include <limits>
#include <new>
#include <lzma.h>
#include <zlib.h>

namespace tarnel {

uint64_t MaxInflatedSize(uint64_t srcSize) {
    // Deflate cannot do better than about 1032:1; leave headroom for tiny inputs.
    return srcSize * 1040 + 4096;
}

uint64_t MaxLzmaDecodedSize(uint64_t srcSize) { return srcSize * 16384 + 65536; }

bool InflateExact(const uint8_t* src, size_t srcSize, uint8_t* dst, size_t dstSize, std::string& why) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) {
        why = "zlib could not start";
        return false;
    }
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
            if (rc == Z_BUF_ERROR) {
                why = "the compressed body is corrupt";
                inflateEnd(&zs);
                return false;
            }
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

bool InflateAppend(const uint8_t* src, size_t srcSize, uint64_t expected, std::vector<uint8_t>& out, std::string& why,
                   const InflateControl& control) {
    // A first step this large is taken at once; most movies inflate 2-5x.
    constexpr uint64_t kFirstStepFloor = uint64_t{64} << 20;
    constexpr size_t kSlice = std::numeric_limits<uInt>::max() / 2;
    // Output per inflate call: small enough to hear a stop request promptly.
    constexpr size_t kStep = size_t{16} << 20;
    const size_t base = out.size();
    const auto fail = [&](const char* reason) {
        out.resize(base);
        why = reason;
        return false;
    };

    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return fail("zlib could not start");
    uint64_t produced = 0;
    uint64_t allocated = 0;
    size_t inDone = 0;
    bool ended = false, tooLong = false;
    int rc = Z_OK;
    try {
        for (;;) {
            if (zs.avail_in == 0 && inDone < srcSize) {
                const size_t n = std::min(kSlice, srcSize - inDone);
                zs.next_in = const_cast<Bytef*>(src + inDone);
                zs.avail_in = static_cast<uInt>(n);
                inDone += n;
            }
            if (produced == allocated && allocated < expected) {
                allocated = std::min(expected, std::max({kFirstStepFloor, uint64_t{srcSize} * 16, allocated * 2}));
                out.resize(base + static_cast<size_t>(allocated));
            }
            if (control.cancel && control.cancel->StopRequested()) {
                inflateEnd(&zs);
                return fail("cancelled");
            }
            if (control.prefixOnly && produced == expected) {
                inflateEnd(&zs);
                return true;
            }
            // Once the declared size is full, a one-byte probe tells a stream
            // that ends here from one that would overflow it.
            uint8_t probe = 0;
            const bool probing = produced == allocated;
            zs.next_out = probing ? &probe : out.data() + base + produced;
            zs.avail_out = probing ? 1u : static_cast<uInt>(std::min<uint64_t>(kStep, allocated - produced));
            const uInt room = zs.avail_out;
            rc = inflate(&zs, Z_NO_FLUSH);
            const uInt wrote = room - zs.avail_out;
            if (probing && wrote > 0) {
                tooLong = true;
                break;
            }
            produced += wrote;
            if (rc == Z_STREAM_END) {
                ended = true;
                break;
            }
            if (rc != Z_OK) break; // Z_BUF_ERROR: no progress possible
        }
    } catch (const std::bad_alloc&) {
        inflateEnd(&zs);
        return fail("not enough memory for the inflated body");
    }
    inflateEnd(&zs);
    if (tooLong) return fail("the compressed body inflates to more bytes than the header's file length");
    if (ended) {
        if (produced == expected) return true;
        return fail("the compressed body inflates to fewer bytes than the header's file length");
    }
    if (rc == Z_BUF_ERROR && zs.avail_in == 0 && inDone >= srcSize) return fail("the compressed body is cut short");
    return fail("the compressed body is corrupt");
}

bool DecodeSwfLzma(const uint8_t* src, size_t srcSize, uint64_t expected, std::vector<uint8_t>& out, std::string& why,
                   const InflateControl& control) {
    if (srcSize < 5) {
        why = "the LZMA body is cut short";
        return false;
    }
    if (expected > MaxLzmaDecodedSize(srcSize)) {
        why = "the LZMA body is far too small for the header's file length";
        return false;
    }
    // The movie stores the 5 property bytes without the 8-byte size of the
    // classic .lzma header; rebuild that header so liblzma can read it.
    uint8_t header[13];
    std::copy(src, src + 5, header);
    // A dictionary larger than the whole output is never used; a hostile
    // header could otherwise ask liblzma for gigabytes up front (liblzma
    // allocates the whole dictionary when it starts).
    uint32_t dict = static_cast<uint32_t>(header[1]) | (static_cast<uint32_t>(header[2]) << 8) |
                    (static_cast<uint32_t>(header[3]) << 16) | (static_cast<uint32_t>(header[4]) << 24);
    const uint64_t dictCap = std::max<uint64_t>(expected, 4096);
    if (dict > dictCap) {
        dict = static_cast<uint32_t>(dictCap);
        for (int i = 0; i < 4; ++i) header[1 + i] = static_cast<uint8_t>(dict >> (8 * i));
    }
    // The size is left open, so that a stream which goes on past the declared
    // length is seen (as with zlib bodies) rather than cut where it says.
    for (int i = 0; i < 8; ++i) header[5 + i] = 0xFF;

    lzma_stream zs = LZMA_STREAM_INIT;
    if (lzma_alone_decoder(&zs, UINT64_MAX) != LZMA_OK) {
        why = "LZMA decoder could not start";
        return false;
    }
    const size_t base = out.size();
    uint64_t produced = 0;
    // The rebuilt header first, then the stream in place.
    zs.next_in = header;
    zs.avail_in = sizeof header;
    bool headerFed = false, tooLong = false;
    lzma_ret rc = LZMA_OK;
    try {
        for (;;) {
            if (zs.avail_in == 0 && !headerFed) {
                headerFed = true;
                zs.next_in = src + 5;
                zs.avail_in = srcSize - 5;
            }
            if (control.cancel && control.cancel->StopRequested()) {
                lzma_end(&zs);
                out.resize(base);
                why = "cancelled";
                return false;
            }
            if (control.prefixOnly && produced == expected) break;
            // Once the declared size is full, a one-byte probe tells a stream
            // that ends here from one that would overflow it.
            uint8_t probe = 0;
            const bool probing = produced == expected;
            size_t chunk = 1;
            if (!probing) {
                // Grow geometrically, never past what the header declares, and
                // in steps small enough to hear a stop request promptly.
                chunk = static_cast<size_t>(std::min<uint64_t>(
                    {expected - produced, std::max<uint64_t>(1 << 20, produced), uint64_t{16} << 20}));
                out.resize(base + static_cast<size_t>(produced) + chunk);
            }
            zs.next_out = probing ? &probe : out.data() + base + produced;
            zs.avail_out = chunk;
            const size_t inBefore = zs.avail_in;
            rc = lzma_code(&zs, LZMA_RUN);
            const size_t progress = chunk - zs.avail_out;
            if (probing) {
                tooLong = progress > 0;
                break;
            }
            produced += progress;
            out.resize(base + static_cast<size_t>(produced));
            if (rc != LZMA_OK) break;
            if (progress == 0 && zs.avail_in == inBefore && headerFed) break; // input exhausted
        }
    } catch (const std::bad_alloc&) {
        lzma_end(&zs);
        out.resize(base);
        why = "not enough memory for the decoded body";
        return false;
    }
    lzma_end(&zs);
    if (tooLong) {
        out.resize(base);
        why = "the LZMA body decodes to more bytes than the header's file length";
        return false;
    }
    // Streams written without an end marker simply stop at the declared size.
    if (produced == expected && (control.prefixOnly || rc == LZMA_OK || rc == LZMA_STREAM_END || rc == LZMA_BUF_ERROR))
        return true;
    out.resize(base);
    if (rc == LZMA_STREAM_END) why = "the LZMA body decodes to fewer bytes than the header's file length";
    else if (rc != LZMA_OK && rc != LZMA_BUF_ERROR) why = "the LZMA body is corrupt";
    else why = "the LZMA body is cut short";
    return false;
}

} // namespace tarnel
