/*
 * Holds and writes the movie of a single-item SWF. Append is the only way records enter it:
 * borrowed pointers go into records_, made records are also kept in owned_, and the 65536 flags of
 * defined_ turn away a second definition of a character id. Encode writes the SWF header, then
 * each record in append order, and patches the file length last. The Make functions build the made
 * records; MakeImageShapeRecord draws its rectangle through WriteShapeWithStyles.
 */
#include "engine/export/standalone_movie.h"

#include "engine/core/bit_writer.h"
#include "engine/core/record_write.h"
#include "engine/core/tag_record.h"
#include "engine/core/shape_records.h"

namespace tarnel {
namespace {

// Wraps a tag code and body in a new record.
RecordPtr MakeRecord(uint16_t code, RecordBody body) {
    auto rec = std::make_unique<Record>();
    rec->header.code = code;
    rec->body = std::move(body);
    return rec;
}

} // namespace

// One flag for each of the 65536 uint16_t values, so IsDefined can index any id.
StandaloneMovie::StandaloneMovie() : defined_(65536, false) {}

bool StandaloneMovie::Append(const Record* rec) {
    if (!rec) return false;
    // Only records that define a character go through the id check; all other records are
    // appended.
    if (DefinesCharacter(rec->Code())) {
        const uint16_t id = CharacterIdOf(*rec);
        // Id 0 is not tracked, so a record defining id 0 is never turned away.
        if (id != 0) {
            // A second definition of an id returns false and is not appended.
            if (defined_[id]) return false;
            defined_[id] = true;
        }
    }
    records_.push_back(rec);
    // The last JPEGTables appended is remembered for HasJpegTables.
    if (rec->Code() == tag::JPEGTables) jpegTables_ = rec;
    return true;
}

bool StandaloneMovie::Append(RecordPtr rec) {
    // A null or rejected record is not kept; it is destroyed when rec goes out of scope.
    if (!rec || !Append(static_cast<const Record*>(rec.get()))) return false;
    // records_ holds the raw pointer, and owning the record here keeps it alive as long as the
    // movie.
    owned_.push_back(std::move(rec));
    return true;
}

bool StandaloneMovie::Encode(std::vector<uint8_t>& out) const {
    BitWriter w(4096);
    w.UI8('F');
    w.UI8('W');
    w.UI8('S');
    w.UI8(version);
    w.UI32(0); // file length, patched below
    WriteRect(w, frameSize);
    w.UI16(frameRate);
    w.UI16(frameCount);
    for (const Record* rec : records_) WriteRecord(w, *rec);
    // Aligns to a byte before the length is taken, so the length counts a partly written last
    // byte.
    w.Align();
    const size_t size = w.BytePos();
    // The length field is 32 bits; a larger file fails and leaves out unchanged.
    if (size > 0xffffffffull) return false;
    // Offset 4 follows the three signature bytes and the version byte.
    w.PatchUI32(4, static_cast<uint32_t>(size));
    out = w.Take();
    return true;
}

RecordPtr MakeBackgroundRecord(uint8_t r, uint8_t g, uint8_t b) {
    return MakeRecord(tag::SetBackgroundColor, SetBackgroundColorRec{r, g, b});
}

RecordPtr MakeShowFrameRecord() { return MakeRecord(tag::ShowFrame, GenericTag{}); }
RecordPtr MakeEndRecord() { return MakeRecord(tag::End, GenericTag{}); }

RecordPtr MakeRemoveObject2Record(uint16_t depth) { return MakeRecord(tag::RemoveObject2, RemoveObjectRec{0, depth}); }

RecordPtr MakePlaceObject2Record(const Placement& layout) {
    PlaceObject2Rec p;
    p.flags = layout.flags;
    p.depth = layout.depth;
    p.id = layout.id;
    p.matrix.translateX = layout.translateX;
    p.matrix.translateY = layout.translateY;
    p.ratio = layout.ratio;
    p.clipDepth = layout.clipDepth;
    return MakeRecord(tag::PlaceObject2, std::move(p));
}

RecordPtr MakeStartSoundRecord(uint16_t soundId) {
    StartSoundRec s;
    s.soundId = soundId;
    s.info.flags = 0x10; // SyncNoMultiple
    return MakeRecord(tag::StartSound, std::move(s));
}

RecordPtr MakeExportAssetsRecord(uint16_t id) {
    AssetListRec a;
    a.assets.push_back(AssetEntry{id, ""});
    return MakeRecord(tag::ExportAssets, std::move(a));
}

RecordPtr MakeImageShapeRecord(uint16_t shapeId, uint16_t bitmapId, int32_t width, int32_t height) {
    // Converts pixels to twips: 100 x 50 pixels become 2000 x 1000 twips.
    const int32_t w = width * 20, h = height * 20;
    ShapeWithStyles shape;
    FillStyle fillStyle;
    fillStyle.type = fill::RepeatingBitmap;
    fillStyle.bitmapId = bitmapId;
    fillStyle.matrix.hasScale = true;
    fillStyle.matrix.scaleX = fillStyle.matrix.scaleY = 0x140000; // 20.0
    shape.fills.entries.push_back(fillStyle);
    // One fill bit is enough to hold fill index 1; there are no line styles, so there are no line
    // bits.
    shape.numFillBits = 1;
    shape.numLineBits = 0;
    StyleChangeRecord select;
    select.fillStyle1 = true;
    // Fill indices count from 1, so this selects the only fill style.
    select.fill1 = 1;
    shape.records.emplace_back(select);
    // Four edges from the origin go right, down, left and up, tracing the rectangle and ending
    // where they began.
    shape.records.emplace_back(StraightEdgeRecord::Make(w, 0));
    shape.records.emplace_back(StraightEdgeRecord::Make(0, h));
    shape.records.emplace_back(StraightEdgeRecord::Make(-w, 0));
    shape.records.emplace_back(StraightEdgeRecord::Make(0, -h));
    BitWriter body;
    WriteShapeWithStyles(body, ShapeFormat::For(tag::DefineShape2), shape);
    ShapeDef def;
    def.id = shapeId;
    // Rect fields run xmin, xmax, ymin, ymax.
    def.bounds = Rect{0, w, 0, h};
    def.shapeData = body.Take();
    return MakeRecord(tag::DefineShape2, std::move(def));
}

RecordPtr MakeGlyphTextRecord(uint16_t textId, uint16_t fontId, uint32_t glyphIndex) {
    StaticTextDef t;
    t.id = textId;
    // Bounds of a 1600-twip square, 80 pixels a side.
    t.bounds = Rect{0, 1600, 0, 1600};
    t.matrix.translateY = 720;
    // 32 glyph bits hold any uint32_t index. Every advance is 0, so one advance bit is enough.
    t.glyphBits = 32;
    t.advanceBits = 1;
    TextRun run;
    run.flags = 0x80 | 0x08 | 0x04 | 0x02 | 0x01; // type, font, colour, y and x offsets
    run.fontId = fontId;
    run.color = Rgba{0, 0, 0, 255};
    run.xOffset = 0;
    run.yOffset = 36;
    run.height = 750;
    run.glyphs.push_back(TextGlyph{glyphIndex, 0});
    t.runs.push_back(std::move(run));
    return MakeRecord(tag::DefineText, std::move(t));
}

} // namespace tarnel
