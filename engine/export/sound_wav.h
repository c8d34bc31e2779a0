#pragma once
// 16-bit PCM WAV files.
#include <cstdint>
#include <vector>

namespace tarnel {

// The sample rate a SoundRate code (0 to 3) stands for, as a WAV header
// holds it: 5512, 11025, 22050 or 44100.
uint32_t WavSampleRate(uint8_t soundRate);

// RIFF/WAVE with one fmt chunk (PCM, 16 bits) and one data chunk holding the
// interleaved samples little-endian.
std::vector<uint8_t> EncodeWav(unsigned channels, uint32_t rate, const std::vector<int16_t>& samples);

} // namespace tarnel
