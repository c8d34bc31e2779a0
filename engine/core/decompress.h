#pragma once
// Bodies of compressed movies: zlib ('C') and LZMA ('Z').
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/event_channel.h"

namespace tarnel {

// How an inflate of a movie body runs: asked to stop between steps, and,
// for header reads, content with the first `expected` bytes of a longer body.
struct InflateControl {
    const EventChannel* cancel = nullptr;
    bool prefixOnly = false;
};

// Inflates one zlib stream into exactly dstSize bytes. Fails (with a reason)
// when the stream is corrupt, cut short, or inflates to any other size.
bool InflateExact(const uint8_t* src, size_t srcSize, uint8_t* dst, size_t dstSize, std::string& why);

// Inflates one zlib stream and appends exactly expected bytes to out. The
// buffer is sized in one step when the declared size is plausible for the
// input, and otherwise grows only as data arrives, so a tiny body that claims
// gigabytes never gets them. Fails (with a reason) like InflateExact.
bool InflateAppend(const uint8_t* src, size_t srcSize, uint64_t expected, std::vector<uint8_t>& out, std::string& why,
                   const InflateControl& control = {});

// Most bytes a zlib stream of srcSize bytes can inflate to; a declared size
// above it cannot be right, so nothing that large is ever allocated.
uint64_t MaxInflatedSize(uint64_t srcSize);

// The same bound for an LZMA stream: a fully adapted range coder still spends
// about a quarter bit on a 273-byte match, so LZMA tops out near 8000:1.
uint64_t MaxLzmaDecodedSize(uint64_t srcSize);

// Decodes the LZMA body of a 'Z' movie: src starts at file offset 12 (the
// 5 property bytes, then the raw stream). Appends exactly expected bytes to
// out, growing it only as data arrives. An expected size beyond what srcSize
// bytes can hold fails at once.
bool DecodeSwfLzma(const uint8_t* src, size_t srcSize, uint64_t expected, std::vector<uint8_t>& out, std::string& why,
                   const InflateControl& control = {});

} // namespace tarnel
