#pragma once
// The JPEG bytes of the JPEG image tags as a picture file holds them.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarnel {

// DefineBits: the movie's shared tables without their closing EOI, then the
// image without its own SOI. Without tables (none, or 0 bytes) the image is
// returned as stored. Never reads outside either buffer.
std::vector<uint8_t> JoinJpegTables(const std::vector<uint8_t>* tables, const std::vector<uint8_t>& image);

// Where the picture starts in DefineBitsJPEG2/3 data: leading SOI/EOI pairs
// written by old encoders are skipped, so the data starts at the last FF D8
// before the first other marker.
size_t JpegPrefixSkip(const uint8_t* data, size_t size);

// Turns every SOI and EOI marker except a leading SOI and a closing EOI into
// the stuffed pair FF 00, so a stream made of tables and image concatenated
// reads as one picture.
void RepairJpegMarkers(uint8_t* data, size_t size);

// DefineBitsJPEG2/3 data as a picture file: the prefix scan and the marker
// repair for JPEG data; PNG and GIF data (allowed in these tags) is
// returned unchanged, since the repair would corrupt it.
std::vector<uint8_t> CleanJpegData(const std::vector<uint8_t>& data);

} // namespace tarnel
