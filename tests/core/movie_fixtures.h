#pragma once
// Small movies built in code for the loader, walk and command-line tests.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/movie_builder.h"
#include "engine/core/tag_record.h"

namespace tarnel::test {

using Bytes = std::vector<uint8_t>;

inline RawRecord Rec(uint16_t code, Bytes body = {}) { return RawRecord{code, std::move(body)}; }

// Background, a sprite with two child records, a label, one frame, End.
inline std::vector<RawRecord> SmallTimeline() {
    return {
        Rec(tag::SetBackgroundColor, {0x11, 0x22, 0x33}),
        Rec(tag::DefineSprite, EncodeSpriteBody(1, 1, {Rec(tag::ShowFrame), Rec(tag::End)})),
        Rec(tag::FrameLabel, {'a', 0}),
        Rec(tag::ShowFrame),
        Rec(tag::End),
    };
}

inline MovieLayout SmallLayout() {
    MovieLayout layout;
    layout.version = 8;
    layout.frameSize = {20, 6020, 40, 4050}; // 1..301 x 2..202 px (4050 twips cut to 202)
    layout.frameRate = 3200;                 // 12.5 fps
    layout.frameCount = 1;
    return layout;
}

inline Bytes SmallMovie(Compression c = Compression::None) { return BuildMovie(SmallLayout(), SmallTimeline(), c); }

inline void PutLE32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

inline Bytes WithFileLength(Bytes movie, uint32_t fileLength) {
    PutLE32(movie, 4, fileLength);
    return movie;
}

// A plain movie of exactly fileLength bytes (17 to 79): empty frame
// rectangle, a padding record, End.
// (The declared length; zlib and LZMA store it packed.)
inline Bytes MovieOfLength(uint32_t fileLength, Compression c = Compression::None) {
    MovieLayout layout;
    layout.frameSize = {0, 0, 0, 0}; // one byte
    const size_t pad = fileLength - 8 - 5 - 2 - 2;
    return BuildMovie(layout, {Rec(tag::Protect, Bytes(pad, 0)), Rec(tag::End)}, c);
}

} // namespace tarnel::test
