#pragma once
// Records and tools for the sound, text and video export tests: record
// bodies built in code, libavcodec's ADPCM decoder, and movies that ffmpeg
// makes at test time.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/movie_builder.h"

namespace tarnel::test {

using Bytes = std::vector<uint8_t>;

// DefineSound body: id, format/rate/size/type byte, sample count, data.
RawRecord DefineSoundRecord(uint16_t id, uint8_t format, uint8_t rate, uint8_t size, uint8_t type, uint32_t sampleCount,
                            const Bytes& data);
// SoundStreamHead2 body with this stream format byte (MP3 heads get their latency field).
RawRecord StreamHeadRecord(uint8_t streamByte, uint16_t samplesPerFrame = 1152);

// ADPCM data of the given code size (2 to 5 bits) and channels: the size
// field, then bytes from a seeded generator, so every packet header and
// code takes arbitrary values (clamps included). Enough bytes for frames.
Bytes RandomAdpcm(unsigned codeBits, unsigned channels, uint32_t frames, uint32_t seed, size_t extraBytes = 0);

// libavcodec's adpcm_swf decoder fed the whole data as one packet:
// interleaved 16-bit samples. Empty when the decoder cannot run.
struct AvDecode {
    bool ok = false;
    std::string error;
    std::vector<int16_t> samples;
};
AvDecode DecodeAdpcmWithLibavcodec(const Bytes& data, unsigned channels);

// The full path of a program found on PATH, or empty.
std::string FindProgram(const std::string& name);

// Makes an SWF with ffmpeg: an flv1 test picture and an MP3 sine tone
// (22050 Hz mono), `seconds` long at `fps` frames per second. Empty path
// when ffmpeg fails or is missing; the reason goes to `why`.
std::filesystem::path MakeFfmpegSwf(const std::filesystem::path& dir, int fps, double seconds, bool withAudio,
                                    std::string& why);

} // namespace tarnel::test
