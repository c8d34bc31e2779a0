/*
 * Builds a single-item SWF for one item of the open movie and writes it to a file. Each Build
 * function fills a StandaloneMovie in the same order. Start copies the version and frame rate and
 * sets the stage, then a background is appended. Next come the item's needs (through
 * DependencyWalker or by hand), the item, its placements and frames. Finish appends End and
 * encodes. BuildRecordSwf dispatches by a record's kind, BuildItemSwf by catalog list and index,
 * and BuildFrameSwf by timeline. The Export functions run these through BuildAndWrite, which
 * checks for a loaded movie and a path before writing the bytes.
 */
#include "engine/export/standalone_swf.h"

#include <algorithm>

#include "engine/core/tag_record.h"
#include "engine/images/image_export.h"
#include "engine/export/standalone_deps.h"
#include "engine/export/standalone_movie.h"
#include "platform/image_codec.h"

namespace tarnel {
namespace {

constexpr uint8_t kPlaceCharacter = place::HasMatrix | place::HasCharacter;                  // 0x06
constexpr uint8_t kPlaceClipped = place::HasClipDepth | kPlaceCharacter;                     // 0x46
constexpr uint8_t kPlaceWithRatio = place::HasClipDepth | place::HasRatio | kPlaceCharacter; // 0x56
// Move without HasCharacter changes the object already at depth 1; only the ratio and clip depth
// are written.
constexpr uint8_t kMoveRatio = place::HasClipDepth | place::HasRatio | place::Move;          // 0x51

Status NotLoaded() { return Status::Fail("no movie is loaded"); }

// A movie whose header carries the open movie's version and frame rate;
// callers change what their kind needs.
void Start(StandaloneMovie& m, const MovieParser& p, const Rect& frame) {
    m.version = p.image.version;
    m.frameSize = frame;
    m.frameRate = p.frame.frameRate;
    // One frame, unless the builder changes it.
    m.frameCount = 1;
}

// Stage width in twips, taken from the open movie's frame rectangle.
int32_t MovieWidth(const MovieParser& p) { return p.frame.frameSize.xmax - p.frame.frameSize.xmin; }
int32_t MovieHeight(const MovieParser& p) { return p.frame.frameSize.ymax - p.frame.frameSize.ymin; }

// A union that took nothing in (minimum above maximum) is an empty frame.
Rect Normalized(const Rect& r) { return r.xmin > r.xmax || r.ymin > r.ymax ? Rect{} : r; }

void MovieBackground(StandaloneMovie& m, const Catalog& c) {
    // A movie without a colour of its own plays on white.
    const auto* bg = c.backgroundColor ? c.backgroundColor->As<SetBackgroundColorRec>() : nullptr;
    m.Append(bg ? MakeBackgroundRecord(bg->r, bg->g, bg->b) : MakeBackgroundRecord(255, 255, 255));
}

// Grey backs the kinds shown without the movie's colour: fonts, videos and sounds.
void GreyBackground(StandaloneMovie& m) { m.Append(MakeBackgroundRecord(128, 128, 128)); }

void Place(StandaloneMovie& m, uint8_t flags, uint16_t id, int32_t x = 0, int32_t y = 0) {
    // Every placement goes to depth 1 with a translation-only matrix.
    m.Append(MakePlaceObject2Record(Placement{.flags = flags, .depth = 1, .id = id, .translateX = x, .translateY = y}));
}

void ShowFrame(StandaloneMovie& m) { m.Append(MakeShowFrameRecord()); }

Status Finish(StandaloneMovie& m, std::vector<uint8_t>& out) {
    // End closes the record list before the file is written.
    m.Append(MakeEndRecord());
    if (!m.Encode(out)) return Status::Fail("the file would be larger than a SWF file can be");
    return Status::Ok();
}

// Clamps a count to the 16-bit fields: 70000 becomes 65535.
uint16_t Saturated16(uint64_t v) { return static_cast<uint16_t>(std::min<uint64_t>(v, 0xffff)); }

// Pixel size of an image: lossless records store it, JPEG pictures are
// measured; 0 x 0 when the picture cannot be read.
void ImageSize(const MovieParser& p, const Record& rec, int32_t& width, int32_t& height) {
    width = height = 0;
    // Lossless records hold their pixel size.
    if (const auto* img = rec.As<LosslessImageDef>()) {
        width = img->width;
        height = img->height;
        return;
    }
    EncodedImage native;
    // Other images are encoded to their native file and the size is probed from it. Any failure,
    // or a size that is not positive, leaves 0 x 0.
    if (!EncodeImageOf(p, CharacterIdOf(rec), native)) return;
    ImageInfo info;
    if (!ProbeImage(native.bytes.data(), native.bytes.size(), native.type, info) || info.width <= 0 || info.height <= 0)
        return;
    width = info.width;
    height = info.height;
}

// The union of the start and end bounds, so both ends of the morph fit the stage.
Rect MorphFrame(const MorphShapeDef& m) {
    return Rect{std::min(m.startBounds.xmin, m.endBounds.xmin), std::max(m.startBounds.xmax, m.endBounds.xmax),
                std::min(m.startBounds.ymin, m.endBounds.ymin), std::max(m.startBounds.ymax, m.endBounds.ymax)};
}

// Records dropped when frames 1 to N of the main timeline are flattened into one frame. These are
// ShowFrame (the builder shows a single frame itself), the background and file attributes
// (appended up front), the sound records and the scene data.
bool LeftOutOfFrames(uint16_t code) {
    switch (code) {
        case tag::ShowFrame:
        case tag::SetBackgroundColor:
        case tag::DefineSound:
        case tag::StartSound:
        case tag::SoundStreamHead:
        case tag::SoundStreamBlock:
        case tag::SoundStreamHead2:
        case tag::FileAttributes:
        case tag::DefineSceneAndFrameLabelData:
        case tag::StartSound2:
        // Frames carry no sounds, so the sounds a button would play are not there to name.
        case tag::DefineButtonSound: return true;
        default: return false;
    }
}

// The timeline that holds the frames of a video stream: the main timeline,
// or the first sprite that does when the main timeline holds none.
const std::vector<RecordPtr>& VideoTimeline(const Catalog& c, uint16_t streamId) {
    // True when any VideoFrame of the timeline belongs to the stream.
    auto holds = [streamId](const std::vector<RecordPtr>& t) {
        return std::any_of(t.begin(), t.end(), [streamId](const RecordPtr& r) {
            const auto* v = r ? r->As<VideoFrameRec>() : nullptr;
            return v && v->streamId == streamId;
        });
    };
    if (holds(c.mainTags)) return c.mainTags;
    for (const RecordPtr& r : c.mainTags)
        if (const auto* s = r ? r->As<SpriteDef>() : nullptr; s && holds(s->children)) return s->children;
    // When no timeline holds a frame, the main timeline is walked and yields none.
    return c.mainTags;
}

template <class Item>
const Item* ItemAt(const std::vector<Item>& list, size_t index) {
    // Null for an index past the end.
    return index < list.size() ? &list[index] : nullptr;
}

} // namespace

Status BuildImageSwf(const MovieParser& p, uint16_t imageId, std::vector<uint8_t>& out) {
    const Catalog& c = p.catalog;
    const Record* rec = c.Lookup(imageId);
    // Only records of the image kind are accepted; any other id fails.
    if (!rec || ItemKindOfCode(rec->Code()) != KindImage)
        return Status::Fail("no image with id " + std::to_string(imageId));
    int32_t width = 0, height = 0;
    ImageSize(p, *rec, width, height);
    StandaloneMovie m;
    // The stage is the image's pixel size in twips, so 64 x 32 pixels give 1280 x 640. A size that
    // could not be read gives an empty stage.
    Start(m, p, Rect{0, width * 20, 0, height * 20});
    MovieBackground(m, c);
    // A DefineBits is preceded by the movie's JPEGTables. The tables are null when the movie has
    // none, and Append ignores null.
    if (rec->Code() == tag::DefineBits) m.Append(c.jpegTables);
    m.Append(rec);
    // The shape takes the id after the image's.
    const uint16_t shapeId = static_cast<uint16_t>(imageId + 1);
    m.Append(MakeImageShapeRecord(shapeId, imageId, width, height));
    Place(m, kPlaceClipped, shapeId, 1, 1);
    ShowFrame(m);
    return Finish(m, out);
}

Status BuildShapeSwf(const MovieParser& p, const Record& shape, std::vector<uint8_t>& out) {
    const auto* def = shape.As<ShapeDef>();
    // Both a ShapeDef body and the shape kind are required.
    if (!def || ItemKindOfCode(shape.Code()) != KindShape) return Status::Fail("not a shape");
    StandaloneMovie m;
    const Rect& b = def->bounds;
    // A stage the size of the shape's bounds: an x range of -200 to 800 gives a width of 1000
    // twips.
    Start(m, p, Rect{0, b.xmax - b.xmin, 0, b.ymax - b.ymin});
    MovieBackground(m, p.catalog);
    // The shape's bitmaps, with JPEGTables where needed, go in before the shape.
    DependencyWalker(p.catalog, m).ShapeBitmaps(shape);
    m.Append(&shape);
    // Moved by its bounds' origin so the whole shape lies on the stage (at
    // (0, 0) a shape drawn away from its origin would show in part or not at all).
    Place(m, shape.Code() == tag::DefineShape4 ? kPlaceCharacter : kPlaceClipped, def->id, -b.xmin, -b.ymin);
    ShowFrame(m);
    return Finish(m, out);
}

Status BuildMorphSwf(const MovieParser& p, const Record& morph, std::vector<uint8_t>& out) {
    const auto* def = morph.As<MorphShapeDef>();
    if (!def) return Status::Fail("not a morph shape");
    StandaloneMovie m;
    Start(m, p, MorphFrame(*def));
    // The first DefineMorphShape version is given version 6; DefineMorphShape2 keeps the movie's
    // version.
    if (morph.Code() == tag::DefineMorphShape) m.version = 6;
    // Double the movie's frame rate, clamped to 16 bits.
    m.frameRate = Saturated16(uint64_t{p.frame.frameRate} * 2);
    // 100 frames: the first places the morph at ratio 0, and each of frames 2 to 100 moves it on.
    m.frameCount = 100;
    MovieBackground(m, p.catalog);
    // The movie's JPEGTables go in whether or not a bitmap needs them; they are null when there
    // are none.
    m.Append(p.catalog.jpegTables);
    DependencyWalker(p.catalog, m).MorphBitmaps(morph);
    m.Append(&morph);
    m.Append(MakePlaceObject2Record(
        Placement{.flags = kPlaceWithRatio, .depth = 1, .id = def->id, .translateX = 20, .translateY = 20}));
    ShowFrame(m);
    for (uint32_t frame = 2; frame <= 100; ++frame) {
        m.Append(MakePlaceObject2Record(
            Placement{.flags = kMoveRatio, .depth = 1, .ratio = static_cast<uint16_t>(655 * (frame - 1))}));
        ShowFrame(m);
    }
    return Finish(m, out);
}

Status BuildButtonSwf(const MovieParser& p, const Record& button, std::vector<uint8_t>& out) {
    const auto* def = button.As<ButtonDef>();
    if (!def) return Status::Fail("not a button");
    const int32_t w = MovieWidth(p), h = MovieHeight(p);
    StandaloneMovie m;
    // A stage of the movie's size centred on the origin: a width of 11000 twips gives -5500 to
    // 5500.
    Start(m, p, Rect{-(w / 2), w / 2, -(h / 2), h / 2});
    m.version = 6;
    MovieBackground(m, p.catalog);
    m.Append(p.catalog.jpegTables);
    DependencyWalker deps(p.catalog, m);
    // The button stays busy while its shown characters are walked, so a button that shows itself
    // is not appended early.
    deps.Enter(def->id);
    deps.ButtonNeeds(button);
    // The cxform and sound records follow only when the button itself was appended by this call.
    if (m.Append(&button)) deps.ButtonFollowers(button);
    // The stage is centred on the origin; a button drawn away from its origin
    // is moved so the middle of what it shows sits there (else it is off-stage).
    const Rect shown = Normalized(def->measuredBounds);
    // The sums are taken in 64 bits so large bounds do not overflow: a shown x range of 200 to
    // 1000 moves the button by -600.
    Place(m, kPlaceClipped, def->id, static_cast<int32_t>(-((int64_t{shown.xmin} + shown.xmax) / 2)),
          static_cast<int32_t>(-((int64_t{shown.ymin} + shown.ymax) / 2)));
    ShowFrame(m);
    return Finish(m, out);
}

Status BuildFontSwf(const MovieParser& p, const Record& font, std::vector<uint8_t>& out) {
    const auto* def = font.As<FontDef>();
    if (!def) return Status::Fail("not a font");
    // One frame per glyph, at most 65535 frames.
    const size_t glyphs = std::min<size_t>(def->GlyphCount(), 0xffff);
    StandaloneMovie m;
    Start(m, p, Rect{0, 1600, 0, 1600});
    m.frameRate = 768; // 3 frames per second
    // A font with no glyphs gets a frame count of 0 and no frames.
    m.frameCount = static_cast<uint16_t>(glyphs);
    GreyBackground(m);
    m.Append(&font);
    // A DefineFont is followed by its DefineFontInfo, and a DefineFont3 by its
    // DefineFontAlignZones; an absent record is null and ignored.
    if (font.Code() == tag::DefineFont) {
        auto info = p.catalog.fontInfo.find(def->id);
        if (info != p.catalog.fontInfo.end()) m.Append(info->second);
    } else if (font.Code() == tag::DefineFont3) {
        m.Append(FindRecordFor(p.catalog, tag::DefineFontAlignZones, def->id));
    }
    // ExportAssets names the font's id with an empty name.
    m.Append(MakeExportAssetsRecord(def->id));
    for (size_t i = 0; i < glyphs; ++i) {
        // Each frame after the first removes the previous glyph's text from depth 1 before placing
        // the next.
        if (i > 0) m.Append(MakeRemoveObject2Record(1));
        // Text ids follow the font's: font 10 gives texts 11, 12 and so on.
        const uint16_t textId = static_cast<uint16_t>(def->id + 1 + i);
        // The glyph shown is i modulo 256, so the text for i = 300 shows glyph 44.
        m.Append(MakeGlyphTextRecord(textId, def->id, static_cast<uint32_t>(i % 256)));
        Place(m, kPlaceCharacter, textId);
        ShowFrame(m);
    }
    return Finish(m, out);
}

Status BuildTextSwf(const MovieParser& p, const Record& text, std::vector<uint8_t>& out) {
    StandaloneMovie m;
    DependencyWalker deps(p.catalog, m);
    uint16_t id = 0;
    // A static text's stage is its own bounds, and the fonts of its runs go in first.
    if (const auto* t = text.As<StaticTextDef>()) {
        id = t->id;
        Start(m, p, t->bounds);
        MovieBackground(m, p.catalog);
        deps.TextFonts(text);
    } else if (const auto* e = text.As<EditTextDef>()) {
        id = e->id;
        const int32_t h = MovieHeight(p);
        const int32_t x = e->Has(editflag::Border) ? e->bounds.ymax - e->bounds.ymin : MovieWidth(p) / 2;
        Start(m, p, Rect{0, x, -(h / 2), 2 * (h / 2)});
        MovieBackground(m, p.catalog);
        // An edit text brings its font only when the HasFont flag is set.
        if (e->Has(editflag::HasFont)) deps.Font(e->fontId);
    } else {
        return Status::Fail("not a text");
    }
    // The text follows the fonts it names.
    m.Append(&text);
    Place(m, kPlaceCharacter, id);
    ShowFrame(m);
    return Finish(m, out);
}

Status BuildSpriteSwf(const MovieParser& p, const Record& sprite, uint32_t frameNumber, std::vector<uint8_t>& out) {
    const auto* def = sprite.As<SpriteDef>();
    if (!def) return Status::Fail("not a sprite");
    StandaloneMovie m;
    Start(m, p, Normalized(def->measuredBounds));
    // Frame 0 asks for the whole sprite with all its frames; any other number gives a single
    // frame.
    m.frameCount = frameNumber == 0 ? def->frameCount : 1;
    MovieBackground(m, p.catalog);
    // JPEGTables go in up front, before any child bitmap.
    m.Append(p.catalog.jpegTables);
    DependencyWalker deps(p.catalog, m);
    // The sprite's own id is busy, so a child that places it does not append it.
    deps.Enter(def->id);
    // Needs are walked over all children, even when only the first frames are copied.
    deps.SpriteNeeds(def->children);
    uint32_t passed = 0;
    for (const RecordPtr& rec : def->children) {
        if (!rec || rec->Code() == tag::End) break;
        // For frame N, the ShowFrames before the Nth are dropped and copying stops at the Nth, so
        // frames 1 to N merge into one. For example, N = 2 copies everything before the second
        // ShowFrame.
        if (frameNumber != 0 && rec->Code() == tag::ShowFrame) {
            if (++passed == frameNumber) break;
            continue;
        }
        // With frame 0 the ShowFrames are copied too, so every frame plays; Append turns away
        // duplicate definitions.
        m.Append(rec.get());
    }
    // A frame past the sprite's last still ends as one shown frame.
    if (frameNumber != 0) ShowFrame(m);
    return Finish(m, out);
}

Status BuildMainFrameSwf(const MovieParser& p, uint32_t frameNumber, std::vector<uint8_t>& out) {
    // Frame numbers are 1-based, so 0 fails.
    if (frameNumber == 0) return Status::Fail("frame numbers start at 1");
    const Catalog& c = p.catalog;
    StandaloneMovie m;
    Start(m, p, p.frame.frameSize);
    // The background and file attributes go first. Either is null when the movie has none, and
    // Append ignores null.
    m.Append(c.backgroundColor);
    m.Append(c.fileAttributes);
    uint32_t passed = 0;
    for (const RecordPtr& rec : c.mainTags) {
        if (!rec || rec->Code() == tag::End) break; // a frame past the last: the whole movie
        // ShowFrames are counted before LeftOutOfFrames drops them; reaching the Nth ends the
        // copy.
        if (rec->Code() == tag::ShowFrame && ++passed == frameNumber) break;
        if (LeftOutOfFrames(rec->Code())) continue;
        m.Append(rec.get());
    }
    // The merged content shows as one frame.
    ShowFrame(m);
    return Finish(m, out);
}

Status BuildVideoSwf(const MovieParser& p, const Record& video, std::vector<uint8_t>& out) {
    const auto* def = video.As<VideoStreamDef>();
    if (!def) return Status::Fail("not a video");
    StandaloneMovie m;
    // The video's pixel size in twips plus 100 twips, with the stream placed 50 twips in: 320 x
    // 240 pixels give 6500 x 4900.
    Start(m, p, Rect{0, def->width * 20 + 100, 0, def->height * 20 + 100});
    m.version = 6;
    GreyBackground(m);
    // The movie's last stream head, so the sound blocks copied below can play; it is null when
    // there is none.
    m.Append(p.catalog.lastStreamHead);
    m.Append(&video);
    uint32_t shown = 0, taken = 0;
    for (const RecordPtr& rec : VideoTimeline(p.catalog, def->id)) {
        // Stops once numFrames frames have been taken.
        if (!rec || taken >= def->numFrames) break;
        // Each sound block gets a frame of its own.
        if (rec->Code() == tag::SoundStreamBlock) {
            m.Append(rec.get());
            ShowFrame(m);
            ++shown;
            continue;
        }
        const auto* frame = rec->As<VideoFrameRec>();
        // Frames of other streams are skipped.
        if (!frame || frame->streamId != def->id) continue;
        // The first frame places the stream with ratio 1, and each later one moves it to ratio
        // taken + 1, so the third frame has ratio 3.
        m.Append(taken == 0 ? MakePlaceObject2Record(Placement{.flags = kPlaceWithRatio,
                                                               .depth = 1,
                                                               .id = def->id,
                                                               .translateX = 50,
                                                               .translateY = 50,
                                                               .ratio = 1})
                            : MakePlaceObject2Record(Placement{
                                  .flags = kMoveRatio, .depth = 1, .ratio = static_cast<uint16_t>(taken + 1)}));
        m.Append(rec.get());
        ShowFrame(m);
        ++shown;
        ++taken;
        // A frame numbered numFrames also ends the walk.
        if (frame->frameNum == def->numFrames) break;
    }
    // Every frame written plays: sound blocks add frames of their own.
    m.frameCount = Saturated16(shown);
    return Finish(m, out);
}

Status BuildSoundSwf(const MovieParser& p, uint16_t tagCode, uint16_t id, std::vector<uint8_t>& out) {
    const Catalog& c = p.catalog;
    StandaloneMovie m;
    // A fixed stage of 5000 x 2000 twips, or 250 x 100 pixels.
    Start(m, p, Rect{0, 5000, 0, 2000});
    if (tagCode == tag::DefineSound) {
        const Record* rec = c.Lookup(id);
        // The id must name a DefineSound record.
        if (!rec || rec->Code() != tag::DefineSound) return Status::Fail("no sound with id " + std::to_string(id));
        GreyBackground(m);
        // The last stream head goes in as well; it is null when the movie has none.
        m.Append(c.lastStreamHead);
        m.Append(rec);
        // StartSound plays the sound in the single frame.
        m.Append(MakeStartSoundRecord(id));
        ShowFrame(m);
        return Finish(m, out);
    }
    // Any of the three stream codes selects the stream path.
    if (tagCode != tag::SoundStreamBlock && tagCode != tag::SoundStreamHead && tagCode != tag::SoundStreamHead2)
        return Status::Fail("not a sound tag code: " + std::to_string(tagCode));
    // A sprite id uses the sprite's own timeline; any other id uses the main timeline.
    const auto* timeline = c.KindOf(id) == KindSprite ? c.TimelineOf(id) : &c.mainTags;
    // Fails when the chosen timeline holds no SoundStreamBlock.
    if (!timeline || !c.HasSoundStreamBlock(c.KindOf(id) == KindSprite ? id : 0))
        return Status::Fail("the timeline holds no sound stream blocks");
    GreyBackground(m);
    m.Append(c.lastStreamHead);
    uint64_t blocks = 0;
    for (const RecordPtr& rec : *timeline) {
        if (!rec || rec->Code() != tag::SoundStreamBlock) continue;
        // Every block of the timeline goes in, each followed by a frame of its own.
        m.Append(rec.get());
        ShowFrame(m);
        ++blocks;
    }
    // One frame per block, so the whole stream plays.
    m.frameCount = Saturated16(blocks);
    return Finish(m, out);
}

Status BuildOtherSwf(const MovieParser& p, size_t index, std::vector<uint8_t>& out) {
    const CatalogItem* item = ItemAt(p.catalog.others, index);
    // An index past the list, or an item with no record, fails.
    if (!item || !item->record) return Status::Fail("no other item at index " + std::to_string(index));
    StandaloneMovie m;
    Start(m, p, p.frame.frameSize);
    MovieBackground(m, p.catalog);
    // Only the record itself goes in; no frame is shown before End.
    m.Append(item->record);
    return Finish(m, out);
}

Status BuildFrameSwf(const MovieParser& p, uint16_t ownerId, uint32_t frameNumber, std::vector<uint8_t>& out) {
    // Each entry point checks for a loaded movie first.
    if (!p.loaded) return NotLoaded();
    if (frameNumber == 0) return Status::Fail("frame numbers start at 1");
    // Owner 0 is the main timeline; any other owner must be a sprite.
    if (ownerId == 0) return BuildMainFrameSwf(p, frameNumber, out);
    const Record* sprite = p.catalog.Lookup(ownerId);
    if (!sprite || !sprite->As<SpriteDef>()) return Status::Fail("no sprite with id " + std::to_string(ownerId));
    return BuildSpriteSwf(p, *sprite, frameNumber, out);
}

Status BuildRecordSwf(const MovieParser& p, const Record& rec, std::vector<uint8_t>& out) {
    if (!p.loaded) return NotLoaded();
    // Images and sounds are built from the record's character id; all other kinds are built from
    // the record itself.
    switch (ItemKindOfCode(rec.Code())) {
        case KindImage: return BuildImageSwf(p, CharacterIdOf(rec), out);
        case KindShape: return BuildShapeSwf(p, rec, out);
        case KindMorph: return BuildMorphSwf(p, rec, out);
        case KindSound: return BuildSoundSwf(p, tag::DefineSound, CharacterIdOf(rec), out);
        case KindVideo: return BuildVideoSwf(p, rec, out);
        case KindFont: return BuildFontSwf(p, rec, out);
        case KindText: return BuildTextSwf(p, rec, out);
        case KindButton: return BuildButtonSwf(p, rec, out);
        case KindSprite: return BuildSpriteSwf(p, rec, 0, out);
        default: return Status::Fail("no single-item SWF for tag code " + std::to_string(rec.Code()));
    }
}

// list is a Kind value or kSwfFrameList or kSwfOtherList; index counts within that catalog list.
Status BuildItemSwf(const MovieParser& p, int list, size_t index, std::vector<uint8_t>& out) {
    if (!p.loaded) return NotLoaded();
    const Catalog& c = p.catalog;
    const std::string missing = "no item at index " + std::to_string(index);
    // Gives the record of the item at index, or null past the end.
    auto recordOf = [&](const auto& items) -> const Record* {
        const auto* item = ItemAt(items, index);
        return item ? item->record : nullptr;
    };
    const Record* rec = nullptr;
    switch (list) {
        case KindImage:
            if (const ImageItem* item = ItemAt(c.images, index))
                return BuildImageSwf(p, static_cast<uint16_t>(item->characterId), out);
            return Status::Fail(missing);
        case KindShape:
            if (!(rec = recordOf(c.shapes))) return Status::Fail(missing);
            return BuildShapeSwf(p, *rec, out);
        case KindMorph:
            if (!(rec = recordOf(c.morphs))) return Status::Fail(missing);
            return BuildMorphSwf(p, *rec, out);
        case KindSound:
            // A stream sound item builds the stream with id 0; an event sound builds from its
            // character id.
            if (const SoundItem* item = ItemAt(c.sounds, index))
                return item->isStreamSound
                           ? BuildSoundSwf(p, tag::SoundStreamBlock, 0, out)
                           : BuildSoundSwf(p, tag::DefineSound, static_cast<uint16_t>(item->characterId), out);
            return Status::Fail(missing);
        case KindVideo:
            if (!(rec = recordOf(c.videos))) return Status::Fail(missing);
            return BuildVideoSwf(p, *rec, out);
        case KindFont:
            if (!(rec = recordOf(c.fonts))) return Status::Fail(missing);
            return BuildFontSwf(p, *rec, out);
        case KindText:
            if (!(rec = recordOf(c.texts))) return Status::Fail(missing);
            return BuildTextSwf(p, *rec, out);
        case KindButton:
            if (!(rec = recordOf(c.buttons))) return Status::Fail(missing);
            return BuildButtonSwf(p, *rec, out);
        case KindSprite:
            if (!(rec = recordOf(c.sprites))) return Status::Fail(missing);
            return BuildSpriteSwf(p, *rec, 0, out);
        case kSwfFrameList:
            // Frame items count from 0 and frame numbers from 1, so index 0 is frame 1.
            if (const FrameItem* f = ItemAt(c.frames, index)) return BuildFrameSwf(p, f->ownerId, f->index + 1, out);
            return Status::Fail(missing);
        case kSwfOtherList: return BuildOtherSwf(p, index, out);
        default: return Status::Fail("no single-item SWF for list " + std::to_string(list));
    }
}

Status WriteSwfFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    Status written = WriteExportFile(path, bytes);
    // Gives Ok, or a failure carrying the write's message.
    return written ? Status::Ok() : Status::Fail(written.message);
}

namespace {

template <class Build>
Status BuildAndWrite(const MovieDocument& doc, const std::string& path, Build build) {
    // Nothing is built without a parser with a loaded movie and a non-empty path, and a failed
    // build writes nothing.
    if (!doc.parser || !doc.parser->loaded) return NotLoaded();
    if (path.empty()) return Status::Fail("no output path");
    std::vector<uint8_t> bytes;
    if (Status r = build(*doc.parser, bytes); !r) return r;
    return WriteSwfFile(path, bytes);
}

} // namespace

Status ExportItemSwf(const MovieDocument& doc, int list, size_t index, const std::string& path) {
    return BuildAndWrite(
        doc, path, [&](const MovieParser& p, std::vector<uint8_t>& out) { return BuildItemSwf(p, list, index, out); });
}

Status ExportRecordSwf(const MovieDocument& doc, const Record& rec, const std::string& path) {
    return BuildAndWrite(doc, path,
                         [&](const MovieParser& p, std::vector<uint8_t>& out) { return BuildRecordSwf(p, rec, out); });
}

Status ExportFrameSwf(const MovieDocument& doc, uint16_t ownerId, uint32_t frameNumber, const std::string& path) {
    return BuildAndWrite(doc, path, [&](const MovieParser& p, std::vector<uint8_t>& out) {
        return BuildFrameSwf(p, ownerId, frameNumber, out);
    });
}

Status ExportSoundSwf(const MovieDocument& doc, uint16_t tagCode, uint16_t id, const std::string& path) {
    return BuildAndWrite(
        doc, path, [&](const MovieParser& p, std::vector<uint8_t>& out) { return BuildSoundSwf(p, tagCode, id, out); });
}

} // namespace tarnel
