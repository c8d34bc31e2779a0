/*
 * Reads one movie file into a MovieRow through an engine object. The file's size, time and SHA-256
 * come from the file system; the header, every item list, and the scripts with the calls found in
 * their text come from the engine. Item bytes are hashed by having the engine export each item
 * into a scratch folder, hashing what appeared there and emptying the folder for the next item.
 * MovieReader keeps one engine for many files and clears the previous movie and its errors before
 * each new one. MovieSession holds one open movie so a row can be filled or items exported from
 * it. Engine failures in Read become the row's error text rather than exceptions.
 */
#include "index/movie_reader.h"

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

#include "cli/cli_common.h"
#include "cli/engine_client.h"
#include "cli/item_lists.h"
#include "index/call_finder.h"
#include "index/sha256.h"

namespace tarnel::index {
namespace {

namespace fs = std::filesystem;
using namespace tarnel::com;
using cli::Int;
using cli::Str;

// A folder of our own under the temporary folder, removed with the object.
class ScratchFolder {
public:
    // With wanted false no folder is made, so Ok is false and every export is skipped; a failed
    // mkdtemp leaves the same state. mkdtemp fills in the six X in place, so pattern then names
    // the created folder.
    explicit ScratchFolder(bool wanted) {
        if (!wanted) return;
        const char* tmp = std::getenv("TMPDIR");
        // An unset or empty TMPDIR falls back to /tmp.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tarnel-scan-XXXXXX";
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    // remove_all with an error code does not throw, so destruction cannot throw even if the folder
    // is already gone.
    ~ScratchFolder() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    bool Ok() const { return !path_.empty(); }
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    // The hash of what an export wrote (every file, in name order), and an
    // empty folder again; "" when it wrote nothing.
    std::string TakeHash() {
        // Files are gathered recursively because an export may write several files or subfolders,
        // and they are sorted so the combined hash does not depend on directory order.
        std::vector<fs::path> files;
        std::error_code ec;
        for (const auto& e : fs::recursive_directory_iterator(path_, ec))
            if (e.is_regular_file()) files.push_back(e.path());
        std::sort(files.begin(), files.end());
        std::string hash;
        // One file gives its own SHA-256. Several files give the SHA-256 of their hex digests
        // joined in path order, so files a and b give SHA-256(hex(a) + hex(b)). A file that cannot
        // be read adds an empty string.
        if (files.size() == 1) {
            hash = Sha256OfFile(files[0].string()).value_or("");
        } else if (!files.empty()) {
            Sha256 sha;
            for (const fs::path& f : files) {
                const std::string h = Sha256OfFile(f.string()).value_or("");
                sha.Update(h.data(), h.size());
            }
            hash = sha.HexDigest();
        }
        // Only the folder's entries are removed; the folder itself stays for the next item's
        // export.
        for (const auto& e : fs::directory_iterator(path_, ec)) fs::remove_all(e.path(), ec);
        return hash;
    }

private:
    fs::path path_;
};

// Adds the rows of one list; `exported` writes an item's bytes to a path
// (null for kinds whose bytes are not hashed).
template <class Item>
void AddItems(cli::EngineClient& engine, const char* kind, HRESULT (IFlashMain::*count)(int32_t*),
              HRESULT (IFlashMain::*get)(int32_t, Item**), HRESULT (Item::*exported)(BSTR), const char* extension,
              ScratchFolder& scratch, MovieRow& row) {
    // Each item gets its id, record name and data size through the IFlashCharacter getters; only
    // fonts also get a name.
    for (const ComPtr<Item>& item : cli::Items(engine.Get(), count, get)) {
        Item* it = item.Get();
        ItemRow r;
        r.kind = kind;
        r.id = Int(it, &IFlashCharacter::get_CharacterID);
        r.record = Str(it, &IFlashCharacter::get_TagTypeName);
        r.size = Int(it, &IFlashCharacter::get_DataSize);
        if constexpr (std::is_same_v<Item, IFlashFont>) r.name = Str(it, &IFlashFont::get_FontName);
        // Every export writes to the same file name, "item" plus the extension, which works
        // because TakeHash empties the folder after each item. What the export returns is ignored,
        // and an export that writes nothing leaves sha256 empty.
        if (exported && scratch.Ok()) {
            Bstr target = Bstr::FromUtf8(scratch.File(std::string("item") + extension));
            (it->*exported)(target.Get());
            r.sha256 = scratch.TakeHash();
        }
        row.items.push_back(std::move(r));
    }
}

// The getters write into locals of the engine's own types, and these are then copied into the row.
// MovieReader::Read calls this twice, after ReadHeaderInfo and again after Open, and the second
// call overwrites the first.
void ReadHeader(cli::EngineClient& engine, MovieRow& row) {
    uint8_t version = 0, compression = 0;
    uint32_t fileLength = 0;
    int32_t width = 0, height = 0, frames = 0;
    float rate = 0;
    engine->get_SWFVersion(&version);
    engine->get_SWFDataSize(&fileLength);
    engine->get_MovieWidth(&width);
    engine->get_MovieHeight(&height);
    engine->get_FrameRate(&rate);
    engine->get_FrameCount(&frames);
    // Compression comes through the extension interface, and CompressionName turns its number into
    // the row's text.
    engine.Ext()->get_CompressionMethod(&compression);
    row.version = version;
    row.bodySize = fileLength;
    row.width = width;
    row.height = height;
    row.frameRate = rate;
    row.frameCount = frames;
    row.compression = cli::CompressionName(compression);
}

// The kinds are read in a fixed order, so the row's items are grouped by kind in that order. One
// scratch folder serves every export and is removed when this returns.
void ReadContents(cli::EngineClient& engine, MovieRow& row, bool assetHashes) {
    ScratchFolder scratch(assetHashes);
    AddItems<IFlashImage>(engine, "image", &IFlashMain::get_FlashImageCount, &IFlashMain::get_FlashImageItem,
                          &IFlashImage::ExportImage, ".bin", scratch, row);
    AddItems<IFlashShape>(engine, "shape", &IFlashMain::get_FlashShapeCount, &IFlashMain::get_FlashShapeItem, nullptr,
                          "", scratch, row);
    AddItems<IFlashMorph>(engine, "morph", &IFlashMain::get_FlashMorphCount, &IFlashMain::get_FlashMorphItem, nullptr,
                          "", scratch, row);
    AddItems<IFlashSound>(engine, "sound", &IFlashMain::get_FlashSoundCount, &IFlashMain::get_FlashSoundItem,
                          &IFlashSound::ExportSound, ".bin", scratch, row);
    AddItems<IFlashVideo>(engine, "video", &IFlashMain::get_FlashVideoCount, &IFlashMain::get_FlashVideoItem,
                          &IFlashVideo::ExportFLV, ".flv", scratch, row);
    AddItems<IFlashFont>(engine, "font", &IFlashMain::get_FlashFontCount, &IFlashMain::get_FlashFontItem,
                         &IFlashFont::ExportSWF, ".swf", scratch, row);
    AddItems<IFlashText>(engine, "text", &IFlashMain::get_FlashTextCount, &IFlashMain::get_FlashTextItem, nullptr, "",
                         scratch, row);
    AddItems<IFlashButton>(engine, "button", &IFlashMain::get_FlashButtonCount, &IFlashMain::get_FlashButtonItem,
                           nullptr, "", scratch, row);
    AddItems<IFlashSprite>(engine, "sprite", &IFlashMain::get_FlashSpriteCount, &IFlashMain::get_FlashSpriteItem,
                           nullptr, "", scratch, row);
    AddItems<IFlashOther>(engine, "other", &IFlashMain::get_FlashOtherCount, &IFlashMain::get_FlashOtherItem, nullptr,
                          "", scratch, row);

    const auto scripts = cli::Items(engine.Get(), &IFlashMain::get_FlashScriptCount, &IFlashMain::get_FlashScriptItem);
    for (size_t i = 0; i < scripts.size(); ++i) {
        IFlashScript* s = scripts[i].Get();
        ScriptRow r;
        // The index is the script's position in the engine's list, counted from 0, and each call
        // row refers to its script by this index.
        r.index = static_cast<int64_t>(i);
        r.name = Str(s, &IFlashScript::get_ScriptName);
        r.ownerType = Int(s, &IFlashScript::get_OwnerType);
        r.ownerId = Int(s, &IFlashScript::get_OwnerID);
        r.text = Str(s, &IFlashScript::get_ScriptText);
        // Calls are found in the text before the text is moved into the row.
        for (FoundCall& c : FindCalls(r.text))
            row.calls.push_back({r.index, std::move(c.function), std::move(c.argument), c.line});
        // Any script with owner type 13 sets asVersion to 3. A movie that has scripts but none of
        // that owner type gets 2, and with no scripts asVersion is left as it was.
        if (r.ownerType == 13) row.asVersion = 3;
        row.scripts.push_back(std::move(r));
    }
    if (row.asVersion == 0 && !row.scripts.empty()) row.asVersion = 2;
}

} // namespace

bool IsMovieFile(const std::string& path, IClassFactory* factory) {
    // A short-lived engine object is made for this single check; the other overload lets a caller
    // keep one engine for many files.
    cli::EngineClient engine(factory);
    return IsMovieFile(engine, path);
}

bool IsMovieFile(cli::EngineClient& engine, const std::string& path) {
    Bstr bpath = Bstr::FromUtf8(path);
    int32_t kind = 0;
    // A movie is reported only when the call succeeds and the kind is 1 or 2; any failure answers
    // false.
    return engine.Ext()->get_FileKind(bpath.Get(), &kind) == S_OK && (kind == 1 || kind == 2);
}

MovieSession::MovieSession(const std::string& path, IClassFactory* factory)
    : MovieSession(path, std::make_unique<cli::EngineClient>(factory)) {}

MovieSession::MovieSession(const std::string& path, std::unique_ptr<cli::EngineClient> engine)
    : engine_(std::move(engine)), path_(path) {
    // Progress display is turned off before the movie is opened.
    engine_->ShowProgress(false);
    engine_->Open(path);
}

MovieSession::~MovieSession() = default;

void MovieSession::Fill(MovieRow& row, bool assetHashes) {
    // MovieKind 2 is recorded as "projector", and any other value as "swf".
    row.source = engine_->MovieKind(path_) == 2 ? "projector" : "swf";
    ReadHeader(*engine_, row);
    ReadContents(*engine_, row, assetHashes);
}

namespace {

// The list numbers of IFlashMainExt::ExportItemSWF.
int ListNumber(const std::string& kind) {
    // Slot 0 is a blank so that each position equals its list number; for example "font" gives 6.
    // "frame" and "other" map to 11 and 12 outside the table, and any other name gives 0, which
    // Export refuses.
    static const char* kKinds[] = {"", "image", "shape", "morph", "sound", "video", "font", "text", "button", "sprite"};
    for (int i = 1; i < 10; ++i)
        if (kind == kKinds[i]) return i;
    return kind == "frame" ? 11 : kind == "other" ? 12 : 0;
}

} // namespace

bool MovieSession::Export(const std::string& kind, int index, const std::string& out, std::string* error) {
    const int list = ListNumber(kind);
    if (list == 0) {
        *error = "no list named \"" + kind + "\"";
        return false;
    }
    Bstr target = Bstr::FromUtf8(out);
    // hr starts at S_FALSE so an item the engine cannot get counts as unwritten. For example,
    // asking for image 99 of a movie with three images fails the get; if no error was raised, the
    // message is "nothing was written".
    HRESULT hr = S_FALSE;
    IFlashMain* main = engine_->Get();
    // Images, sounds and videos are exported through the item's own interface; every other kind
    // goes through ExportItemSWF with its list number.
    if (kind == "image" || kind == "sound" || kind == "video") {
        ComPtr<IFlashImage> image;
        ComPtr<IFlashSound> sound;
        ComPtr<IFlashVideo> video;
        if (kind == "image" && main->get_FlashImageItem(index, image.Put()) == S_OK)
            hr = image->ExportImage(target.Get());
        if (kind == "sound" && main->get_FlashSoundItem(index, sound.Put()) == S_OK)
            hr = sound->ExportSound(target.Get());
        if (kind == "video" && main->get_FlashVideoItem(index, video.Put()) == S_OK)
            hr = video->ExportFLV(target.Get());
    } else {
        hr = engine_->Ext()->ExportItemSWF(list, index, target.Get());
    }
    // Errors are taken even on success so none carry over to the next call. Success needs both
    // S_OK and no raised error, and only the first error is reported.
    const std::vector<uint32_t> errors = engine_->TakeErrors();
    if (hr == S_OK && errors.empty()) return true;
    *error = errors.empty() ? "nothing was written"
                            : "error " + std::to_string(errors.front()) + ": " + cli::ErrorMeaning(errors.front());
    return false;
}

bool MovieSession::ExportAll(const std::string& folder, std::string* error) {
    Bstr target = Bstr::FromUtf8(folder);
    // Success is judged only by the errors RunExport returns for the whole-movie export.
    const std::vector<uint32_t> errors = engine_->RunExport(engine_->Get()->ExportAllRes(target.Get()));
    if (errors.empty()) return true;
    *error = "error " + std::to_string(errors.front()) + ": " + cli::ErrorMeaning(errors.front());
    return false;
}

MovieRow ReadMovieRow(const std::string& path, IClassFactory* factory) {
    // A fresh reader, so an engine object is made and dropped for this one file.
    MovieReader reader(factory);
    return reader.Read(path);
}

MovieReader::MovieReader(IClassFactory* factory) : factory_(factory) {}
MovieReader::~MovieReader() = default;

void MovieReader::Start() {
    // A CommandError here is swallowed and engine_ stays null, so Read tries again and puts the
    // failure into that movie's row.
    try {
        if (!engine_) engine_ = std::make_unique<cli::EngineClient>(factory_);
    } catch (const cli::CommandError&) {
        // Tried again, and said, for each movie.
    }
}

MovieRow MovieReader::Read(const std::string& path) {
    MovieRow row;
    std::error_code ec;
    // The row keeps an absolute, normalised path (errors ignored), while stat, the hash and the
    // engine use the path as given.
    row.path = fs::absolute(path, ec).lexically_normal().string();
    struct stat st {};
    // A failed stat leaves size and time at the row's defaults. Only a failed hash ends the read
    // early, and it does so before any engine is made.
    if (::stat(path.c_str(), &st) == 0) {
        row.fileSize = st.st_size;
        row.mtime = st.st_mtime;
    }
    row.sha256 = Sha256OfFile(path).value_or("");
    if (row.sha256.empty()) {
        row.error = "the file cannot be read";
        return row;
    }
    try {
        if (!engine_) engine_ = std::make_unique<cli::EngineClient>(factory_);
        cli::EngineClient& engine = *engine_;
        engine.ShowProgress(false);
        if (used_) {
            // The last movie goes, with every event it raised: nothing of it
            // may reach this one's row.
            engine->CloseFile();
            engine.TakeErrors();
        }
        used_ = true;
        // The header alone first: a movie that then fails to open keeps what
        // it says. The same engine object opens it, without the header's error.
        row.source = engine.MovieKind(path) == 2 ? "projector" : "swf";
        Bstr bpath = Bstr::FromUtf8(path);
        if (engine->ReadHeaderInfo(bpath.Get()) == S_OK) ReadHeader(engine, row);
        else engine.TakeErrors();
        engine.Open(path);
        // When Open throws, the header fields read above stay in the row. After a successful open
        // the header is read again from the open movie.
        ReadHeader(engine, row);
        // Asset hashes are always taken here.
        ReadContents(engine, row, true);
    } catch (const cli::CommandError& e) {
        // "PATH: error N: meaning": the path is the row's own.
        std::string why = e.message;
        // For the path "a.swf" and the message "a.swf: error N: meaning", the row's error becomes
        // "error N: meaning"; a message without that prefix is kept whole.
        if (why.starts_with(path + ": ")) why.erase(0, path.size() + 2);
        row.error = why;
    } catch (const std::bad_alloc&) {
        // Any other exception leaves Read uncaught.
        row.error = "out of memory";
    }
    return row;
}

} // namespace tarnel::index
