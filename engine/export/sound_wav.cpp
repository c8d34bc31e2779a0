/*
 * Builds 16-bit PCM WAV files: a 44-byte RIFF header (RIFF, fmt and data chunk headers) followed
 * by the samples. Put16, Put32 and PutTag append numbers low byte first, or a tag as four ASCII
 * characters.
 */
#include "engine/export/sound_wav.h"

#include <cstring>

namespace tarnel {
namespace {

// Writes the low byte first, as RIFF stores numbers; only the low 16 bits of x are written.
void Put16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}
// Copies exactly four characters and no terminator.
void PutTag(std::vector<uint8_t>& v, const char* tag) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(tag[i]));
}

} // namespace

uint32_t WavSampleRate(uint8_t soundRate) {
    // The SWF rates are 5512.5, 11025, 22050 and 44100 Hz.
    static constexpr uint32_t kRates[4] = {5512, 11025, 22050, 44100};
    // Masking with 3 maps any code into the table; 5512.5 Hz is stored as 5512.
    return kRates[soundRate & 3];
}

std::vector<uint8_t> EncodeWav(unsigned channels, uint32_t rate, const std::vector<int16_t>& samples) {
    // Two bytes per sample: 1000 stereo frames are 2000 samples, or 4000 bytes.
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size counts everything after this field: the 44-byte header less 8 bytes, plus the
    // data.
    Put32(out, dataBytes + 36);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1); // PCM
    Put16(out, channels);
    Put32(out, rate);
    // Byte rate: stereo at 44100 Hz gives 2 * 44100 * 2 = 176400.
    Put32(out, channels * rate * 16 / 8);
    // Block align, the bytes in one frame: 4 for stereo.
    Put16(out, channels * 16 / 8);
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, dataBytes);
    // Each sample's two's-complement bits are written low byte first.
    for (int16_t s : samples) Put16(out, static_cast<uint16_t>(s));
    return out;
}

} // namespace tarnel
