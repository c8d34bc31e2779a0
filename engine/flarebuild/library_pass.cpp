/*
 * Walks the records of one timeline, the main one or a sprite's, into TimelineRecords and writes
 * JSFL import and naming lines along the way. ExportLibraryFiles runs first and exports every
 * shape, text, morph, video and sound definition of the main timeline; the ids that got a file go
 * into libraryFiles and librarySounds. LibraryPass then gathers the placements, removals, scripts,
 * sounds and labels of each frame into pending_ and closes the frame at each ShowFrame. It
 * recurses into sprites with a fresh Walker and writes each sprite's timeline straight to
 * partFile. Both writers are flushed once their buffer reaches 17408 bytes, and every problem
 * becomes a note in ctx.notes.
 */
#include "engine/flarebuild/library_pass.h"

#include <algorithm>
#include <map>

#include "engine/as2/script_text.h"
#include "engine/as3/script_files.h"
#include "engine/export/sound_export.h"

namespace tarnel {
namespace {

// The tool imports these sound files; the others stay beside the document.
bool ImportableSound(const std::string& file) { return file.ends_with(".mp3") || file.ends_with(".wav"); }

// Kinds whose library symbol is an imported file.
bool FileKind(int kind) { return kind == KindShape || kind == KindText || kind == KindMorph || kind == KindVideo; }

// "sound/a.mp3" gives "a.mp3", and a path without a slash comes back whole. NameItem looks the
// item up by this file name.
std::string FileNameOf(const std::string& relative) {
    const size_t slash = relative.rfind('/');
    return slash == std::string::npos ? relative : relative.substr(slash + 1);
}

// One Walker serves one timeline. frame_ counts the ShowFrames seen, streamDone_ limits the stream
// sound to one per timeline, and pending_ is the frame being gathered.
class Walker {
public:
    Walker(LibraryPassContext& ctx, TimelineRecords& out, uint16_t timelineId)
        : ctx_(ctx), c_(ctx.doc.parser->catalog), version_(ctx.doc.parser->image.version), out_(out), id_(timelineId) {}

    bool Run(const std::vector<RecordPtr>& tags);
    void Files(const std::vector<RecordPtr>& tags);

private:
    void Note(const std::string& s) { ctx_.notes.push_back(s); }
    // Exports one library file through the batch exporter and writes its lines.
    std::string LibraryFile(uint16_t code, uint32_t id, int kind);
    void WriteLibraryLines(const std::string& relative, const std::string& libraryName, int kind);
    void Place(const Record& rec);
    void Button(const Record& rec);
    void StreamSound();
    void Sprite(const Record& rec);
    void Abc(const Record& rec);
    void FillCharacter(PlaceRecord& p);

    LibraryPassContext& ctx_;
    const Catalog& c_;
    const uint8_t version_;
    TimelineRecords& out_;
    const uint16_t id_;
    uint32_t frame_ = 0;
    bool streamDone_ = false;
    FrameRecord pending_;
};

// The import line goes to the import script and the naming line to the part script. The naming
// line finds the item by file name, so it only works once the import has run.
void Walker::WriteLibraryLines(const std::string& relative, const std::string& libraryName, int kind) {
    ctx_.importWriter.ImportFile(relative);
    ctx_.partWriter.NameItem(FileNameOf(relative), libraryName, kind);
}

// An empty return means no library item was made. Files relies on this before recording the id.
// Sounds other than .mp3 or .wav are still written to disk but never imported.
std::string Walker::LibraryFile(uint16_t code, uint32_t id, int kind) {
    const BatchItemOutcome o = ctx_.exporter.Export({code, id});
    if (o.status == BatchItemOutcome::Failed || o.status == BatchItemOutcome::Nothing) {
        Note(o.name + ": " + (o.error.empty() ? "nothing to write" : o.error) + "; not imported");
        return {};
    }
    if (kind == KindSound && !ImportableSound(o.name)) {
        Note(o.name + ": the authoring tool cannot import this sound format; written but not imported");
        return {};
    }
    WriteLibraryLines(o.name, DefaultFileStem(kind, id), kind);
    return o.name;
}

// Characters of imported movies skip everything, so their library name stays empty.
void Walker::FillCharacter(PlaceRecord& p) {
    if (c_.importedIds.count(p.characterId)) return; // lives in another movie
    out_.placed.Place(p.characterId, p.depth);
    // The first earlier removal at this depth, with this character and not yet paired, gets the
    // current frame as its replacement frame. Only removals that kept a character id can match.
    for (RemoveRecord& r : out_.removes)
        if (r.depth == p.depth && r.characterId == p.characterId && r.replacedAt == 0) {
            r.replacedAt = frame_;
            break;
        }
    const LibraryName lib = LibraryNameOf(c_, p.characterId);
    p.libraryName = lib.name;
    // File-kind characters whose file failed lose their name, except edit texts, which are built
    // on the stage.
    if (FileKind(lib.kind) && !ctx_.libraryFiles.count(p.characterId) && c_.Lookup(p.characterId) &&
        c_.Lookup(p.characterId)->Code() != tag::DefineEditText)
        p.libraryName.clear(); // its file could not be made
    p.kind = lib.kind;
    const Record* def = c_.Lookup(p.characterId);
    // A button counts as scripted only when its action text is not empty.
    if (lib.kind == KindButton) {
        p.buttonActionText = as2::CharacterScriptText(c_, p.characterId, version_).text;
        p.isButton = !p.buttonActionText.empty();
    }
    // Only DefineFont2 and DefineFont3 supply the font name, bold and italic. The name is cut at
    // its first NUL.
    if (def && def->Code() == tag::DefineEditText) {
        if (const auto* e = def->As<EditTextDef>()) {
            p.isEditText = true;
            p.textInfo.field = e;
            if (e->Has(editflag::HasFont)) {
                if (const Record* fr = c_.Lookup(e->fontId);
                    fr && (fr->Code() == tag::DefineFont2 || fr->Code() == tag::DefineFont3)) {
                    if (const auto* font = fr->As<FontDef>()) {
                        p.textInfo.hasFont = true;
                        p.textInfo.bold = font->flags & fontflag::Bold;
                        p.textInfo.italic = font->flags & fontflag::Italic;
                        p.textInfo.fontName = font->name.substr(0, font->name.find('\0'));
                    }
                }
            }
        }
    }
    p.bounds = CharacterBounds(c_, p.characterId);
}

// PlaceObject always carries a character and a matrix. PlaceObject2 copies its flags, and
// PlaceObject3 adds filters, blend mode and cache-as-bitmap. A placement without a character, such
// as a move, skips FillCharacter and keeps an empty library name.
void Walker::Place(const Record& rec) {
    auto p = std::make_shared<PlaceRecord>();
    if (const auto* po = rec.As<PlaceObjectRec>()) {
        p->hasCharacter = p->hasMatrix = true;
        p->hasColorTransform = po->hasColorTransform;
        p->depth = po->depth;
        p->characterId = po->id;
        p->matrix = po->matrix;
        p->colorTransform = po->colorTransform;
    } else if (const auto* po2 = rec.As<PlaceObject2Rec>()) {
        p->hasClipActions = po2->Has(place::HasClipActions);
        p->hasClipDepth = po2->Has(place::HasClipDepth);
        p->hasName = po2->Has(place::HasName);
        p->hasRatio = po2->Has(place::HasRatio);
        p->hasColorTransform = po2->Has(place::HasColorTransform);
        p->hasMatrix = po2->Has(place::HasMatrix);
        p->hasCharacter = po2->Has(place::HasCharacter);
        p->move = po2->Has(place::Move);
        p->depth = po2->depth;
        p->characterId = po2->id;
        p->matrix = po2->matrix;
        p->colorTransform = po2->colorTransform;
        p->ratio = po2->ratio;
        p->instanceName = po2->name;
        p->clipDepth = po2->clipDepth;
        if (p->hasClipActions) p->clipActionText = as2::ClipEventScriptText(*po2, version_).text;
        if (rec.Code() == tag::PlaceObject3) {
            p->hasFilterList = po2->Has2(place::HasFilterList);
            p->hasBlendMode = po2->Has2(place::HasBlendMode);
            p->hasCacheAsBitmap = po2->Has2(place::HasCacheAsBitmap);
            p->blendMode = po2->blendMode;
            if (p->hasFilterList) p->filters = po2->filters;
        }
    } else {
        // An unreadable record adds no placement to the frame.
        Note("a placement record that could not be read; skipped");
        return;
    }
    if (p->hasCharacter) FillCharacter(*p);
    pending_.places.push_back(std::move(p));
}

// DefineButton2 records always carry a colour transform. Records whose file failed get an empty
// name, which ButtonSymbol notes when it skips them. Only the first matching DefineButtonSound
// becomes an extra carrier layer. declared=true because DeclareSymbols has already created the
// symbol.
void Walker::Button(const Record& rec) {
    const auto* b = rec.As<ButtonDef>();
    if (!b) return;
    std::vector<ButtonLayerRecord> layers;
    const bool two = rec.Code() == tag::DefineButton2;
    for (const ButtonCharRecord& br : b->records) {
        ButtonLayerRecord l;
        l.inHitTest = br.flags & buttonstate::HitTest;
        l.inDown = br.flags & buttonstate::Down;
        l.inOver = br.flags & buttonstate::Over;
        l.inUp = br.flags & buttonstate::Up;
        l.characterId = br.id;
        l.placeDepth = br.depth;
        l.matrix = br.matrix;
        if (two) {
            l.hasColorTransform = true;
            l.colorTransform = br.colorTransform;
            l.hasBlendMode = br.flags & buttonstate::HasBlendMode;
            l.blendMode = br.blendMode;
            l.hasFilterList = br.flags & buttonstate::HasFilterList;
            if (l.hasFilterList) l.filters = br.filters;
        }
        l.bounds = CharacterBounds(c_, br.id);
        // An edit text is made on the stage, not kept in the library.
        const Record* def = c_.Lookup(br.id);
        if (!def || def->Code() != tag::DefineEditText) l.libraryName = LibraryNameOf(c_, br.id).name;
        if (FileKind(LibraryNameOf(c_, br.id).kind) && !ctx_.libraryFiles.count(br.id)) l.libraryName.clear();
        layers.push_back(std::move(l));
    }
    // A DefineButtonSound may follow its button anywhere in the main timeline.
    for (const RecordPtr& r : c_.mainTags)
        if (const auto* s = r->As<ButtonSoundDef>(); s && s->buttonId == b->id) {
            ButtonLayerRecord carrier;
            carrier.buttonSound = s;
            layers.push_back(carrier);
            break;
        }
    for (std::string& n : ctx_.partWriter.ButtonSymbol(layers, DefaultFileStem(KindButton, b->id), c_, true))
        Note(std::move(n));
}

// Runs on the first SoundStreamBlock of a timeline. The main timeline's stream goes through the
// batch exporter with id 0. A sprite's stream is encoded here, with its format taken from the
// sprite's first SoundStreamHead, or 2 when there is none. The frame still gets a stream record
// with an empty name when no file was imported.
void Walker::StreamSound() {
    if (streamDone_) return;
    streamDone_ = true;
    const std::string library = "soundstream" + std::to_string(id_);
    std::string relative;
    if (id_ == 0) {
        const BatchItemOutcome o = ctx_.exporter.Export({batch_code::StreamSound, 0});
        if (o.status == BatchItemOutcome::Written || o.status == BatchItemOutcome::AlreadyWritten) relative = o.name;
        else Note(o.name + ": " + o.error);
    } else {
        std::vector<uint8_t> bytes;
        int format = 2; // blocks without a head are taken for MP3
        if (const auto* t = c_.TimelineOf(id_))
            for (const RecordPtr& r : *t)
                if (const auto* h = r->As<SoundStreamHeadRec>()) {
                    format = h->Compression();
                    break;
                }
        relative = "sound/" + library + "." + SoundFileExtension(static_cast<uint8_t>(format), false);
        std::string error;
        if (!EncodeStreamSound(c_, id_, bytes) ||
            !ctx_.folderRun.Append(
                relative, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error)) {
            Note(relative + ": " + (error.empty() ? "no stream blocks" : error));
            relative.clear();
        }
    }
    FrameSoundRecord s;
    s.symbolId = id_;
    s.isEvent = false;
    if (!relative.empty() && ImportableSound(relative)) {
        WriteLibraryLines(relative, library, KindSound);
        s.libraryName = library;
    } else if (!relative.empty()) {
        Note(relative + ": the authoring tool cannot import this sound format; written but not imported");
    }
    pending_.sounds.push_back(std::move(s));
}

// Only main-timeline sprites are handled. LibraryPass recurses with fresh records and the sprite's
// id.
void Walker::Sprite(const Record& rec) {
    const auto* s = rec.As<SpriteDef>();
    if (!s || id_ != 0) return; // sprites are defined on the main timeline only
    TimelineRecords records;
    LibraryPass(ctx_, s->children, records, s->id);
    const std::string name = "sprite" + std::to_string(s->id);
    if (records.frames.empty()) {
        // Its symbol was made ahead and stays empty.
        Note(name + ": a sprite without frames became an empty symbol");
        return;
    }
    // partWriter is flushed before the timeline writes straight to partFile, so the file keeps the
    // order of the records.
    ctx_.partWriter.Flush();
    CTimeline& t = ctx_.spriteTimeline;
    t.SetFullMode();
    t.ResetFrames(std::move(records.frames));
    t.ResetRemoveObject(std::move(records.removes));
    t.SetSymbolId(s->id);
    t.SetSymbolDeclared(true);
    // A sprite's timeline reports no progress; Run reports it only for timeline 0.
    t.SetProgress(nullptr);
    t.FlushToFile([&](std::string_view text) { return ctx_.partFile.Append(text); });
    for (const std::string& n : t.Notes()) Note(n);
}

// Class files are written only for script items tied to this very record by pointer and with
// ownerKind 13.
void Walker::Abc(const Record& rec) {
    for (const ScriptItem& item : c_.scripts) {
        if (item.ownerKind != 13 || item.abcRecord != &rec) continue;
        std::filesystem::path written;
        bool complete = true;
        std::string error;
        if (!as3::WriteClassFile(ctx_.folderRun, item, written, complete, error)) Note(item.name + ": " + error);
    }
}

// Progress is min(99, k*100/n): with n=400 and k=123 it is 30, so 100 is never sent from here.
// lastProgress stops repeated percentages from being reported. The result is always true.
bool Walker::Run(const std::vector<RecordPtr>& tags) {
    const size_t n = tags.size();
    for (size_t k = 0; k < n; ++k) {
        const Record& rec = *tags[k];
        const uint16_t code = rec.Code();
        switch (code) {
            case tag::ShowFrame:
                // Frames are numbered from 0. pending_ is moved into the list and then reset, so
                // nothing carries over into the next frame.
                pending_.frameIndex = frame_++;
                out_.frames.push_back(std::move(pending_));
                pending_ = FrameRecord{};
                break;
            case tag::PlaceObject:
            case tag::PlaceObject2:
            case tag::PlaceObject3: Place(rec); break;
            case tag::RemoveObject:
            case tag::RemoveObject2:
                if (const auto* r = rec.As<RemoveObjectRec>()) {
                    // RemoveObject2 has no character id, so 0 is stored. The replacement frame
                    // starts at 0 and is set later by FillCharacter.
                    out_.removes.push_back({code == tag::RemoveObject ? r->id : uint16_t{0}, r->depth, frame_, 0});
                    out_.placed.Remove(r->depth);
                }
                break;
            case tag::DefineButton:
            case tag::DefineButton2: Button(rec); break;
            case tag::DoAction:
            // A newline goes between scripts only when the previous one lacks a trailing newline.
            case tag::DoInitAction: {
                // Every script of the frame, in record order.
                const std::string text = as2::FrameTagScriptText(rec, version_).text;
                if (!text.empty()) {
                    if (!pending_.actionText.empty() && pending_.actionText.back() != '\n') pending_.actionText += '\n';
                    pending_.actionText += text;
                }
                break;
            }
            case tag::StartSound:
                if (const auto* s = rec.As<StartSoundRec>()) {
                    FrameSoundRecord fs;
                    fs.symbolId = s->soundId;
                    // The library name is set only when Files imported the sound; otherwise the
                    // record keeps an empty name.
                    if (ctx_.librarySounds.count(s->soundId)) fs.libraryName = "sound" + std::to_string(s->soundId);
                    fs.soundInfo = s->info;
                    pending_.sounds.push_back(std::move(fs));
                }
                break;
            case tag::SoundStreamBlock: StreamSound(); break;
            case tag::DefineSprite: Sprite(rec); break;
            case tag::FrameLabel:
                if (const auto* l = rec.As<FrameLabelRec>()) pending_.label = *l;
                break;
            case tag::ExportAssets:
                if (id_ == 0)
                    if (const auto* a = rec.As<AssetListRec>()) ctx_.exports.Add(*a);
                break;
            case tag::DoABC:
            case tag::DoABCDefine: Abc(rec); break;
            default: break;
        }
        if (id_ == 0 && ctx_.progress) {
            const int pct = static_cast<int>(std::min<size_t>(99, k * 100 / n));
            if (pct != ctx_.lastProgress) ctx_.progress(pct);
            ctx_.lastProgress = pct;
        }
        // Both limits are 17408 bytes, which keeps each buffer under its reserved 20480.
        if (ctx_.importWriter.Size() > 17407) ctx_.importWriter.Flush();
        if (ctx_.partWriter.Size() >= 17408) ctx_.partWriter.Flush();
    }
    return true;
}

// Only definition tags are classified; every other record is skipped. Ids are stored as 16 bits.
void Walker::Files(const std::vector<RecordPtr>& tags) {
    for (const RecordPtr& r : tags) {
        const uint16_t code = r->Code();
        const uint32_t cid = CharacterIdOf(*r);
        int kind = KindMissing;
        switch (code) {
            case tag::DefineShape:
            case tag::DefineShape2:
            case tag::DefineShape3:
            case tag::DefineShape4: kind = KindShape; break;
            case tag::DefineText:
            case tag::DefineText2: kind = KindText; break;
            case tag::DefineMorphShape:
            case tag::DefineMorphShape2: kind = KindMorph; break;
            case tag::DefineVideoStream: kind = KindVideo; break;
            case tag::DefineSound: kind = KindSound; break;
            default: continue;
        }
        if (LibraryFile(code, cid, kind).empty()) continue;
        if (kind == KindSound) ctx_.librarySounds.insert(static_cast<uint16_t>(cid));
        else ctx_.libraryFiles.insert(static_cast<uint16_t>(cid));
        if (ctx_.importWriter.Size() > 17407) ctx_.importWriter.Flush();
        if (ctx_.partWriter.Size() >= 17408) ctx_.partWriter.Flush();
    }
}

} // namespace

// Uses a throwaway TimelineRecords and timeline 0. It fills the sets that LibraryPass checks, so
// it has to run first for placed files to keep their names.
void ExportLibraryFiles(LibraryPassContext& ctx) {
    TimelineRecords none;
    Walker w(ctx, none, 0);
    w.Files(ctx.doc.parser->catalog.mainTags);
}

// Sprite calls this again for each sprite, with the sprite's id as timelineId.
bool LibraryPass(LibraryPassContext& ctx, const std::vector<RecordPtr>& tags, TimelineRecords& out,
                 uint16_t timelineId) {
    Walker w(ctx, out, timelineId);
    return w.Run(tags);
}

} // namespace tarnel
