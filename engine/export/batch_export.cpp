/*
 * Turns batch entries into files under one export folder, and builds the entry lists that a queue
 * or a group stands for. QueueEntries and GroupEntries produce BatchEntry values, each a tag code
 * plus an index. BatchExporter::Export sends each entry to one writer by that code, and that
 * writer picks a SWF or a native format from ExportCodes. All writes pass through the shared run_,
 * or through a lazily made actions/ run for scripts. The written_ and packagesWritten_ sets keep a
 * path or class that was already written in this exporter's life from being written again.
 */
#include "engine/export/batch_export.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>

#include "engine/as2/script_files.h"
#include "engine/as2/script_text.h"
#include "engine/as3/script_files.h"
#include "engine/core/tag_record.h"
#include "engine/images/image_export.h"
#include "engine/export/shape_svg_export.h"
#include "engine/export/sound_export.h"
#include "engine/export/standalone_swf.h"
#include "engine/export/text_export.h"
#include "engine/export/video_flv.h"

namespace tarnel {
namespace {

using Outcome = BatchItemOutcome;

// Shorthand builders for outcomes; a Failed outcome names the file or item and gives the reason.
Outcome Failed(std::string name, std::string why) { return {Outcome::Failed, std::move(name), std::move(why)}; }
Outcome Nothing(std::string name) { return {Outcome::Nothing, std::move(name), {}}; }

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The two ABC record codes; GroupEntries uses them to find the blocks whose classes it lists.
bool IsAbcCode(uint16_t c) { return c == tag::DoABC || c == tag::DoABCDefine; }
bool IsStreamHead(uint16_t c) { return c == tag::SoundStreamHead || c == tag::SoundStreamHead2; }

// The index of every ActionScript 3 class item, numbered across all blocks.
std::vector<const ScriptItem*> AbcClasses(const Catalog& c) {
    std::vector<const ScriptItem*> out;
    for (const ScriptItem& s : c.scripts)
        if (s.ownerKind == 13) out.push_back(&s);
    return out;
}

// The compression of the main timeline's stream: its first head's, else -1.
int MainStreamFormat(const Catalog& c) {
    for (const RecordPtr& r : c.mainTags) {
        if (!IsStreamHead(r->Code())) continue;
        if (const auto* h = r->As<SoundStreamHeadRec>()) return h->Compression();
        // A head record that did not parse into SoundStreamHeadRec is read raw: the top four bits
        // of its second body byte are the compression code, so it needs at least two bytes. A
        // shorter body is skipped and the search goes on to the next head.
        if (const auto* g = r->As<GenericTag>(); g && g->body.size() >= 2) return g->body[1] >> 4;
    }
    return -1;
}

// Maps the group numbers of GroupEntries (1 images to 9 sprites) to raw tag codes. Group 4 and
// groups 10 to 13 are not here, because GroupEntries adds them through their own branches, and any
// other group gives false.
bool InGroup(uint8_t group, uint16_t c) {
    switch (group) {
        case 1: return c == 6 || c == 20 || c == 21 || c == 35 || c == 36;
        case 2: return c == 2 || c == 22 || c == 32 || c == 83;
        case 3: return c == 46 || c == 84;
        case 5: return c == 60;
        case 6: return c == 10 || c == 48 || c == 75;
        case 7: return c == 11 || c == 33 || c == 37;
        case 8: return c == 7 || c == 34;
        case 9: return c == 39;
        default: return false;
    }
}

} // namespace

// Only the decoded event-sound path passes true; the stream path passes false, so an ADPCM stream
// is written as "adpcm".
const char* SoundFileExtension(uint8_t format, bool decodedAdpcm) {
    switch (format) {
        case 1: return decodedAdpcm ? "wav" : "adpcm";
        case 2: return "mp3";
        case 4:
        case 5:
        case 6: return "nel";
        case 11: return "spx";
        default: return "raw"; // 0 and 3: uncompressed PCM; unknown codes kept as stored
    }
}

// Reads pairs up to the shorter list and ignores any extra items in the longer one. Unlike
// GroupEntries, it keeps duplicates. For example, ids {0, 5} with kinds {4, 1} give (StreamSound,
// 0), then (code of the record for id 5, 5).
std::vector<BatchEntry> QueueEntries(const Catalog& catalog, const std::vector<uint32_t>& ids,
                                     const std::vector<uint8_t>& kinds) {
    std::vector<BatchEntry> out;
    const size_t n = std::min(ids.size(), kinds.size());
    for (size_t k = 0; k < n; ++k) {
        const uint32_t i = ids[k];
        const uint8_t t = kinds[k];
        uint16_t c = 0;
        // Kind 0 and kinds 14 and above are dropped. Kind 4 with a nonzero id is not a stream
        // sound, so it falls to the id lookup below.
        if (t == 0 || t >= 14) continue;
        if (t == 4 && i == 0) c = batch_code::StreamSound;
        else if (t == 10) c = batch_code::Script;
        else if (t == 11) c = batch_code::Frame;
        else if (t == 12) c = batch_code::Other;
        else if (t == 13) c = batch_code::Abc;
        else if (const Record* r = catalog.Lookup(i)) c = r->Code(); // the kind comes from the id
        // With code 0, Export reaches Character, whose lookup fails, so the item is reported as
        // failed and not silently lost.
        out.push_back({c, i});                                       // code 0: an id without record, counted as failed
    }
    return out;
}

// Walks only the main timeline's records in order and dedups each entry. Several DoAction or
// SoundStreamBlock records therefore give a single (Script, 0) or (StreamSound, 0), and each frame
// number appears once.
std::vector<BatchEntry> GroupEntries(const Catalog& catalog, uint8_t group) {
    std::vector<BatchEntry> out;
    // Any group above 13 gives an empty list.
    if (group > 13) return out;
    // The find is linear, so a large movie costs quadratic time here; it keeps the first
    // occurrence in place.
    auto add = [&out](uint16_t c, uint32_t i) {
        const BatchEntry e{c, i};
        if (std::find(out.begin(), out.end(), e) == out.end()) out.push_back(e);
    };
    const std::vector<const ScriptItem*> classes = AbcClasses(catalog);
    auto addClassesOf = [&](const Record* block) {
        for (size_t j = 0; j < classes.size(); ++j)
            if (classes[j]->abcRecord == block) add(batch_code::Abc, static_cast<uint32_t>(j));
    };
    auto addOther = [&](const Record* r) {
        for (size_t k = 0; k < catalog.others.size(); ++k)
            if (catalog.others[k].record == r) add(batch_code::Other, static_cast<uint32_t>(k));
    };
    uint32_t frame = 0;
    for (const RecordPtr& rp : catalog.mainTags) {
        const Record& r = *rp;
        const uint16_t c = r.Code();
        const uint32_t id = CharacterIdOf(r);
        // The frame count starts at 1, so the first ShowFrame gives Frame entry 1, matching the
        // numbering that BuildMainFrameSwf gets in Frame().
        if (c == tag::ShowFrame) {
            ++frame;
            if (group == 0 || group == 11) add(batch_code::Frame, frame);
            continue;
        }
        if (group == 0 || group == 10) {
            if (c == tag::DefineButton || c == tag::DefineButton2 || c == tag::DefineSprite) {
                add(batch_code::Script, id);
            } else if (c == tag::DoAction) {
                add(batch_code::Script, 0);
            } else if (c == tag::DoInitAction) {
                // Only an init action that parses as DoActionRec gives an entry, keyed by the
                // sprite it initialises.
                if (const auto* d = r.As<DoActionRec>()) add(batch_code::InitScript, d->spriteId);
            }
        }
        if (group == 0 || group == 13) {
            if (IsAbcCode(c)) addClassesOf(&r);
        }
        if (group == 0 || group == 12) {
            if (c == tag::ExportAssets || c == tag::ImportAssets || c == tag::ImportAssets2) addOther(&r);
        }
        if (group == 0 || group == 4) {
            if (c == tag::SoundStreamBlock) add(batch_code::StreamSound, 0);
            // DefineSound is added here for group 4, and is left out of the group-0 kind test
            // below so the sound branch stays its only source.
            if (c == tag::DefineSound) add(c, id);
        }
        const int kind = ItemKindOfCode(c);
        // Group 0 takes every record whose item kind is from KindImage to KindSprite; any other
        // group uses InGroup's code list.
        if (group == 0 ? kind >= KindImage && kind <= KindSprite && c != tag::DefineSound : InGroup(group, c))
            add(c, id);
    }
    return out;
}

// Holds a reference to the document's parser, so the document must outlive the exporter. run_ is
// built from folder_, which works only because folder_ is declared before run_ in the class.
BatchExporter::BatchExporter(const MovieDocument& doc, std::filesystem::path folder, ExportCodes codes,
                             BatchOptions options)
    : parser_(*doc.parser), folder_(std::move(folder)), codes_(codes), options_(options), run_(folder_) {}

// lstat does not follow a link, so a link to a folder counts as "not a folder" and is refused.
// EEXIST from mkdir is accepted for a folder that appears between the two calls. Only the last
// path level is created.
bool BatchExporter::FolderReady(const std::filesystem::path& relative, std::string& error) {
    const std::filesystem::path full = folder_ / relative;
    struct stat st {};
    if (::lstat(full.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        error = "not a folder: " + full.string();
        return false;
    }
    if (::mkdir(full.c_str(), 0755) != 0 && errno != EEXIST) {
        error = "cannot create folder " + full.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// With flat set, scripts share run_. Otherwise the actions/ run is made once; if the folder cannot
// be made, nullptr is returned and the next call tries again.
OutputFolderRun* BatchExporter::ScriptRun(std::string& error) {
    if (options_.flat) return &run_;
    if (!scriptRun_) {
        if (!FolderReady("actions", error)) return nullptr;
        scriptRun_ = std::make_unique<OutputFolderRun>(folder_ / "actions");
    }
    return scriptRun_.get();
}

BatchItemOutcome BatchExporter::WriteFile(const std::string& kindFolder, const std::string& name,
                                          const std::vector<uint8_t>& bytes) {
    // The generic form (forward slashes) is the dedup key and the reported name, so it reads the
    // same on every platform.
    const std::filesystem::path relative =
        options_.flat ? std::filesystem::path(name) : std::filesystem::path(kindFolder) / name;
    const std::string key = relative.generic_string();
    // A path already written returns at once, without touching the disk; this is how a second
    // entry that maps to the same file is reported.
    if (written_.count(key)) return {Outcome::AlreadyWritten, key, {}};
    if ((folder_ / relative).native().size() >= PATH_MAX) return Failed(key, "path too long for the system");
    std::string error;
    if (!run_.Append(relative, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error))
        return Failed(key, error);
    // Recorded only after a successful append, so a failed file may be tried again by a later
    // entry.
    written_.insert(key);
    return {Outcome::Written, key, {}};
}

BatchItemOutcome BatchExporter::Export(const BatchEntry& e) {
    // With no movie loaded, every entry fails, named by its index.
    if (!parser_.loaded) return Failed("item " + std::to_string(e.index), "no movie is loaded");
    switch (e.tagCode) {
        case batch_code::Frame: return Frame(e.index);
        case batch_code::Script: return Scripts(e.index, false);
        case batch_code::InitScript: return Scripts(e.index, true);
        case batch_code::StreamSound:
            if (e.index == 0) return StreamSound();
            // A StreamSound code with a nonzero index breaks out and is handled below as a
            // character id.
            break;
        case batch_code::Other: return Other(e.index);
        case batch_code::Abc: return AbcClass(e.index);
        default: break;
    }
    return Character(e.tagCode, e.index);
}

// The code argument is ignored: the kind comes from the record that the id resolves to. Morphs,
// fonts, buttons and sprites are always wrapped as a standalone SWF, for example
// "morph/morph12.swf", and a record of no exportable kind gives Nothing.
BatchItemOutcome BatchExporter::Character(uint16_t, uint32_t id) {
    const Record* rec = parser_.catalog.Lookup(id);
    if (!rec) return Failed("id " + std::to_string(id), "no record defines this id");
    const int kind = ItemKindOfCode(rec->Code());
    std::vector<uint8_t> swf;
    auto asSwf = [&](const char* folder) -> Outcome {
        const std::string name = std::string(folder) + std::to_string(id) + ".swf";
        if (Status r = BuildRecordSwf(parser_, *rec, swf); !r)
            return Failed(std::string(folder) + "/" + name, r.message);
        return WriteFile(folder, name, swf);
    };
    switch (kind) {
        case KindImage: return Image(id, *rec);
        case KindShape: return Shape(id, *rec);
        case KindMorph: return asSwf("morph");
        case KindSound: return Sound(id, *rec);
        case KindVideo: return Video(id, *rec);
        case KindFont: return asSwf("font");
        case KindText: return Text(id, *rec);
        case KindButton: return asSwf("button");
        case KindSprite: return asSwf("sprite");
        default: return Nothing("id " + std::to_string(id));
    }
}

BatchItemOutcome BatchExporter::Image(uint32_t id, const Record& rec) {
    const std::string stem = "image" + std::to_string(id);
    std::vector<uint8_t> bytes;
    // Any image code other than 2 gives a SWF of the image, built from the id alone.
    if (codes_.image != 2) {
        if (Status r = BuildImageSwf(parser_, static_cast<uint16_t>(id), bytes); !r)
            return Failed("image/" + stem + ".swf", r.message);
        return WriteFile("image", stem + ".swf", bytes);
    }
    EncodedImage enc;
    if (Status r = EncodeImageRecord(rec, parser_.catalog.jpegTables, options_.losslessImageFormat, enc); !r)
        return Failed("image/" + stem, r.message);
    // Named by what the bytes are: JPEG data may hold a PNG or GIF.
    return WriteFile("image", stem + "." + ImageFileExtension(enc.type), enc.bytes);
}

BatchItemOutcome BatchExporter::Shape(uint32_t id, const Record& rec) {
    const std::string stem = "shape" + std::to_string(id);
    // SVG is used only with shape code 3, and DefineShape4 records still go out as SWF. Bitmap
    // fills reach the disk through the callback and WriteFile, so they are deduped and counted
    // like any other file. Each failed fill overwrites besideError, so only the last error is
    // kept.
    if (codes_.shape == 3 && rec.Code() != tag::DefineShape4) {
        std::string besideError;
        const ShapeSvgResult svg =
            BuildShapeSvg(parser_, rec, [&](const std::string& name, const std::vector<uint8_t>& b) {
                const Outcome o = WriteFile("shape", name, b);
                if (o.status == Outcome::Failed) besideError = o.error;
                return o.status != Outcome::Failed;
            });
        // A failed SVG build writes nothing. Once the SVG file is written, a failed fill and then
        // an incomplete conversion turn the outcome to Failed, in that order; an SVG that was
        // already written is returned without these checks.
        if (!svg.ok) return Failed("shape/" + stem + ".svg", svg.error);
        Outcome o = WriteFile("shape", stem + ".svg", Bytes(svg.svg));
        if (o.status == Outcome::Written && !besideError.empty())
            return Failed(o.name, "a bitmap fill: " + besideError);
        // What could be read is written, and the item still counts as failed.
        if (o.status == Outcome::Written && !svg.complete) return Failed(o.name, svg.error);
        return o;
    }
    std::vector<uint8_t> bytes;
    if (Status r = BuildRecordSwf(parser_, rec, bytes); !r) return Failed("shape/" + stem + ".swf", r.message);
    return WriteFile("shape", stem + ".swf", bytes);
}

BatchItemOutcome BatchExporter::Sound(uint32_t id, const Record& rec) {
    const std::string stem = "sound" + std::to_string(id);
    const SoundDef* sound = rec.As<SoundDef>();
    // A record that does not parse as SoundDef goes out as SWF even under sound code 4.
    if (codes_.sound == 4 && sound)
        return WriteFile("sound", stem + "." + SoundFileExtension(sound->format, true), EncodeEventSound(*sound));
    std::vector<uint8_t> bytes;
    if (Status r = BuildSoundSwf(parser_, tag::DefineSound, static_cast<uint16_t>(id), bytes); !r)
        return Failed("sound/" + stem + ".swf", r.message);
    return WriteFile("sound", stem + ".swf", bytes);
}

BatchItemOutcome BatchExporter::StreamSound() {
    std::vector<uint8_t> bytes;
    if (codes_.sound == 4) {
        // An unreadable or missing head gives -1; the name below then takes format 2, so the file
        // ends in ".mp3".
        const int format = MainStreamFormat(parser_.catalog);
        // Blocks without a head are taken for MP3, as the stream writer does.
        const std::string name =
            std::string("soundstream0.") + SoundFileExtension(format < 0 ? 2 : static_cast<uint8_t>(format), false);
        if (!EncodeStreamSound(parser_.catalog, 0, bytes))
            return Failed("sound/" + name, "the main timeline has no stream sound");
        return WriteFile("sound", name, bytes);
    }
    // The SWF form of the stream sound is always named sound0.swf.
    if (Status r = BuildSoundSwf(parser_, tag::SoundStreamBlock, 0, bytes); !r)
        return Failed("sound/sound0.swf", r.message);
    return WriteFile("sound", "sound0.swf", bytes);
}

BatchItemOutcome BatchExporter::Text(uint32_t id, const Record& rec) {
    const std::string stem = "text" + std::to_string(id);
    // Static text is encoded with the catalog as well as its record, while edit text needs only
    // its own record. A text record that parses as neither one fails under code 6.
    if (codes_.text == 6) {
        if (const auto* st = rec.As<StaticTextDef>())
            return WriteFile("text", stem + ".txt", EncodeStaticTextFile(parser_.catalog, *st));
        if (const auto* et = rec.As<EditTextDef>()) return WriteFile("text", stem + ".txt", EncodeEditTextFile(*et));
        return Failed("text/" + stem + ".txt", "the text record could not be read");
    }
    std::vector<uint8_t> bytes;
    if (Status r = BuildRecordSwf(parser_, rec, bytes); !r) return Failed("text/" + stem + ".swf", r.message);
    return WriteFile("text", stem + ".swf", bytes);
}

BatchItemOutcome BatchExporter::Video(uint32_t id, const Record& rec) {
    const std::string stem = "video" + std::to_string(id);
    std::vector<uint8_t> bytes;
    // Video code 5 gives an FLV built from the id; EncodeFlv returning false is reported as "not a
    // video stream".
    if (codes_.video == 5) {
        if (!EncodeFlv(parser_, id, bytes)) return Failed("video/" + stem + ".flv", "not a video stream");
        return WriteFile("video", stem + ".flv", bytes);
    }
    if (Status r = BuildRecordSwf(parser_, rec, bytes); !r) return Failed("video/" + stem + ".swf", r.message);
    return WriteFile("video", stem + ".swf", bytes);
}

// Picks the file stem. For example: id 0 without initAction gives MainMovie; a button id 4 gives
// button4; an init action, or a sprite id 7, gives sprite7. Script code 6 switches the extension
// to .txt.
BatchItemOutcome BatchExporter::Scripts(uint32_t id, bool initAction) {
    const Catalog& c = parser_.catalog;
    const uint8_t version = parser_.image.version;
    const char* ext = codes_.script == 6 ? ".txt" : ".as";
    std::string stem;
    const Record* owner = id == 0 ? nullptr : c.Lookup(id);
    if (id == 0 && !initAction) stem = "MainMovie";
    else if (owner && (owner->Code() == tag::DefineButton || owner->Code() == tag::DefineButton2))
        stem = "button" + std::to_string(id);
    else if (initAction || (owner && owner->Code() == tag::DefineSprite)) stem = "sprite" + std::to_string(id);
    else stem = "action" + std::to_string(id);
    const std::string name = stem + ext;
    const std::string shown = options_.flat ? name : "actions/" + name;

    std::string error;
    OutputFolderRun* run = ScriptRun(error);
    // The run is made before any class file is written, so a folder error fails the whole entry.
    if (!run) return Failed(shown, error);

    // ActionScript 2 classes named by "__Packages." exports get their class file.
    std::string packageError;
    bool classWritten = false;
    if (initAction) {
        for (const as2::PackageClass& cls : as2::PackageClasses(c)) {
            // The class name is recorded before the write, so a class that fails is not tried
            // again by a later entry. Only the first class error is kept, and classWritten is set
            // even when the write failed.
            if (cls.characterId != id || !packagesWritten_.insert(cls.className).second) continue;
            if (!as2::WritePackageClassFile(*run, c, cls, version, error) && packageError.empty())
                packageError = cls.className + ": " + error;
            classWritten = true;
        }
    }
    // A sprite that is only a class: its class file is its script.
    const auto item = std::find_if(c.scripts.begin(), c.scripts.end(), [&](const ScriptItem& s) {
        return initAction && s.ownerKind == KindSprite && s.ownerId == id;
    });
    // When the sprite's script item is itself a package class, the entry reports the class file's
    // path instead of a sprite file. It reports Written if this call wrote the file, and
    // AlreadyWritten if an earlier entry did.
    if (item != c.scripts.end() && as2::IsPackageClassItem(c, *item, version)) {
        const std::string className = as2::PackageClassName(c, id);
        std::filesystem::path relative;
        if (!DottedNamePath(className, ".as", relative, error)) return Failed(className, error);
        const std::string classShown =
            (std::filesystem::path(options_.flat ? "" : "actions") / relative).generic_string();
        if (!packageError.empty()) return Failed(classShown, packageError);
        return {classWritten ? Outcome::Written : Outcome::AlreadyWritten, classShown, {}};
    }
    Outcome scripts = SpriteOrOwnerScripts(*run, id, initAction, stem, name, shown);
    // A class error fails an otherwise successful script outcome; an outcome that has already
    // failed keeps its own error.
    if (!packageError.empty() && scripts.status != Outcome::Failed) return Failed(shown, packageError);
    return scripts;
}

BatchItemOutcome BatchExporter::SpriteOrOwnerScripts(OutputFolderRun& run, uint32_t id, bool initAction,
                                                     const std::string& stem, const std::string& name,
                                                     const std::string& shown) {
    const Catalog& c = parser_.catalog;
    const uint8_t version = parser_.image.version;
    std::string error;
    // The key is shown, which is relative to folder_ like the keys WriteFile uses. A Script entry
    // and an InitScript entry for sprite 7 both map to sprite7, and the second is reported as
    // AlreadyWritten.
    if (written_.count(shown)) return {Outcome::AlreadyWritten, shown, {}};
    // A sprite's file holds its own scripts and its init action, once each.
    as2::ScriptText text =
        id == 0 && !initAction ? as2::MovieScriptText(c, version) : as2::CharacterScriptText(c, id, version);
    // Every sprite stem also takes the sprite's init-action text, so one file holds both kinds of
    // script.
    if (stem.rfind("sprite", 0) == 0) text.Add(as2::InitActionScriptText(c, id, version));
    // An owner with no script text writes no file and counts as Nothing.
    if (text.text.empty()) return Nothing(shown);
    // The length check uses the run's folder, which is actions/ unless flat is set, because name
    // is relative to that run.
    if ((run.folder() / name).native().size() >= PATH_MAX) return Failed(shown, "path too long for the system");
    if (!run.Append(name, text.text, error)) return Failed(shown, error);
    written_.insert(shown);
    return {Outcome::Written, shown, {}};
}

BatchItemOutcome BatchExporter::AbcClass(uint32_t index) {
    const std::vector<const ScriptItem*> classes = AbcClasses(parser_.catalog);
    const std::string what = "class " + std::to_string(index);
    // The index uses the numbering of AbcClasses, the same as in GroupEntries. Any number at or
    // past the count fails.
    if (index >= classes.size()) return Failed(what, "no ActionScript 3 class with this number");
    std::string error;
    OutputFolderRun* run = ScriptRun(error);
    if (!run) return Failed(classes[index]->name, error);
    std::filesystem::path written;
    bool complete = true;
    // There is no written_ check here, so each entry writes the class again and reports Written;
    // the complete flag is not looked at.
    if (!as3::WriteClassFile(*run, *classes[index], written, complete, error))
        return Failed(classes[index]->name, error);
    // The path that WriteClassFile reports is relative to the run, so actions/ is added back
    // unless flat is set.
    return {Outcome::Written, (options_.flat ? written : "actions" / written).generic_string(), {}};
}

BatchItemOutcome BatchExporter::Frame(uint32_t number) {
    std::vector<uint8_t> bytes;
    const std::string name = "frame" + std::to_string(number) + ".swf";
    if (Status r = BuildMainFrameSwf(parser_, number, bytes); !r) return Failed("frame/" + name, r.message);
    return WriteFile("frame", name, bytes);
}

BatchItemOutcome BatchExporter::Other(uint32_t index) {
    std::vector<uint8_t> bytes;
    // The index is the item's place in catalog.others, as in GroupEntries; for example, index 3
    // gives "export assets3.swf" in other/.
    const std::string name = "export assets" + std::to_string(index) + ".swf";
    if (Status r = BuildOtherSwf(parser_, index, bytes); !r) return Failed("other/" + name, r.message);
    return WriteFile("other", name, bytes);
}

} // namespace tarnel
