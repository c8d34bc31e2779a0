#pragma once
// The ADPCM of SWF sounds: a 2-bit code size, then packets of 4096 sample
// frames, each opening with a 16-bit sample and a 6-bit step index per
// channel, followed by one code per channel and frame.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarnel {

// Decodes at most maxFrames sample frames of 1 or 2 channels into 16-bit
// samples (interleaved left, right). Decoding stops early where the data
// ends, so short or damaged data yields the frames it holds, never more.
std::vector<int16_t> DecodeSwfAdpcm(const uint8_t* data, size_t size, unsigned channels, uint32_t maxFrames);

} // namespace tarnel
