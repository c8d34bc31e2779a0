/*
 * Gathers, in dependency order, the records a single character needs in a StandaloneMovie. The
 * free functions pull ids out of one record (bitmap ids from shape and morph fill styles, font ids
 * from text runs), and FindRecordFor finds a record tied to a character by id. DependencyWalker
 * appends each needed record ahead of the character that uses it, and relies on
 * StandaloneMovie::Append to turn away a character already defined. Character is the recursive
 * step: it marks the id busy, appends what NeedsOf asks for, then appends the record, so cycles
 * end at the busy set and deep nesting ends at kMaxNesting.
 */
#include "engine/export/standalone_deps.h"

#include "engine/core/bit_reader.h"
#include "engine/core/morph_records.h"
#include "engine/core/tag_record.h"
#include "engine/core/shape_records.h"

namespace tarnel {
namespace {

// Characters nest through sprites and buttons; cycles are caught by the busy
// set, this bounds honest but absurd nesting.
constexpr int kMaxNesting = 64;

// Bitmap fill styles with a non-zero id add their id; other fill types and id 0 add nothing.
void AddFillIds(const FillStyleArray& fills, std::vector<uint16_t>& out) {
    for (const FillStyle& f : fills.entries)
        if (fill::IsBitmap(f.type) && f.bitmapId != 0) out.push_back(f.bitmapId);
}

// Looks at the fill styles held inside line styles, using the same test as AddFillIds.
void AddLineFillIds(const LineStyleArray& lines, std::vector<uint16_t>& out) {
    for (const LineStyle& l : lines.entries)
        for (const FillStyle& f : l.fill)
            if (fill::IsBitmap(f.type) && f.bitmapId != 0) out.push_back(f.bitmapId);
}

} // namespace

// Reads the shape again from its bytes: first the initial style arrays, then each style-change
// record's new arrays, in record order.
std::vector<uint16_t> ShapeBitmapIds(const Record& shape) {
    std::vector<uint16_t> ids;
    const auto* def = shape.As<ShapeDef>();
    if (!def) return ids;
    BitReader r(def->shapeData.data(), def->shapeData.size());
    ShapeWithStyles s;
    ReadShapeWithStyles(r, ShapeFormat::For(shape.Code()), s); // a shape cut short still gives what it read
    AddFillIds(s.fills, ids);
    AddLineFillIds(s.lines, ids);
    for (const ShapeRecord& rec : s.records) {
        const auto* change = std::get_if<StyleChangeRecord>(&rec);
        // Only style-change records that carry new styles hold new arrays.
        if (!change || !change->newStyles) continue;
        AddFillIds(change->newFills, ids);
        AddLineFillIds(change->newLines, ids);
    }
    return ids;
}

// Parses the morph and looks only at each fill's start type and start bitmap id.
std::vector<uint16_t> MorphBitmapIds(const Record& morph) {
    std::vector<uint16_t> ids;
    const auto* def = morph.As<MorphShapeDef>();
    if (!def) return ids;
    DefineMorphShapeRecord m;
    ParseMorphShape(morph.Code(), *def, m); // the fills read before an unknown type or the end still count
    for (const MorphFillStyle& f : m.fills.entries)
        if (fill::IsBitmap(f.start.type) && f.start.bitmapId != 0) ids.push_back(f.start.bitmapId);
    return ids;
}

std::vector<uint16_t> TextFontIds(const Record& text) {
    std::vector<uint16_t> ids;
    if (const auto* t = text.As<StaticTextDef>())
        for (const TextRun& run : t->runs)
            if (run.flags & 0x08) ids.push_back(run.fontId);
    return ids;
}

namespace {

// Searches this timeline first, then each sprite's children in order, so a match at an outer level
// wins over one nested in a sprite.
const Record* FindIn(const std::vector<RecordPtr>& timeline, uint16_t code, uint16_t id, int depth) {
    for (const RecordPtr& rec : timeline) {
        if (!rec) continue;
        if (rec->Code() == code) {
            uint16_t refers = 0;
            // The referred id comes from whichever parsed form the record has; an unparsed record
            // falls back to GenericId.
            if (const auto* c = rec->As<ButtonCxformRec>()) refers = c->buttonId;
            else if (const auto* s = rec->As<ButtonSoundDef>()) refers = s->buttonId;
            else if (const auto* z = rec->As<FontAlignZonesRec>()) refers = z->fontId;
            else if (const auto* g = rec->As<GenericTag>()) refers = GenericId(*g);
            if (refers == id) return rec.get();
        }
    }
    // Recursion into sprites stops at kMaxNesting levels.
    if (depth >= kMaxNesting) return nullptr;
    for (const RecordPtr& rec : timeline)
        if (const auto* s = rec ? rec->As<SpriteDef>() : nullptr)
            if (const Record* found = FindIn(s->children, code, id, depth + 1)) return found;
    return nullptr;
}

} // namespace

const Record* FindRecordFor(const Catalog& catalog, uint16_t code, uint16_t id) {
    return FindIn(catalog.mainTags, code, id, 0);
}

void DependencyWalker::Bitmap(uint16_t id) {
    const Record* rec = c_.Lookup(id);
    // Unknown ids and id 0 add nothing.
    if (!rec || id == 0) return;
    // JPEGTables go in before the first DefineBits. The catalog may have no tables, and Append
    // ignores a null record.
    if (rec->Code() == tag::DefineBits && !m_.HasJpegTables()) m_.Append(c_.jpegTables);
    m_.Append(rec);
}

void DependencyWalker::ShapeBitmaps(const Record& shape) {
    for (uint16_t id : ShapeBitmapIds(shape)) Bitmap(id);
}

void DependencyWalker::MorphBitmaps(const Record& morph) {
    for (uint16_t id : MorphBitmapIds(morph)) Bitmap(id);
}

void DependencyWalker::Font(uint16_t id) {
    const Record* rec = id != 0 ? c_.Lookup(id) : nullptr;
    if (!rec) return;
    // The DefineFontInfo follows only when the font was appended by this call, so a repeated call
    // adds nothing.
    if (m_.Append(rec) && rec->Code() == tag::DefineFont) {
        auto info = c_.fontInfo.find(id);
        if (info != c_.fontInfo.end()) m_.Append(info->second);
    }
}

void DependencyWalker::TextFonts(const Record& text) {
    for (uint16_t id : TextFontIds(text)) Font(id);
}

void DependencyWalker::ButtonNeeds(const Record& button) {
    const auto* b = button.As<ButtonDef>();
    if (!b) return;
    // Each shown character goes through Character, so its own needs land before it.
    for (const ButtonCharRecord& br : b->records) Character(br.id);
    if (const Record* sounds = FindRecordFor(c_, tag::DefineButtonSound, b->id))
        if (const auto* s = sounds->As<ButtonSoundDef>())
            for (uint16_t soundId : s->soundIds)
                if (soundId != 0) m_.Append(c_.Lookup(soundId));
}

void DependencyWalker::ButtonFollowers(const Record& button) {
    const uint16_t id = CharacterIdOf(button);
    // Only the first button version is followed by a DefineButtonCxform.
    if (button.Code() == tag::DefineButton) m_.Append(FindRecordFor(c_, tag::DefineButtonCxform, id));
    // The button's sounds are in the file already; this ties them to it.
    m_.Append(FindRecordFor(c_, tag::DefineButtonSound, id));
}

void DependencyWalker::SpriteNeeds(const std::vector<RecordPtr>& timeline) {
    for (const RecordPtr& rec : timeline) {
        if (!rec) continue;
        uint16_t id = 0;
        if (const auto* p = rec->As<PlaceObjectRec>()) id = p->id;
        else if (const auto* p2 = rec->As<PlaceObject2Rec>()) id = p2->Has(place::HasCharacter) ? p2->id : 0;
        else if (const auto* s = rec->As<StartSoundRec>()) id = s->soundId;
        if (id != 0) Character(id);
    }
}

void DependencyWalker::NeedsOf(const Record& rec) {
    switch (rec.Code()) {
        case tag::DefineShape:
        case tag::DefineShape2:
        case tag::DefineShape3:
        case tag::DefineShape4: ShapeBitmaps(rec); break;
        case tag::DefineMorphShape:
        case tag::DefineMorphShape2: MorphBitmaps(rec); break;
        case tag::DefineSprite:
            if (const auto* s = rec.As<SpriteDef>()) SpriteNeeds(s->children);
            break;
        case tag::DefineButton:
        case tag::DefineButton2: ButtonNeeds(rec); break;
        case tag::DefineText:
        case tag::DefineText2: TextFonts(rec); break;
        case tag::DefineEditText:
            if (const auto* e = rec.As<EditTextDef>(); e && e->Has(editflag::HasFont)) Font(e->fontId);
            break;
        case tag::DefineBits:
            // A DefineBits needs the movie's JPEGTables, which are appended once.
            if (!m_.HasJpegTables()) m_.Append(c_.jpegTables);
            break;
        default: break;
    }
}

void DependencyWalker::Character(uint16_t id) {
    const Record* rec = c_.Lookup(id);
    // Nothing happens for an unknown or zero id, a character already in the file, or one whose
    // needs are being walked. The last case covers a sprite that places itself directly or through
    // another sprite. A walk already at kMaxNesting depth also adds nothing.
    if (!rec || id == 0 || m_.IsDefined(id) || busy_.count(id) || depth_ >= kMaxNesting) return;
    // Fonts take the Font path, so a DefineFont brings its DefineFontInfo.
    if (ItemKindOfCode(rec->Code()) == KindFont) {
        Font(id);
        return;
    }
    // The id is busy and the depth raised only while its needs are appended. Once the record is
    // appended, IsDefined keeps it from being walked again.
    busy_.insert(id);
    ++depth_;
    NeedsOf(*rec);
    --depth_;
    busy_.erase(id);
    // The character follows its needs, so every record it refers to is defined before it. A
    // button's followers come only when the button was appended by this call.
    if (m_.Append(rec) && (rec->Code() == tag::DefineButton || rec->Code() == tag::DefineButton2))
        ButtonFollowers(*rec);
}

} // namespace tarnel
