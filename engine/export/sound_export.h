#pragma once
// Sound files of sound items: an event sound (DefineSound) as the data it
// stores, ADPCM decoded to a WAV file; a stream sound as its blocks joined.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/catalog.h"
#include "engine/core/movie_document.h"
#include "engine/images/image_export.h"

namespace tarnel {

// SoundFormat codes of DefineSound and SoundStreamHead.
enum : uint8_t { kSoundAdpcm = 1, kSoundMp3 = 2 };

// The file of an event sound: ADPCM as a 16-bit WAV; MP3 without its
// two-byte SeekSamples field (a plain MP3 stream); every other format
// (uncompressed, Nellymoser) as stored.
std::vector<uint8_t> EncodeEventSound(const SoundDef& sound);

// The stream sound of a timeline (0 = main, else a sprite id): the bodies of
// its SoundStreamBlock records in order. MP3 blocks lose their SampleCount
// and SeekSamples fields, so the result is a plain MP3 stream; blocks of the
// other formats are kept whole. False when the timeline has no stream block.
bool EncodeStreamSound(const Catalog& catalog, uint32_t timelineId, std::vector<uint8_t>& out);

// Export sound (id) to path: 0 is the main timeline's stream, a sprite id
// that sprite's stream, a DefineSound id the event sound. Any other id, and
// a timeline without stream blocks, writes nothing and fails.
Status ExportSoundFile(const MovieParser& parser, uint32_t id, const std::string& path);

} // namespace tarnel
