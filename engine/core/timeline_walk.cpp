/*
 * Walks the movie's records once, parsing each one and turning definitions, placements, frames and
 * scripts into catalog items. Run resets the catalog and walks the main timeline. Walk steps
 * through one timeline with a RecordCursor and recurses into DefineSprite bodies through
 * ParseSprite, so a sprite's children are dispatched before the sprite itself. Dispatch files each
 * character by id and adds items. Main-timeline placements update a display list whose per-frame
 * row snapshots are shared while nothing changes. Limits on record counts, sprite depth and
 * snapshot rows, as well as cancellation, end every level of the walk at once.
 */
#include "engine/core/timeline_walk.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/parse_trace.h"
#include "engine/core/record_read.h"
#include "engine/core/tag_names.h"

namespace tarnel {
namespace {

// Running union of rectangles; empty until something is added.
struct BoundsUnion {
    // The min/max start values are only placeholders; `any` is what tells ToRect whether something
    // was added.
    bool any = false;
    double xmin = 0xffff, xmax = -0xffff, ymin = 0xffff, ymax = -0xffff;

    void Add(double x, double y) {
        xmin = std::min(xmin, x);
        xmax = std::max(xmax, x);
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
        any = true;
    }
    // Adds the axis-aligned box around a rectangle mapped through a matrix.
    void Add(const Rect& r, const Matrix* m) {
        // Scale and rotate terms are 16.16 fixed point and are used only when the matrix flags
        // them. Translation is used as stored. A null matrix is the identity.
        const double sx = m && m->hasScale ? Fixed16ToDouble(m->scaleX) : 1.0;
        const double sy = m && m->hasScale ? Fixed16ToDouble(m->scaleY) : 1.0;
        const double r0 = m && m->hasRotate ? Fixed16ToDouble(m->rotateSkew0) : 0.0;
        const double r1 = m && m->hasRotate ? Fixed16ToDouble(m->rotateSkew1) : 0.0;
        const double tx = m ? m->translateX : 0.0, ty = m ? m->translateY : 0.0;
        // All four corners are mapped as x' = x*sx + y*r1 + tx and y' = x*r0 + y*sy + ty. For
        // example, a 0..100 square with scale 2 and translate 10 spans 10..210 on both axes. With
        // rotation, the box covers the turned corners.
        for (double x : {double(r.xmin), double(r.xmax)})
            for (double y : {double(r.ymin), double(r.ymax)}) Add(x * sx + y * r1 + tx, x * r0 + y * sy + ty);
    }
    // An empty union reports zeros rather than its inverted start values.
    Rect ToRect() const {
        if (!any) return {};
        // Minimums are floored and maximums ceiled, so the box never shrinks (10.5..20.2 becomes
        // 10..21). Values are clamped into the int32 range before the cast.
        auto clamp = [](double v) { return static_cast<int32_t>(std::clamp(v, -2147483647.0, 2147483647.0)); };
        return {clamp(std::floor(xmin)), clamp(std::ceil(xmax)), clamp(std::floor(ymin)), clamp(std::ceil(ymax))};
    }
};

// A morph shape's bounds are the union of its start and end rectangles.
Rect MorphBounds(const MorphShapeDef& m) {
    return {std::min(m.startBounds.xmin, m.endBounds.xmin), std::max(m.startBounds.xmax, m.endBounds.xmax),
            std::min(m.startBounds.ymin, m.endBounds.ymin), std::max(m.startBounds.ymax, m.endBounds.ymax)};
}

// Maps the parser's lossless image format setting to an item format code. Settings other than 0, 1
// and 2 fall to 1, the same code that JPEG image items get.
uint8_t LosslessFormatCode(uint8_t setting) {
    switch (setting) {
        case 0: return 0; // bmp
        case 1: return 3; // pcx
        case 2: return 2; // png
        default: return 1;
    }
}

// Holds the state of one walk: the main display list and its snapshot cache, counters for
// definitions and snapshot rows, the pending stream head, the script index and the set of seen
// export ids. All of it is written into the parser's catalog as records are dispatched.
class Walker {
public:
    Walker(MovieParser& p, const WalkOptions& o) : p_(p), c_(p.catalog), opt_(o) {}

    void Run() {
        c_.Reset();
        // One slot for every possible 16-bit character id, so CharacterIdOf results index it
        // without a range check.
        c_.characters.assign(65536, nullptr);
        const size_t begin = p_.reader.BytePos();
        size_t stopAt = 0;
        uint32_t frames = 0;
        WalkStop stop = Walk(begin, p_.image.BodySize(), 0, 0, c_.mainTags, frames, stopAt);
        c_.mainFrameCount = frames;
        c_.stop = stop;
        c_.stopOffset = stopAt;
        // A specific detail written during the walk (a limit or a cancel) is kept. Only a non-End
        // stop with no detail gets the generic text.
        if (c_.stopDetail.empty() && stop != WalkStop::End) c_.stopDetail = WalkStopText(stop);
        p_.topLevelTagCount = static_cast<int32_t>(c_.mainTags.size());
        p_.walkStop = stop;
        p_.walkStopOffset = stopAt;
        for (const RecordPtr& r : c_.mainTags) {
            if (r->Code() == tag::SetBackgroundColor && r->header.length >= 3) {
                // r->offset is an image offset, 8 more than the body position of the header.
                // Subtracting 8 and adding the header size gives the body position where the
                // colour bytes start; a short header at body position 100 gives 102.
                p_.backgroundBody = r->offset - 8 + r->header.headerSize;
                break;
            }
        }
    }

private:
    // Walks one timeline's records into `table`. Returns how it ended and
    // where (image offset); a fatal stop (limits, cancel) ends every level.
    WalkStop Walk(size_t begin, size_t end, uint16_t owner, int depth, std::vector<RecordPtr>& table, uint32_t& frames,
                  size_t& stopAt) {
        RecordCursor cursor(p_.image.Body(), begin, end);
        RecordSpan span;
        const bool main = depth == 0;
        while (cursor.Next(span)) {
            // Cursor offsets are positions in the body; items and stop offsets use image offsets,
            // which are 8 greater.
            const size_t imageOffset = span.offset + 8;
            // The limits are checked before a record is parsed, so the stop offset names the first
            // record that was not taken. The per-timeline limit is checked first and is the one
            // named when both are hit.
            if (table.size() >= opt_.limits.maxRecordsPerTimeline || c_.recordCount >= opt_.limits.maxRecordsTotal) {
                stopAt = imageOffset;
                c_.stopDetail =
                    "more records than the limit of " + std::to_string(table.size() >= opt_.limits.maxRecordsPerTimeline
                                                                           ? opt_.limits.maxRecordsPerTimeline
                                                                           : opt_.limits.maxRecordsTotal);
                return WalkStop::TooManyRecords;
            }
            RecordPtr rec;
            // Only a sprite with at least its id and frame count (4 bytes) is walked as a nested
            // timeline. A shorter one goes through the ordinary record parser.
            if (span.header.code == tag::DefineSprite && span.header.length >= 4) {
                if (depth + 1 > opt_.limits.maxSpriteDepth) {
                    stopAt = imageOffset;
                    c_.stopDetail = "sprites nested deeper than " + std::to_string(opt_.limits.maxSpriteDepth);
                    return WalkStop::TooDeep;
                }
                WalkStop inner = WalkStop::End;
                rec = ParseSprite(span, depth, inner, stopAt);
                // Fatal stops from inside the sprite end this level too; ParseSprite has already
                // set stopAt to the inner position.
                if (inner == WalkStop::TooDeep || inner == WalkStop::TooManyRecords || inner == WalkStop::Cancelled) {
                    return inner; // the partial sprite is dropped with the rest of the walk
                }
            } else {
                rec = ParseRecord(span.header, static_cast<uint32_t>(imageOffset), p_.image.Body() + span.BodyOffset());
                // Counts records whose code has a structure reader but which still came back as a
                // generic tag.
                if (rec->As<GenericTag>() && HasStructureReader(span.header.code)) ++c_.genericFallbacks;
            }
            ++c_.recordCount;
            // The reference stays valid after the move because the record itself lives behind the
            // pointer and does not move.
            Record& r = *rec;
            table.push_back(std::move(rec));
            // The frame count is raised before Dispatch, so a ShowFrame sees a count that includes
            // itself.
            if (r.Code() == tag::ShowFrame) ++frames;
            Dispatch(r, owner, main, frames);
            if (main) {
                // fatal_ is set by Snapshot and is checked only here, on the main timeline. A
                // limit hit while building a nested sprite's frames ends the walk after the
                // enclosing top-level record.
                if (fatal_ != WalkStop::End) {
                    stopAt = imageOffset;
                    return fatal_;
                }
                if (opt_.events) {
                    if (opt_.events->StopRequested()) {
                        // On cancel, the record just dispatched counts as walked, so the stop
                        // offset is the next record's.
                        stopAt = span.NextOffset() + 8;
                        c_.stopDetail = "cancelled";
                        return WalkStop::Cancelled;
                    }
                    // A zero file length is treated as 1 so that the percentage never divides by
                    // zero. The value is capped at 99; an offset of 5000 in a 20000-byte file
                    // reports 25.
                    const uint64_t len = p_.image.fileLength ? p_.image.fileLength : 1;
                    opt_.events->ParseProgress(static_cast<uint8_t>(std::min<uint64_t>(99, imageOffset * 100 / len)));
                }
            }
        }
        // A normal end or a cursor fault reports the cursor's own stop reason and offset,
        // converted to an image offset.
        stopAt = cursor.StopOffset() + 8;
        return cursor.Stop();
    }

    RecordPtr ParseSprite(const RecordSpan& span, int depth, WalkStop& inner, size_t& stopAt) {
        auto rec = std::make_unique<Record>();
        rec->header = span.header;
        rec->offset = static_cast<uint32_t>(span.offset + 8);
        SpriteDef& s = rec->body.emplace<SpriteDef>();
        const uint8_t* body = p_.image.Body() + span.BodyOffset();
        // Id and frame count are little-endian UI16s, present because the caller required 4 body
        // bytes.
        s.id = static_cast<uint16_t>(body[0] | (body[1] << 8));
        s.frameCount = static_cast<uint16_t>(body[2] | (body[3] << 8));
        uint32_t frames = 0;
        size_t innerStop = 0;
        // Children are walked with the sprite's id as owner, so their frame labels file under that
        // id.
        inner = Walk(span.BodyOffset() + 4, span.NextOffset(), s.id, depth + 1, s.children, frames, innerStop);
        // After a fatal inner stop the partly filled sprite is returned only so the caller can
        // return; it is not dispatched.
        if (inner == WalkStop::TooDeep || inner == WalkStop::TooManyRecords || inner == WalkStop::Cancelled) {
            stopAt = innerStop;
            return rec;
        }
        // A non-fatal fault, such as a cut record, is logged against the sprite's image offset,
        // and the sprite is still kept.
        if (inner != WalkStop::End) c_.spriteFaults.emplace_back(span.offset + 8, inner);
        // Bytes after the inner End (or a cut record) stay with the sprite.
        const size_t innerEnd = innerStop - 8;
        // innerStop is an image offset, so subtracting 8 gives a body position. Anything from
        // there to the sprite's end is kept as trailing bytes so the record can be written back
        // whole.
        if (innerEnd < span.NextOffset())
            rec->trailing.assign(p_.image.Body() + innerEnd, p_.image.Body() + span.NextOffset());
        // The stored frame count is replaced by the ShowFrames actually counted, capped to fit a
        // UI16.
        s.frameCount = static_cast<uint16_t>(std::min<uint32_t>(frames, 0xffff));
        return rec;
    }

    void File(Record& r) {
        if (!DefinesCharacter(r.Code())) return;
        // A later definition with the same id replaces the earlier one in the slot. Each filing
        // bumps definitions_, which makes cached snapshots rebuild their row kinds.
        c_.characters[CharacterIdOf(r)] = &r;
        ++definitions_;
    }

    template <class Item>
    Item Common(const Record& r, uint32_t id) {
        // Fields every item kind shares; the item keeps a pointer to the record, which stays owned
        // by the record tables.
        Item it;
        it.characterId = id;
        it.tagCode = r.Code();
        it.tagTypeName = TagName(r.Code());
        it.dataOffset = r.offset;
        it.dataSize = r.DataSize();
        it.record = &r;
        return it;
    }

    std::optional<Rect> BoundsOf(uint16_t id) const {
        const Record* r = c_.characters[id];
        if (!r) return std::nullopt;
        if (auto* s = r->As<ShapeDef>()) return s->bounds;
        if (auto* t = r->As<StaticTextDef>()) return t->bounds;
        if (auto* e = r->As<EditTextDef>()) return e->bounds;
        if (auto* m = r->As<MorphShapeDef>()) return MorphBounds(*m);
        // Sprites and buttons report the bounds measured when their own item was built. Children
        // are dispatched before their sprite, so an id they place is already measured when defined
        // earlier.
        if (auto* sp = r->As<SpriteDef>()) return sp->measuredBounds;
        if (auto* b = r->As<ButtonDef>()) return b->measuredBounds;
        return std::nullopt;
    }

    void AddChild(BoundsUnion& u, uint16_t id, const Matrix* m) const {
        if (auto b = BoundsOf(id)) u.Add(*b, m);
    }

    Rect MeasureButton(const ButtonDef& b) const {
        BoundsUnion u;
        bool endAfterNext = false;
        for (const ButtonCharRecord& br : b.records) {
            // The low 4 bits are the button state flags of this character record.
            const uint8_t states = br.flags & 0x0f;
            // A record with no state bits is not measured; it makes the next measured record the
            // last one.
            if (states == 0) {
                endAfterNext = true;
                continue;
            }
            AddChild(u, br.id, &br.matrix);
            // The walk stops after the first record without the Up bit, and that record is still
            // included. With Up, Up, Over, all three are added.
            if (!(states & buttonstate::Up) || endAfterNext) break;
        }
        return u.ToRect();
    }

    Rect MeasureSprite(const SpriteDef& s) const {
        BoundsUnion u;
        int shown = 0;
        for (const RecordPtr& r : s.children) {
            // Placements up to the second ShowFrame count, that is those in the first two frames;
            // removals are ignored.
            if (r->Code() == tag::ShowFrame && ++shown >= 2) break;
            if (auto* p = r->As<PlaceObjectRec>()) {
                AddChild(u, p->id, &p->matrix);
            } else if (auto* p2 = r->As<PlaceObject2Rec>()) {
                // A PlaceObject2 that only moves an existing depth adds nothing. One without a
                // matrix is measured untransformed.
                if (p2->Has(place::HasCharacter))
                    AddChild(u, p2->id, p2->Has(place::HasMatrix) ? &p2->matrix : nullptr);
            }
        }
        return u.ToRect();
    }

    // Rows of the display list now; shared with the previous frame when
    // nothing changed since.
    struct SnapshotCache {
        std::shared_ptr<const std::vector<std::shared_ptr<const FrameRow>>> last;
        uint64_t generation = 0;
        bool stale = true; // the display list changed since `last`
    };

    std::shared_ptr<const std::vector<std::shared_ptr<const FrameRow>>> Snapshot(DisplayList& list,
                                                                                 SnapshotCache& cache) {
        // The previous snapshot is shared only if no placement changed the list and no character
        // was defined since, because a new definition can change a row's kind.
        if (cache.last && !cache.stale && cache.generation == definitions_) return cache.last;
        // rowsTotal_ counts only rows of snapshots actually built, not shared ones. Over the
        // limit, fatal_ is set and the previous snapshot, possibly null, is returned.
        if (rowsTotal_ + list.size() > opt_.limits.maxFrameRows) {
            fatal_ = WalkStop::TooManyRecords;
            c_.stopDetail = "frame snapshots hold more than " + std::to_string(opt_.limits.maxFrameRows) + " rows";
            return cache.last;
        }
        auto rows = std::make_shared<std::vector<std::shared_ptr<const FrameRow>>>();
        rows->reserve(list.size());
        for (DisplayEntry& e : list) {
            // A later definition can change an id's kind; only then is an unchanged entry's row remade.
            const int kind = c_.KindOf(e.characterId);
            // A row is built once per display entry and reused by later snapshots. Three unchanged
            // entries across ten rebuilt snapshots still share their three rows, though each
            // rebuild adds 3 to rowsTotal_.
            if (!e.row || e.rowKind != kind) {
                e.row = std::make_shared<const FrameRow>(
                    MakeFrameRow(e, kind, p_.frame.frameSize.xmin, p_.frame.frameSize.ymin));
                e.rowKind = kind;
            }
            rows->push_back(e.row);
        }
        rowsTotal_ += list.size();
        cache.last = rows;
        cache.generation = definitions_;
        cache.stale = false;
        return rows;
    }

    // One item per owner (the main timeline, a sprite, a button); a later tag
    // of the same owner only records its id.
    ScriptItem& RegisterScript(uint32_t owner, uint8_t kind, uint32_t recorded) {
        // scriptIndex_ maps an owner id to its position in c_.scripts; a repeat owner only adds
        // one more recorded id.
        auto found = scriptIndex_.find(owner);
        if (found != scriptIndex_.end()) {
            ScriptItem& existing = c_.scripts[found->second];
            existing.recordedIds.push_back(recorded);
            return existing;
        }
        ScriptItem it;
        it.ownerId = owner;
        it.ownerKind = kind;
        it.recordedIds.push_back(recorded);
        // The main timeline's item (owner 0, recorded 0) is put first. Every index already stored
        // moves up by one so that the map keeps pointing at the same items.
        if (owner == 0 && recorded == 0) {
            c_.scripts.insert(c_.scripts.begin(), std::move(it));
            for (auto& [o, idx] : scriptIndex_) ++idx;
            scriptIndex_[owner] = 0;
            return c_.scripts.front();
        }
        scriptIndex_[owner] = c_.scripts.size();
        c_.scripts.push_back(std::move(it));
        return c_.scripts.back();
    }

    // Every class of every DoABC block is an item of its own: classes are
    // numbered per block, so they never merge with each other or with sprites.
    void RegisterAbcScripts(const Record& r, const DoAbcRec& a) {
        // The listing comes from the options callback. An error is filed against the record's
        // offset, and no items are made for that block.
        AbcListing listing = opt_.abcScripts(a);
        if (!listing.error.empty()) {
            c_.abcFaults.emplace_back(r.offset, std::move(listing.error));
            return;
        }
        for (size_t i = 0; i < listing.names.size(); ++i) {
            ScriptItem it;
            // The owner id is the class's position in its block and is not entered in
            // scriptIndex_, so RegisterScript never merges into these items.
            it.ownerId = static_cast<uint32_t>(i);
            it.ownerKind = 13;
            it.name = std::move(listing.names[i]);
            it.recordedIds.push_back(it.ownerId);
            it.abcRecord = &r;
            it.abcTrait = static_cast<uint32_t>(i);
            it.abcModel = listing.model;
            c_.scripts.push_back(std::move(it));
        }
    }

    void BuildSpriteItem(Record& r, SpriteDef& s) {
        s.measuredBounds = MeasureSprite(s);
        SpriteItem item = Common<SpriteItem>(r, s.id);
        item.bounds = s.measuredBounds;
        item.frameCount = s.frameCount;
        DisplayList list;
        SnapshotCache cache;
        uint32_t index = 0;
        for (const RecordPtr& child : s.children) {
            // The sprite gets its own display list and cache, built from its children after they
            // were all parsed. Only the definitions counter is shared with the main timeline.
            if (ApplyToDisplayList(*child, list)) cache.stale = true;
            if (child->Code() == tag::ShowFrame) {
                FrameItem f;
                f.index = index++;
                f.ownerId = s.id;
                f.rows = Snapshot(list, cache);
                // When the row limit is hit, the frame that failed is not added, and the sprite
                // keeps the frames built before it.
                if (fatal_ != WalkStop::End) break;
                item.subFrames.push_back(std::move(f));
            }
        }
        c_.sprites.push_back(std::move(item));
    }

    void Dispatch(Record& r, uint16_t owner, bool main, uint32_t frames) {
        // Filing happens first, so a definition is findable by id and counted in definitions_
        // before any snapshot this record triggers.
        File(r);
        const uint16_t code = r.Code();
        switch (code) {
            case tag::ShowFrame:
                if (main) {
                    FrameItem f;
                    // frames already includes this ShowFrame, so the zero-based index is one less.
                    f.index = frames - 1;
                    f.ownerId = 0;
                    f.rows = Snapshot(mainList_, mainCache_);
                    trace_.Frame(frames, mainList_);
                    c_.frames.push_back(std::move(f));
                }
                break;
            case tag::DefineShape:
            case tag::DefineShape2:
            case tag::DefineShape3:
            case tag::DefineShape4:
                if (auto* s = r.As<ShapeDef>()) {
                    CatalogItem it = Common<CatalogItem>(r, s->id);
                    it.bounds = s->bounds;
                    c_.shapes.push_back(std::move(it));
                }
                break;
            case tag::PlaceObject:
            case tag::RemoveObject:
            case tag::PlaceObject2:
            case tag::RemoveObject2:
            case tag::PlaceObject3:
                // A sprite's placements are applied later, in BuildSpriteItem; here only the main
                // timeline's list changes.
                if (!main) break;
                if (ApplyToDisplayList(r, mainList_)) mainCache_.stale = true;
                if (auto* p = r.As<PlaceObject2Rec>()) {
                    trace_.Place(*p);
                    // Clip actions make the main timeline a script owner, with the tag code as its
                    // kind.
                    if (p->Has(place::HasClipActions)) RegisterScript(0, static_cast<uint8_t>(code), 0);
                } else if (auto* ro = r.As<RemoveObjectRec>()) {
                    trace_.Remove(ro->depth, ro->id);
                }
                break;
            case tag::DefineBits:
            case tag::DefineBitsJPEG2:
            case tag::DefineBitsJPEG3:
                if (auto* j = r.As<JpegImageDef>()) {
                    ImageItem it = Common<ImageItem>(r, j->id);
                    it.format = 1;
                    c_.images.push_back(std::move(it));
                }
                break;
            case tag::DefineBitsLossless:
            case tag::DefineBitsLossless2:
                if (auto* img = r.As<LosslessImageDef>()) {
                    ImageItem it = Common<ImageItem>(r, img->id);
                    it.format = LosslessFormatCode(p_.losslessImageFormat);
                    // The bounds are the pixel width and height each multiplied by 20; 32 by 16
                    // gives {0, 640, 0, 320}.
                    it.bounds = {0, img->width * 20, 0, img->height * 20};
                    c_.images.push_back(std::move(it));
                }
                break;
            // Each JPEGTables record replaces the previous one, so the last one wins.
            case tag::JPEGTables: c_.jpegTables = &r; break;
            case tag::DefineButton:
            case tag::DefineButton2:
                if (auto* b = r.As<ButtonDef>()) {
                    b->measuredBounds = MeasureButton(*b);
                    CatalogItem it = Common<CatalogItem>(r, b->id);
                    it.bounds = b->measuredBounds;
                    c_.buttons.push_back(std::move(it));
                    if (ButtonHasActions(r)) RegisterScript(b->id, KindButton, b->id);
                }
                break;
            case tag::SetBackgroundColor:
                // Only the first background colour record that parsed is kept.
                if (!c_.backgroundColor && r.As<SetBackgroundColorRec>()) c_.backgroundColor = &r;
                break;
            case tag::DefineFont:
            case tag::DefineFont2:
            case tag::DefineFont3:
                if (auto* f = r.As<FontDef>()) {
                    FontItem it = Common<FontItem>(r, f->id);
                    // DefineFont has no name or flags, so its item keeps the defaults. The name is
                    // copied up to its first NUL.
                    if (code != tag::DefineFont) {
                        it.fontName = std::string(f->name.c_str());
                        // Ansi takes precedence over ShiftJis; neither flag gives 0. Any non-zero
                        // language code becomes 1.
                        it.encoding = (f->flags & fontflag::Ansi) ? 1 : (f->flags & fontflag::ShiftJis) ? 2 : 0;
                        it.languageCode = f->languageCode != 0 ? 1 : 0;
                        it.isItalic = f->flags & fontflag::Italic;
                        it.isBold = f->flags & fontflag::Bold;
                    }
                    c_.fonts.push_back(std::move(it));
                }
                break;
            case tag::DefineFontInfo:
            case tag::DefineFontInfo2:
                if (auto* fi = r.As<FontInfoDef>()) {
                    c_.fontInfo[fi->fontId] = &r;
                    // The info attaches to the most recently added font with that id, searched
                    // from the back.
                    for (auto it = c_.fonts.rbegin(); it != c_.fonts.rend(); ++it) {
                        if (it->characterId == fi->fontId) {
                            it->info = &r;
                            break;
                        }
                    }
                }
                break;
            case tag::DefineText:
            case tag::DefineText2:
                if (auto* t = r.As<StaticTextDef>()) {
                    TextItem it = Common<TextItem>(r, t->id);
                    it.bounds = t->bounds;
                    c_.texts.push_back(std::move(it));
                }
                break;
            case tag::DefineEditText:
                if (auto* e = r.As<EditTextDef>()) {
                    TextItem it = Common<TextItem>(r, e->id);
                    it.bounds = e->bounds;
                    it.hasColor = e->Has(editflag::HasTextColor);
                    if (it.hasColor) it.color = e->color;
                    it.hasText = e->Has(editflag::HasText);
                    if (it.hasText) it.initialText = e->initialText;
                    it.hasFont = e->Has(editflag::HasFont);
                    if (it.hasFont) it.fontId = e->fontId;
                    c_.texts.push_back(std::move(it));
                }
                break;
            case tag::DoAction:
                if (main) RegisterScript(0, tag::DoAction, 0);
                break;
            case tag::DoInitAction:
                if (main) {
                    // Init actions are owned by the sprite they name. A second one for the same
                    // sprite adds its id to the same item.
                    if (auto* d = r.As<DoActionRec>())
                        RegisterScript(d->spriteId, KindSprite, d->spriteId).initSpriteId = d->spriteId;
                }
                break;
            case tag::DefineSound:
                if (auto* s = r.As<SoundDef>()) {
                    SoundItem it = Common<SoundItem>(r, s->id);
                    it.format = s->format;
                    it.sampleRate = s->rate;
                    it.sampleSize = s->size;
                    it.sampleType = s->type;
                    it.sampleCount = s->sampleCount;
                    c_.sounds.push_back(std::move(it));
                }
                break;
            case tag::SoundStreamHead:
            case tag::SoundStreamHead2:
                if (r.As<SoundStreamHeadRec>()) {
                    c_.lastStreamHead = &r;
                    // Only a main-timeline head waits for a block. Any later SoundStreamBlock, at
                    // any level, turns it into one stream item.
                    if (main) pendingStreamHead_ = &r;
                }
                break;
            case tag::SoundStreamBlock:
                if (pendingStreamHead_) {
                    const Record& head = *pendingStreamHead_;
                    const auto* h = head.As<SoundStreamHeadRec>();
                    SoundItem it;
                    it.characterId = 0;
                    it.tagCode = tag::SoundStreamBlock;
                    it.tagTypeName = "SoundStreamHead";
                    it.dataOffset = head.offset;
                    it.dataSize = head.DataSize();
                    it.record = &head;
                    // The stream byte holds format in bits 4-7, rate in bits 2-3, size in bit 1
                    // and type in bit 0; 0x2E gives 2, 3, 1 and 0.
                    it.format = h->stream >> 4;
                    it.sampleRate = (h->stream >> 2) & 3;
                    it.sampleSize = (h->stream >> 1) & 1;
                    it.sampleType = h->stream & 1;
                    it.sampleCount = h->sampleCount;
                    it.isStreamSound = true;
                    c_.sounds.push_back(std::move(it));
                    // Clearing the head means later blocks of the same stream add no more items.
                    pendingStreamHead_ = nullptr;
                }
                break;
            case tag::DoABC:
            case tag::DoABCDefine:
                // ABC classes are listed only when a listing callback was given.
                if (auto* a = r.As<DoAbcRec>(); a && opt_.abcScripts) RegisterAbcScripts(r, *a);
                break;
            case tag::FileAttributes:
                if (r.As<FileAttributesRec>()) c_.fileAttributes = &r;
                break;
            case tag::DefineSprite:
                if (auto* s = r.As<SpriteDef>()) {
                    BuildSpriteItem(r, *s);
                    // The sprite's item is built before its script check.
                    if (c_.HasActions(s->id)) RegisterScript(s->id, KindSprite, s->id);
                }
                break;
            case tag::FrameLabel:
                // The label belongs to the frame being built, one past the ShowFrames seen so far:
                // after two ShowFrames it names frame 3.
                if (auto* l = r.As<FrameLabelRec>()) c_.labels[owner].push_back({l->name, frames + 1});
                break;
            case tag::DefineMorphShape:
            case tag::DefineMorphShape2:
                if (auto* m = r.As<MorphShapeDef>()) {
                    CatalogItem it = Common<CatalogItem>(r, m->id);
                    it.bounds = MorphBounds(*m);
                    c_.morphs.push_back(std::move(it));
                }
                break;
            case tag::ExportAssets:
                if (auto* a = r.As<AssetListRec>()) {
                    const uint16_t first = a->assets.empty() ? 0 : a->assets.front().id;
                    // Exports are de-duplicated by their first exported id, with an empty list
                    // keyed as 0, so only the first record with a given key becomes an item.
                    if (!exportFirstIds_.insert(first).second) break;
                    c_.others.push_back(Common<CatalogItem>(r, 0));
                }
                break;
            case tag::ImportAssets:
            case tag::ImportAssets2:
                if (auto* im = r.As<ImportAssetsRec>()) {
                    for (const AssetEntry& e : im->assets) c_.importedIds.insert(e.id);
                    // Imported ids can change what kind a displayed id reports, so cached
                    // snapshots are invalidated as for a definition.
                    ++definitions_;
                    c_.others.push_back(Common<CatalogItem>(r, im->assets.empty() ? 0 : im->assets.front().id));
                }
                break;
            case tag::DefineVideoStream:
                if (auto* v = r.As<VideoStreamDef>()) {
                    CatalogItem it = Common<CatalogItem>(r, v->id);
                    it.bounds = {0, v->width, 0, v->height};
                    c_.videos.push_back(std::move(it));
                }
                break;
            default: break;
        }
    }

    MovieParser& p_;
    Catalog& c_;
    const WalkOptions& opt_;
    ParseTrace trace_;
    DisplayList mainList_;
    SnapshotCache mainCache_;
    uint64_t definitions_ = 0; // a definition may change the kind a row reports
    // Sum of the rows of every snapshot built in this walk, checked against the frame-row limit.
    size_t rowsTotal_ = 0;
    // End means no fatal stop yet; any other value ends the main walk at its next check.
    WalkStop fatal_ = WalkStop::End;
    // The last main-timeline stream head still waiting for its first block.
    const Record* pendingStreamHead_ = nullptr;
    std::unordered_map<uint32_t, size_t> scriptIndex_;
    // First exported ids already given an item.
    std::unordered_set<uint16_t> exportFirstIds_;
};

} // namespace

// Each call builds a fresh Walker, so display lists, caches and counters never carry over between
// walks.
void WalkMainTimeline(MovieParser& parser, const WalkOptions& options) { Walker(parser, options).Run(); }

} // namespace tarnel
