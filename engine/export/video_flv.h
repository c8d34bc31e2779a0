#pragma once
// FLV files of video streams: the VideoFrame records of one
// DefineVideoStream, interleaved with the movie's stream sound.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/movie_document.h"
#include "engine/images/image_export.h"

namespace tarnel {

// Milliseconds of frame n at a frame rate in 8.8 fixed point: n x 1000 / rate,
// rounded. A rate of 0 counts as 12 frames per second.
uint32_t FlvTimestamp(uint32_t frame, uint16_t frameRate88);

// The FLV of the video stream with this id. The top-level records are
// walked in order: each VideoFrame of the stream becomes a video tag (the
// first a key frame, the rest inter frames, with the stream's codec); each
// SoundStreamBlock an audio tag whose header byte is the stream format of
// the movie's last SoundStreamHead (no tag without a head; MP3 blocks without
// their SampleCount and SeekSamples fields), stamped with the time of the
// next video frame. The walk ends after the frame whose FrameNum equals the
// stream's NumFrames. The header announces audio and video only when the
// file has tags of them. False when the id is not a DefineVideoStream.
bool EncodeFlv(const MovieParser& parser, uint32_t videoId, std::vector<uint8_t>& out);

// Writes the FLV of the video stream with this id to path.
Status ExportFlvFile(const MovieParser& parser, uint32_t id, const std::string& path);

} // namespace tarnel
