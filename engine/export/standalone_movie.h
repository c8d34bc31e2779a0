#pragma once
// The small in-memory movie a single-item SWF is built in: a header, a list
// of records (the open movie's, shared, and records made for the occasion,
// owned) and the character ids already defined in it.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/records.h"

namespace tarnel {

class StandaloneMovie {
public:
    uint8_t version = 10;
    Rect frameSize;
    uint16_t frameRate = 12 << 8; // 8.8
    uint16_t frameCount = 1;

    StandaloneMovie();
    StandaloneMovie(const StandaloneMovie&) = delete;
    StandaloneMovie& operator=(const StandaloneMovie&) = delete;

    // Appends a record of the open movie (not copied; it must outlive this
    // movie). Nothing happens for null. A record that defines a character id
    // other than 0 is appended only the first time that id is seen, so each
    // character is defined once, in the order of its first appending.
    // Returns whether the record was appended.
    bool Append(const Record* rec);
    // The same for a record made for this file; this movie keeps it.
    bool Append(RecordPtr rec);

    bool IsDefined(uint16_t id) const { return defined_[id]; }
    bool HasJpegTables() const { return jpegTables_ != nullptr; }
    const std::vector<const Record*>& Records() const { return records_; }

    // The file: 'F', 'W', 'S', version, file length, frame header, then every
    // record through its writer. False when the file would exceed 4 GiB.
    bool Encode(std::vector<uint8_t>& out) const;

private:
    std::vector<const Record*> records_;
    std::vector<RecordPtr> owned_;
    std::vector<bool> defined_;
    const Record* jpegTables_ = nullptr;
};

// Records made for the occasion.
RecordPtr MakeBackgroundRecord(uint8_t r, uint8_t g, uint8_t b);
RecordPtr MakeShowFrameRecord();
RecordPtr MakeEndRecord();
RecordPtr MakeRemoveObject2Record(uint16_t depth);
// PlaceObject2 with the given flag byte; the fields its flags name are
// written (the matrix: translation only).
struct Placement {
    uint8_t flags = 0;
    uint16_t depth = 1;
    uint16_t id = 0;
    int32_t translateX = 0, translateY = 0;
    uint16_t ratio = 0;
    uint16_t clipDepth = 0;
};
RecordPtr MakePlaceObject2Record(const Placement& layout);
// StartSound of a sound id with SyncNoMultiple and nothing else.
RecordPtr MakeStartSoundRecord(uint16_t soundId);
// ExportAssets with one entry of an id and an empty name.
RecordPtr MakeExportAssetsRecord(uint16_t id);
// DefineShape2 drawing a bitmap as a width x height pixel rectangle, filled
// by the repeating bitmap scaled 20 times (one bitmap pixel per pixel).
RecordPtr MakeImageShapeRecord(uint16_t shapeId, uint16_t bitmapId, int32_t width, int32_t height);
// DefineText showing one glyph of a font, 750 twips high, black.
RecordPtr MakeGlyphTextRecord(uint16_t textId, uint16_t fontId, uint32_t glyphIndex);

} // namespace tarnel
