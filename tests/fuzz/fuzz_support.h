#pragma once
// What the fuzz targets and their seed writer share: the input form of the
// targets that fuzz a movie's records, and loading such a movie.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/movie_document.h"
#include "engine/core/movie_header.h"

namespace tarnel::fuzz {

// Record inputs: the first byte is the SWF version, the rest the record
// stream after the frame header. Seeds are written in the same form.
std::vector<uint8_t> RecordInput(uint8_t version, std::span<const uint8_t> records);
// The movie file of a record input (an End record is appended).
std::vector<uint8_t> MovieOfRecordInput(std::span<const uint8_t> input);

// A loaded movie with its ActionScript 3 script items, or null when the
// bytes do not load.
std::unique_ptr<MovieDocument> LoadMovieBytes(std::span<const uint8_t> file, SourceKind kind);
std::unique_ptr<MovieDocument> LoadRecordInput(std::span<const uint8_t> input);

// A record input with one small DefineBitsJPEG2 image (id 1) shown in frame 1.
std::vector<uint8_t> SmallImageMovieInput();
// A small JPEG picture (4 x 4 pixels).
std::vector<uint8_t> SmallJpeg();

inline std::span<const uint8_t> Bytes(const uint8_t* data, size_t size) { return {data, size}; }

} // namespace tarnel::fuzz
