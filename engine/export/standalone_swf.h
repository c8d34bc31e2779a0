#pragma once
// Single-item SWF files: every kind of item as a small playable movie that
// shows only that item, with what it needs to show correctly.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/movie_document.h"
#include "engine/core/result.h"

namespace tarnel {

// Item lists a single-item SWF can be made from: the ItemKind codes 1 to 9,
// 11 for frames of the main timeline and 12 for other items.
enum : int { kSwfFrameList = 11, kSwfOtherList = 12 };

// The SWF of the item at a 0-based index of a list.
Status BuildItemSwf(const MovieParser& parser, int list, size_t index, std::vector<uint8_t>& out);
// The SWF of frame `frameNumber` (1-based) of a timeline: owner 0 is the
// main timeline, else a sprite id. A main-timeline frame beyond the last
// holds the whole movie and one frame.
Status BuildFrameSwf(const MovieParser& parser, uint16_t ownerId, uint32_t frameNumber, std::vector<uint8_t>& out);

// The SWF of one character record of the movie, with the writer its tag
// code selects (a sprite whole). Sounds and frames have their own below.
Status BuildRecordSwf(const MovieParser& parser, const Record& rec, std::vector<uint8_t>& out);

// Per-kind builders (records of the open movie, not copied).
Status BuildImageSwf(const MovieParser& parser, uint16_t imageId, std::vector<uint8_t>& out);
Status BuildShapeSwf(const MovieParser& parser, const Record& shape, std::vector<uint8_t>& out);
Status BuildMorphSwf(const MovieParser& parser, const Record& morph, std::vector<uint8_t>& out);
Status BuildButtonSwf(const MovieParser& parser, const Record& button, std::vector<uint8_t>& out);
Status BuildFontSwf(const MovieParser& parser, const Record& font, std::vector<uint8_t>& out);
// DefineText, DefineText2 and DefineEditText.
Status BuildTextSwf(const MovieParser& parser, const Record& text, std::vector<uint8_t>& out);
// frameNumber 0: the whole sprite; else that frame alone.
Status BuildSpriteSwf(const MovieParser& parser, const Record& sprite, uint32_t frameNumber, std::vector<uint8_t>& out);
Status BuildMainFrameSwf(const MovieParser& parser, uint32_t frameNumber, std::vector<uint8_t>& out);
Status BuildVideoSwf(const MovieParser& parser, const Record& video, std::vector<uint8_t>& out);
// tagCode 14: the DefineSound of `id`; 19: the stream sound of timeline
// `id` (0 main, else a sprite), which fails when it holds no blocks.
Status BuildSoundSwf(const MovieParser& parser, uint16_t tagCode, uint16_t id, std::vector<uint8_t>& out);
// index: 0-based into the other-item list.
Status BuildOtherSwf(const MovieParser& parser, size_t index, std::vector<uint8_t>& out);

// The same, written to path (missing folders of path are created; nothing
// is written on failure).
Status ExportItemSwf(const MovieDocument& doc, int list, size_t index, const std::string& path);
Status ExportFrameSwf(const MovieDocument& doc, uint16_t ownerId, uint32_t frameNumber, const std::string& path);
Status ExportRecordSwf(const MovieDocument& doc, const Record& rec, const std::string& path);
Status ExportSoundSwf(const MovieDocument& doc, uint16_t tagCode, uint16_t id, const std::string& path);
// Writes built SWF bytes to path, creating its missing folders.
Status WriteSwfFile(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace tarnel
