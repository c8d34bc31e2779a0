/*
 * Reads a written single-item SWF back through the engine loader and checks it against the source
 * movie's catalog. Reload checks the raw header and length field before loading, so a ReadBack is
 * only worth inspecting when Reload returned an empty string. Codes, All, DanglingIds and
 * CheckLayout all go through doc and its main-timeline records. DanglingIds pairs AddRefs with
 * AddDefined over the file, optionally narrowed by the set that DefinedBeforeFrame builds from the
 * source. CheckLayout walks the file's code list with a Layout cursor, one expected sequence per
 * list kind, then compares the first PlaceObject2 with the item's id and flags.
 */
#include "export/standalone_test_support.h"

#include <algorithm>
#include <initializer_list>

#include "engine/core/byte_source.h"
#include "engine/core/tag_record.h"
#include "engine/export/standalone_deps.h"
#include "engine/export/standalone_swf.h"

namespace tarnel::test {

// Main-timeline codes only, in file order; records nested inside sprites are not listed.
std::vector<uint16_t> ReadBack::Codes() const {
    std::vector<uint16_t> codes;
    for (const RecordPtr& r : Tags()) codes.push_back(r->Code());
    return codes;
}

// The pointers refer to records owned by doc, so they stay valid only while this ReadBack keeps
// its document.
std::vector<const Record*> ReadBack::All(uint16_t code) const {
    std::vector<const Record*> out;
    for (const RecordPtr& r : Tags())
        if (r->Code() == code) out.push_back(r.get());
    return out;
}

// Joins at most the first 40 codes with spaces and, past that, appends the total. For example, 45
// codes give the first 40 followed by " ... (45 records)". An empty list gives an empty string.
std::string CodesText(const std::vector<uint16_t>& codes) {
    std::string s;
    for (size_t i = 0; i < codes.size() && i < 40; ++i) s += (i ? " " : "") + std::to_string(codes[i]);
    if (codes.size() > 40) s += " ... (" + std::to_string(codes.size()) + " records)";
    return s;
}

// Checks run cheapest first, and the first failing one is returned as text. The bytes are copied
// into out before anything else so that the MemorySource below reads memory the ReadBack owns. The
// three header checks return before any document is created.
std::string Reload(const std::vector<uint8_t>& bytes, ReadBack& out, bool spritesCutShortInSource) {
    out.bytes = bytes;
    if (bytes.size() < 8) return "shorter than a header";
    if (bytes[0] != 'F' || bytes[1] != 'W' || bytes[2] != 'S') return "not an uncompressed SWF";
    // Bytes 4 to 7 hold the file length, little-endian; byte 3 is not checked. The top byte is
    // widened before the 24-bit shift so the shift does not land in a signed int's sign bit.
    // Example: 2A 00 00 00 gives 42, which must equal bytes.size().
    const uint32_t declared = bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | (uint32_t(bytes[7]) << 24);
    if (declared != bytes.size())
        return "length field " + std::to_string(declared) + " but " + std::to_string(bytes.size()) + " bytes";
    out.doc = CreateDocument("single.swf", SourceKind::Swf);
    MemorySource src(out.bytes.data(), out.bytes.size());
    if (Status st = LoadDocumentFrom(*out.doc, src); !st) return "does not load: " + st.message;
    const Catalog& c = out.Cat();
    // The catalog walk must have reached the file's end rather than stopping on some fault.
    if (c.stop != WalkStop::End) return std::string("walk stopped early: ") + WalkStopText(c.stop);
    // Truncated sprites are tolerated only when the caller says the source movie already had them.
    if (!c.spriteFaults.empty() && !spritesCutShortInSource) return "a sprite inside is cut short";
    if (c.mainTags.empty() || c.mainTags.back()->Code() != tag::End) return "does not end with End";
    // The loader can flag a read that ran past the data even when the walk itself finished.
    if (out.doc->parser->image.shortRead) return "file shorter than its length";
    return "";
}

namespace {

// Appends every nonzero character id the record refers to, keeping duplicates, and recurses
// through sprite children while skipping null ones. A PlaceObject2 counts only when it carries a
// character. Sound ids, both started sounds and button sounds, count only when withSounds is set.
// A ButtonSound's own button id counts either way.
void AddRefs(const Record& r, bool withSounds, std::vector<uint16_t>& refs) {
    auto add = [&](uint16_t id) {
        if (id != 0) refs.push_back(id);
    };
    if (const auto* p = r.As<PlaceObjectRec>()) add(p->id);
    if (const auto* p = r.As<PlaceObject2Rec>(); p && p->Has(place::HasCharacter)) add(p->id);
    if (const auto* s = r.As<StartSoundRec>(); s && withSounds) add(s->soundId);
    if (const auto* b = r.As<ButtonDef>())
        for (const ButtonCharRecord& br : b->records) add(br.id);
    if (const auto* s = r.As<ButtonSoundDef>()) {
        add(s->buttonId);
        if (withSounds)
            for (uint16_t id : s->soundIds) add(id);
    }
    if (const auto* c = r.As<ButtonCxformRec>()) add(c->buttonId);
    if (const auto* fi = r.As<FontInfoDef>()) add(fi->fontId);
    if (const auto* z = r.As<FontAlignZonesRec>()) add(z->fontId);
    if (const auto* e = r.As<EditTextDef>(); e && e->Has(editflag::HasFont)) add(e->fontId);
    // Text, shape and morph records can name several fonts or bitmaps, so these helpers return
    // lists.
    for (uint16_t id : TextFontIds(r)) add(id);
    for (uint16_t id : ShapeBitmapIds(r)) add(id);
    for (uint16_t id : MorphBitmapIds(r)) add(id);
    if (const auto* s = r.As<SpriteDef>())
        for (const RecordPtr& child : s->children)
            if (child) AddRefs(*child, withSounds, refs);
}

// Collects the ids the record makes available: its own character id if its code defines one, and
// every imported asset id. It does the same for each non-null child of a sprite.
void AddDefined(const Record& r, std::set<uint16_t>& defined) {
    if (DefinesCharacter(r.Code())) defined.insert(CharacterIdOf(r));
    if (const auto* im = r.As<ImportAssetsRec>())
        for (const AssetEntry& e : im->assets) defined.insert(e.id);
    if (const auto* s = r.As<SpriteDef>())
        for (const RecordPtr& child : s->children)
            if (child) AddDefined(*child, defined);
}

} // namespace

// Counts ShowFrames and stops on the n-th before adding it. Example: with n 2, the records of the
// first two frames count, and the second ShowFrame ends the walk. With n 0 the counter, which is
// already 1 after the first ShowFrame, never matches, so the whole timeline counts.
std::set<uint16_t> DefinedBeforeFrame(const Catalog& source, uint32_t n) {
    std::set<uint16_t> defined;
    uint32_t passed = 0;
    for (const RecordPtr& r : source.mainTags) {
        if (r->Code() == tag::ShowFrame && ++passed == n) break;
        AddDefined(*r, defined);
    }
    return defined;
}

// References and definitions are gathered over the whole file in one pass, so a definition placed
// after the record that uses it still satisfies the reference. An id is reported only when the
// source can look it up, which keeps ids the source never defined out of the result. With
// definedIn, the id must also be in that set. Repeated references collapse into one entry of the
// set.
std::set<uint16_t> DanglingIds(const ReadBack& file, const Catalog& source, bool withSounds,
                               const std::set<uint16_t>* definedIn) {
    std::vector<uint16_t> refs;
    std::set<uint16_t> defined;
    for (const RecordPtr& r : file.Tags()) {
        AddRefs(*r, withSounds, refs);
        AddDefined(*r, defined);
    }
    std::set<uint16_t> dangling;
    for (uint16_t id : refs)
        if (!defined.count(id) && source.Lookup(id) && (!definedIn || definedIn->count(id))) dangling.insert(id);
    return dangling;
}

namespace {

bool IsImage(uint16_t c) { return ItemKindOfCode(c) == KindImage; }
bool IsFont(uint16_t c) { return ItemKindOfCode(c) == KindFont; }
bool IsStreamHead(uint16_t c) { return c == tag::SoundStreamHead || c == tag::SoundStreamHead2; }
bool IsDefinition(uint16_t c) { return DefinesCharacter(c); }

// Walks a code list against the layout of a kind.
struct Layout {
    // Held by reference: the list must outlive the Layout, as CheckLayout's local copy does.
    const std::vector<uint16_t>& codes;
    // Index of the next record to match; it advances only on a successful match or a skip.
    size_t at = 0;
    // Only the first failure is kept, with the index and the code list for context; later Fail
    // calls do nothing.
    std::string error;

    bool Done() const { return at >= codes.size(); }
    // Past the end it returns 0xffff instead of indexing, so expectations can run off the list
    // without reading beyond it.
    uint16_t Peek() const { return Done() ? 0xffff : codes[at]; }
    void Fail(const std::string& what) {
        if (error.empty()) error = what + " at record " + std::to_string(at) + " of: " + CodesText(codes);
    }
    // On a mismatch the cursor stays put, so the following expectations compare against the same
    // record; only the first message survives.
    void Expect(uint16_t code) {
        if (Peek() != code) Fail("expected code " + std::to_string(code));
        else ++at;
    }
    bool Optional(uint16_t code) {
        if (Peek() != code) return false;
        ++at;
        return true;
    }
    template <class Pred>
    size_t SkipWhile(Pred pred) {
        size_t n = 0;
        while (!Done() && pred(Peek())) ++at, ++n;
        return n;
    }
    // End must be present and must be the last record.
    void ExpectEnd() {
        Expect(tag::End);
        if (!Done()) Fail("records after End");
    }
};

// The first PlaceObject2 of the main timeline, or null when there is none.
const Record* Placement(const ReadBack& f) {
    auto all = f.All(tag::PlaceObject2);
    return all.empty() ? nullptr : all.front();
}

// Returns "" when the placement names id and its flags byte equals flags exactly; otherwise it
// returns the first difference.
std::string CheckPlaced(const ReadBack& f, uint16_t id, uint8_t flags) {
    const Record* r = Placement(f);
    const auto* p = r ? r->As<PlaceObject2Rec>() : nullptr;
    if (!p) return "no placement";
    if (p->id != id) return "places " + std::to_string(p->id) + " instead of " + std::to_string(id);
    if (p->flags != flags) return "placement flags " + std::to_string(p->flags);
    return "";
}

// Bounds-checked element pointer, null when i is past the list.
template <class Item>
const Item* At(const std::vector<Item>& list, size_t i) {
    return i < list.size() ? &list[i] : nullptr;
}

} // namespace

// Each case lays out the expected sequence for one list kind, taking the item's tag code and id
// from the source catalog at index. A layout error is returned in preference to a placement
// mismatch. placed stays empty for kinds whose placement is not checked, and an unknown list
// yields a message of its own.
std::string CheckLayout(const ReadBack& f, int list, const Catalog& src, size_t index) {
    const std::vector<uint16_t> codes = f.Codes();
    Layout l{codes, 0, {}};
    std::string placed;
    switch (list) {
        case KindImage: {
            const ImageItem* it = At(src.images, index);
            l.Expect(tag::SetBackgroundColor);
            // JPEGTables is expected only for a DefineBits image, and only when the source movie
            // has tables.
            if (it->tagCode == tag::DefineBits && src.jpegTables) l.Expect(tag::JPEGTables);
            l.Expect(it->tagCode);
            l.Expect(tag::DefineShape2);
            l.Expect(tag::PlaceObject2);
            l.Expect(tag::ShowFrame);
            l.ExpectEnd();
            // The image is shown through the DefineShape2 that follows it, whose id is one above
            // the image's. An image with id 7 must be placed as 8.
            placed = CheckPlaced(f, static_cast<uint16_t>(it->characterId + 1), 0x46);
            break;
        }
        case KindShape: {
            const CatalogItem* it = At(src.shapes, index);
            l.Expect(tag::SetBackgroundColor);
            // Bitmaps used by the shape's fills, and their JPEG tables, may come before it in any
            // number.
            l.SkipWhile([](uint16_t c) { return c == tag::JPEGTables || IsImage(c); });
            l.Expect(it->tagCode);
            l.Expect(tag::PlaceObject2);
            l.Expect(tag::ShowFrame);
            l.ExpectEnd();
            placed =
                CheckPlaced(f, static_cast<uint16_t>(it->characterId), it->tagCode == tag::DefineShape4 ? 0x06 : 0x46);
            break;
        }
        case KindMorph: {
            const CatalogItem* it = At(src.morphs, index);
            l.Expect(tag::SetBackgroundColor);
            l.SkipWhile([](uint16_t c) { return c == tag::JPEGTables || IsImage(c); });
            l.Expect(it->tagCode);
            // The morph is shown in exactly 100 frames with one placement each. The file is
            // therefore background, dependencies, definition, 200 placement and frame records,
            // then End.
            for (int frame = 0; frame < 100; ++frame) {
                l.Expect(tag::PlaceObject2);
                l.Expect(tag::ShowFrame);
            }
            l.ExpectEnd();
            placed = CheckPlaced(f, static_cast<uint16_t>(it->characterId), 0x56);
            break;
        }
        case KindButton: {
            const CatalogItem* it = At(src.buttons, index);
            l.Expect(tag::SetBackgroundColor);
            l.Optional(tag::JPEGTables);
            // Dependencies, possibly with nested buttons' own followers.
            while (!l.Done() && l.Peek() != tag::PlaceObject2) {
                // Any definition or follower record is accepted until the first PlaceObject2; any
                // other code fails and ends the scan at that record.
                const uint16_t c = l.Peek();
                if (!IsDefinition(c) && c != tag::JPEGTables && c != tag::DefineFontInfo && c != tag::DefineFontInfo2 &&
                    c != tag::DefineButtonCxform && c != tag::DefineButtonSound) {
                    l.Fail("unexpected code " + std::to_string(c));
                    break;
                }
                ++l.at;
            }
            l.Expect(tag::PlaceObject2);
            l.Expect(tag::ShowFrame);
            l.ExpectEnd();
            // The button is the last definition before its followers.
            size_t last = 0;
            // last starts at 0 and ends at the index of the final definition in the file.
            for (size_t i = 0; i < codes.size(); ++i)
                if (IsDefinition(codes[i])) last = i;
            if (codes[last] != it->tagCode || CharacterIdOf(*f.Tags()[last]) != it->characterId)
                l.Fail("the button is not the last definition");
            placed = CheckPlaced(f, static_cast<uint16_t>(it->characterId), 0x46);
            break;
        }
        case KindFont: {
            const FontItem* it = At(src.fonts, index);
            const auto* def = it->record->As<FontDef>();
            l.Expect(tag::SetBackgroundColor);
            l.Expect(it->tagCode);
            // A DefineFont is followed by its info record when the source has one for the same id.
            // A DefineFont3 may be followed by its alignment zones.
            if (it->tagCode == tag::DefineFont && src.fontInfo.count(static_cast<uint16_t>(it->characterId)))
                l.Expect(src.fontInfo.at(static_cast<uint16_t>(it->characterId))->Code());
            if (it->tagCode == tag::DefineFont3) l.Optional(tag::DefineFontAlignZones);
            l.Expect(tag::ExportAssets);
            // One frame per glyph, with RemoveObject2 before each glyph after the first. Example
            // with 3 glyphs: DefineText, PlaceObject2, ShowFrame, then twice RemoveObject2,
            // DefineText, PlaceObject2, ShowFrame, then End. The loop stops once an error is
            // recorded, so a large font gives no long cascade. With no glyphs, ExportAssets is
            // followed directly by End.
            for (size_t g = 0; g < def->GlyphCount() && l.error.empty(); ++g) {
                if (g > 0) l.Expect(tag::RemoveObject2);
                l.Expect(tag::DefineText);
                l.Expect(tag::PlaceObject2);
                l.Expect(tag::ShowFrame);
            }
            l.ExpectEnd();
            // The header's frame count must equal the glyph count, 3 in the example above.
            if (f.doc->parser->frame.frameCount != def->GlyphCount()) l.Fail("frame count is not the glyph count");
            break;
        }
        case KindText: {
            const TextItem* it = At(src.texts, index);
            l.Expect(tag::SetBackgroundColor);
            // Fonts the text uses, and their info records, may come before it.
            l.SkipWhile([](uint16_t c) { return IsFont(c) || c == tag::DefineFontInfo || c == tag::DefineFontInfo2; });
            l.Expect(it->tagCode);
            l.Expect(tag::PlaceObject2);
            l.Expect(tag::ShowFrame);
            l.ExpectEnd();
            placed = CheckPlaced(f, static_cast<uint16_t>(it->characterId), 0x06);
            break;
        }
        case KindSprite: {
            const SpriteItem* it = At(src.sprites, index);
            const auto* def = it->record->As<SpriteDef>();
            l.Expect(tag::SetBackgroundColor);
            // After the dependencies come the sprite's own records; its
            // control records (everything but definitions) appear as they are.
            std::vector<uint16_t> control, tail;
            // control holds the sprite's own codes minus definitions and its End; the Layout
            // cursor here consumes only the background record.
            for (const RecordPtr& r : def->children)
                if (r->Code() != tag::End && !IsDefinition(r->Code())) control.push_back(r->Code());
            // tail holds the file's codes between the first and last record, minus definitions and
            // follower codes; index 0 is taken as the background and the last as End. Example:
            // children DefineShape, PlaceObject2, ShowFrame, End give control PlaceObject2,
            // ShowFrame. A file of SetBackgroundColor, DefineShape, PlaceObject2, ShowFrame, End
            // gives the same tail.
            for (size_t i = 1; i + 1 < codes.size(); ++i)
                if (!IsDefinition(codes[i]) && codes[i] != tag::JPEGTables && codes[i] != tag::DefineFontInfo &&
                    codes[i] != tag::DefineFontInfo2 && codes[i] != tag::DefineButtonCxform &&
                    codes[i] != tag::DefineButtonSound)
                    tail.push_back(codes[i]);
            // Followers of dependency buttons may also stand among the control records.
            auto strip = [](std::vector<uint16_t> v) {
                std::erase_if(v, [](uint16_t c) {
                    return c == tag::JPEGTables || c == tag::DefineFontInfo || c == tag::DefineFontInfo2 ||
                           c == tag::DefineButtonCxform || c == tag::DefineButtonSound;
                });
                return v;
            };
            // strip takes its argument by value, so control itself is left unchanged.
            if (strip(control) != tail) l.Fail("control records differ from the sprite's");
            if (codes.back() != tag::End) l.Fail("no End");
            if (f.doc->parser->frame.frameCount != def->frameCount) l.Fail("frame count differs");
            break;
        }
        case kSwfFrameList: {
            // The background and FileAttributes records are only consumed; the checks below run
            // over the whole list.
            l.Optional(tag::SetBackgroundColor);
            l.Optional(tag::FileAttributes);
            size_t shows = 0;
            // Every sound-related code fails, wherever it stands.
            for (uint16_t c : codes) {
                if (c == tag::ShowFrame) ++shows;
                if (c == tag::DefineSound || c == tag::StartSound || c == tag::SoundStreamBlock || IsStreamHead(c) ||
                    c == tag::StartSound2 || c == tag::DefineButtonSound)
                    l.Fail("a sound record");
            }
            if (shows != 1) l.Fail("not exactly one ShowFrame");
            // The size check guards the codes.size() - 2 index.
            if (codes.size() < 2 || codes[codes.size() - 2] != tag::ShowFrame || codes.back() != tag::End)
                l.Fail("does not end with ShowFrame, End");
            break;
        }
        case KindVideo: {
            const CatalogItem* it = At(src.videos, index);
            l.Expect(tag::SetBackgroundColor);
            l.SkipWhile(IsStreamHead);
            l.Expect(tag::DefineVideoStream);
            // Each step is either a sound block with its frame, or a placement, video frame and
            // frame. The error check ends the loop because a failed Expect does not advance the
            // cursor, so the loop would otherwise repeat on the same record.
            while (!l.Done() && l.Peek() != tag::End && l.error.empty()) {
                if (l.Optional(tag::SoundStreamBlock)) {
                    l.Expect(tag::ShowFrame);
                    continue;
                }
                l.Expect(tag::PlaceObject2);
                l.Expect(tag::VideoFrame);
                l.Expect(tag::ShowFrame);
            }
            l.ExpectEnd();
            // Every VideoFrame must belong to this item's stream.
            for (const Record* r : f.All(tag::VideoFrame))
                if (r->As<VideoFrameRec>() && r->As<VideoFrameRec>()->streamId != it->characterId)
                    l.Fail("a frame of another stream");
            // A video file without placements is accepted; when it has one, the placement's id and
            // flags are checked.
            if (!f.All(tag::PlaceObject2).empty())
                placed = CheckPlaced(f, static_cast<uint16_t>(it->characterId), 0x56);
            break;
        }
        case KindSound: {
            const SoundItem* it = At(src.sounds, index);
            l.Expect(tag::SetBackgroundColor);
            l.SkipWhile(IsStreamHead);
            // A streamed sound needs at least one block and frame pair and takes as many as
            // follow. An event sound is defined, started and shown in a single frame.
            if (it->isStreamSound) {
                do {
                    l.Expect(tag::SoundStreamBlock);
                    l.Expect(tag::ShowFrame);
                } while (l.Peek() == tag::SoundStreamBlock);
            } else {
                l.Expect(tag::DefineSound);
                l.Expect(tag::StartSound);
                l.Expect(tag::ShowFrame);
            }
            l.ExpectEnd();
            break;
        }
        case kSwfOtherList: {
            const CatalogItem* it = At(src.others, index);
            l.Expect(tag::SetBackgroundColor);
            // Any other item is written alone: background, the record's own code, then End.
            l.Expect(it->record->Code());
            l.ExpectEnd();
            break;
        }
        default: return "no layout for list " + std::to_string(list);
    }
    if (!l.error.empty()) return l.error;
    return placed;
}

} // namespace tarnel::test
