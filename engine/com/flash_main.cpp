/*
 * Opens one movie into a shared document, parses it on a worker thread and serves its catalog to
 * clients as cached item objects. Saves run on workers counted by SaveWorkers, and exports run on
 * a single export thread guarded by a process-wide busy flag. The expected order is Open, then
 * ParseSWF, then wait for IsReady before lists, edits, saves or exports see the catalog. CloseFile
 * stops the parse and export threads, waits for saves, and drops the caches and the document.
 * Late-bound callers reach every method through the name table at the end.
 */
#include "engine/com/flash_main.h"

#include <cstdlib>

#include <cctype>
#include <iterator>
#include <utility>

#include "engine/com/flash_main_ext.h"
#include "engine/com/flash_render_ext.h"
#include "engine/com/flash_rebuild.h"
#include "engine/com/flash_script_edit.h"
#include "engine/com/parse_worker.h"
#include "engine/com/posting_channel.h"
#include "engine/com/process_state.h"
#include "engine/core/movie_file.h"
#include "engine/core/movie_save.h"

namespace tarnel::com {
namespace {

constexpr const char* kName = "Tarnel Component";
constexpr const char* kCompany = "Vrenn";

// Zeroes the out value when one is given and returns S_FALSE, so a failing getter still leaves a
// defined value: 0 for numbers, null for a BSTR.
template <class T>
HRESULT Fail(T* out) {
    if (out) *out = T{};
    return S_FALSE;
}

// The new BSTR belongs to the caller; only a null out pointer fails.
HRESULT GiveText(BSTR* out, const std::string& s) {
    if (!out) return E_POINTER;
    *out = SysAllocStringUtf8(s);
    return S_OK;
}

// Lowercases only the tail of s, so ext must already be lowercase: "Movie.SWF" matches ".swf", but
// ".SWF" would match nothing. A string shorter than ext returns false before any index is taken.
bool EndsWithNoCase(const std::string& s, const char* ext) {
    const std::string e(ext);
    if (s.size() < e.size()) return false;
    for (size_t i = 0; i < e.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - e.size() + i])) != e[i]) return false;
    return true;
}

} // namespace

// Must run before the save worker starts, so WaitIdle cannot see zero between the start and the
// count.
void SaveWorkers::Begin() {
    std::lock_guard lock(mutex);
    ++running;
}

// The last save to end wakes every waiter at once.
void SaveWorkers::End() {
    std::lock_guard lock(mutex);
    if (--running == 0) idle.notify_all();
}

// Returns at once when nothing is running; the predicate also guards against spurious wakeups.
void SaveWorkers::WaitIdle() {
    std::unique_lock lock(mutex);
    idle.wait(lock, [this] { return running == 0; });
}

// eventTarget_ is built from events_, so it needs events_ initialized first. The process-wide
// target is overwritten by each new FlashMain, so the newest one wins.
FlashMain::FlashMain()
    : events_(MakeObject<ConnectionPoint>(kIidFlashMainEvents)),
      eventTarget_(AttachEventTarget(events_)),
      config_(MakeObject<ConfigObject>()) {
    TarnelLocks().Lock();
    Process().eventTarget.store(eventTarget_);
}

// CloseFile joins the parse and export threads and waits for saves before the event target is
// detached, so no worker posts to a detached target. The Unlock balances the constructor's Lock.
FlashMain::~FlashMain() {
    CloseFile();
    events_->DisconnectAll();
    DetachEventTarget(eventTarget_);
    TarnelLocks().Unlock();
}

// Each request for an extension interface makes a new wrapper around this object, so two queries
// return different pointers. Detach hands the single reference to the caller. A null out falls
// through to the base class.
HRESULT FlashMain::QueryInterface(const IID& iid, void** out) {
    if (out && iid == kIidFlashMainExt) {
        *out = static_cast<IFlashMainExt*>(MakeObject<FlashMainExt>(this).Detach());
        return S_OK;
    }
    if (out && iid == kIidFlashRenderExt) {
        *out = static_cast<IFlashRenderExt*>(MakeObject<FlashRenderExt>(this).Detach());
        return S_OK;
    }
    if (out && iid == kIidFlashRebuild) {
        *out = static_cast<IFlashRebuild*>(MakeObject<FlashRebuild>(this).Detach());
        return S_OK;
    }
    if (out && iid == kIidFlashScriptEdit) {
        *out = static_cast<IFlashScriptEdit*>(MakeObject<FlashScriptEdit>(this).Detach());
        return S_OK;
    }
    return ComObject::QueryInterface(iid, out);
}

// out is cleared first, so it is null on every error path; only the main events interface has a
// connection point.
HRESULT FlashMain::FindConnectionPoint(const IID& iid, IConnectionPoint** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!(iid == kIidFlashMainEvents)) return CONNECT_E_NOCONNECTION;
    return ComPtr<IConnectionPoint>(events_).CopyTo(out);
}

// ---- identity

HRESULT FlashMain::get_Version(double* out) {
    if (!out) return E_POINTER;
    *out = 1.0;
    return S_OK;
}
HRESULT FlashMain::get_Name(BSTR* out) { return GiveText(out, kName); }
HRESULT FlashMain::get_Company(BSTR* out) { return GiveText(out, kCompany); }
HRESULT FlashMain::get_Description(BSTR* out) { return GiveText(out, kName); }

// ---- document state

MovieDocument* FlashMain::RequireDocument() const {
    // Raises NoMovie and returns null when nothing is open; it does not care whether parsing has
    // finished.
    if (!doc_) Raise(error_code::NoMovie);
    return doc_.get();
}

// Besides a finished parse, it waits for running saves, so that an edit does not change the
// document while a save worker is writing it.
MovieDocument* FlashMain::RequireParsed() {
    if (!doc_ || !doc_->ready.load()) {
        Raise(error_code::NoMovie);
        return nullptr;
    }
    saves_->WaitIdle();
    return doc_.get();
}

std::optional<MovieHeaderInfo> FlashMain::Header() const {
    // A header read by ReadHeaderInfo wins even over an open movie; it is reset only by Open.
    if (attachedHeader_) return attachedHeader_;
    // The parser belongs to the worker until the parse has finished.
    if (doc_ && doc_->ready.load()) return GetHeader(*doc_->parser);
    Raise(error_code::NoMovie);
    return std::nullopt;
}

HRESULT FlashMain::get_FileName(BSTR* out) {
    if (!out) return E_POINTER;
    // Without a document it returns an empty string rather than null, along with S_FALSE.
    if (!RequireDocument()) {
        *out = SysAllocStringUtf8("");
        return S_FALSE;
    }
    return GiveText(out, doc_->path);
}

HRESULT FlashMain::get_SWFDataAddr(int64_t* out) {
    if (!out) return E_POINTER;
    if (!doc_ || !doc_->ready.load()) {
        Raise(error_code::NoMovie);
        return Fail(out);
    }
    *out = static_cast<int64_t>(reinterpret_cast<intptr_t>(doc_->parser->image.bytes.data()));
    return S_OK;
}

// Each getter returns E_POINTER for a null out and Fail when there is no header. BackgroundColor
// packs red into the low byte: R=0x11, G=0x22, B=0x33 gives 0x332211. Width and height are max
// minus min, in the header's own units.
#define TARNEL_HEADER_GETTER(Name, T, expr) \
    HRESULT FlashMain::get_##Name(T* out) { \
        if (!out) return E_POINTER;         \
        auto h = Header();                  \
        if (!h) return Fail(out);           \
        *out = static_cast<T>(expr);        \
        return S_OK;                        \
    }
TARNEL_HEADER_GETTER(SWFDataSize, uint32_t, h->fileLength)
TARNEL_HEADER_GETTER(SWFVersion, uint8_t, h->version)
TARNEL_HEADER_GETTER(IsCompressed, VARIANT_BOOL, ToVariantBool(h->isCompressed))
TARNEL_HEADER_GETTER(FrameCount, int32_t, h->frameCount)
TARNEL_HEADER_GETTER(FrameRate, float, h->frameRate)
TARNEL_HEADER_GETTER(MovieWidth, int32_t, h->xmax - h->xmin)
TARNEL_HEADER_GETTER(MovieHeight, int32_t, h->ymax - h->ymin)
TARNEL_HEADER_GETTER(BackgroundColor, uint32_t,
                     uint32_t(h->backgroundR) | uint32_t(h->backgroundG) << 8 | uint32_t(h->backgroundB) << 16)
#undef TARNEL_HEADER_GETTER

HRESULT FlashMain::get_FrameRateOrg(float* out) {
    if (!out) return E_POINTER;
    // A value of zero or below counts as unset and falls back to the current frame rate.
    if (originalFrameRate_ > 0) {
        *out = originalFrameRate_;
        return S_OK;
    }
    return get_FrameRate(out);
}

HRESULT FlashMain::put_FrameRate(float value) {
    // RequireParsed has already raised when this returns null; the setter then only reports
    // S_FALSE.
    MovieDocument* doc = RequireParsed();
    if (!doc) return S_FALSE;
    SetMovieFrameRate(*doc, value);
    return S_OK;
}

HRESULT FlashMain::put_MovieWidth(int32_t value) {
    MovieDocument* doc = RequireParsed();
    if (!doc) return S_FALSE;
    SetMovieWidth(*doc, value);
    return S_OK;
}

HRESULT FlashMain::put_MovieHeight(int32_t value) {
    MovieDocument* doc = RequireParsed();
    if (!doc) return S_FALSE;
    SetMovieHeight(*doc, value);
    return S_OK;
}

HRESULT FlashMain::put_BackgroundColor(uint32_t value) {
    MovieDocument* doc = RequireParsed();
    if (!doc) return S_FALSE;
    SetMovieBackground(*doc, value);
    return S_OK;
}

HRESULT FlashMain::get_IsFlashFile(BSTR path, VARIANT_BOOL* out) {
    if (!out) return E_POINTER;
    // Kinds 1 and 2 are the ones treated as movies; the HRESULT repeats the answer, S_FALSE
    // meaning no.
    const int kind = CheckFileKind(Utf8FromBstr(path));
    *out = ToVariantBool(kind == 1 || kind == 2);
    return *out ? S_OK : S_FALSE;
}

HRESULT FlashMain::get_IsModified(VARIANT_BOOL* out) {
    if (!out) return E_POINTER;
    if (!RequireDocument()) return Fail(out);
    *out = ToVariantBool(doc_->modified.load());
    return S_OK;
}

HRESULT FlashMain::get_IsReady(VARIANT_BOOL* out) {
    if (!out) return E_POINTER;
    if (!RequireDocument()) return Fail(out);
    *out = ToVariantBool(doc_->ready.load());
    return S_OK;
}

HRESULT FlashMain::ReadHeaderInfo(BSTR bpath) {
    // Reads only the header, without opening a document. Any other kind returns S_OK and keeps the
    // previously attached header. On success, Header prefers this one until the next Open.
    const std::string path = Utf8FromBstr(bpath);
    const int kind = CheckFileKind(path);
    if (kind != 1 && kind != 2) return S_OK; // no movie: nothing changes
    MovieHeaderInfo info;
    if (!tarnel::ReadHeaderInfo(path, static_cast<SourceKind>(kind), info)) {
        Raise(error_code::NoHeader);
        return S_FALSE;
    }
    attachedHeader_ = info;
    return S_OK;
}

// ---- open, parse, close

HRESULT FlashMain::Open(BSTR path, SourceKind kind) {
    // Closing first stops workers that still use the old document before it is replaced.
    CloseFile();
    attachedHeader_.reset();
    doc_ = CreateDocument(Utf8FromBstr(path), kind);
    if (!doc_) {
        Raise(error_code::NoMovie);
        return S_FALSE;
    }
    // Converts megabytes to bytes in 64 bits, so large limits cannot overflow: 64 becomes
    // 67108864.
    doc_->maxBodyBytes = uint64_t{maxBodyMB_.load()} << 20;
    return S_OK;
}

uint32_t FlashMain::InitialMaxBodyMB() {
    // A host may raise or lower the default for every engine object it makes.
    if (const char* text = std::getenv("TARNEL_MAX_BODY_MB")) {
        char* end = nullptr;
        const unsigned long mb = std::strtoul(text, &end, 10);
        if (end != text && *end == 0 && mb > 0 && mb <= 0xFFFFFFFFul) return static_cast<uint32_t>(mb);
    }
    return static_cast<uint32_t>(kDefaultMaxBodyBytes >> 20);
}

HRESULT FlashMain::OpenFileFromSWF(BSTR path) { return Open(path, SourceKind::Swf); }
HRESULT FlashMain::OpenFileFromEXE(BSTR path) { return Open(path, SourceKind::Projector); }

HRESULT FlashMain::ParseSWF() {
    if (!RequireDocument()) return S_FALSE;
    // A second call while a parse runs starts nothing new and returns S_FALSE.
    if (parseRunning_.load()) return S_FALSE; // the running parse reports for both
    // A finished thread must be joined before the assignment below, because assigning to a
    // joinable std::thread terminates the process.
    if (parseThread_.joinable()) parseThread_.join();
    parseStop_.store(false);
    parseRunning_.store(true);
    // The worker gets pointers to these two flags, so they must outlive it; StopParse and the
    // destructor's CloseFile join it before that.
    ParseRequest request{doc_, eventTarget_, &parseStop_, &parseRunning_};
    parseThread_ = std::thread(RunParseWorker, std::move(request));
    return S_OK;
}

void FlashMain::StopParse() {
    // Setting stop before the join lets a running worker end early. The flags are reset
    // afterwards, even when no thread existed.
    if (parseThread_.joinable()) {
        parseStop_.store(true);
        parseThread_.join();
    }
    parseStop_.store(false);
    parseRunning_.store(false);
}

HRESULT FlashMain::CloseFile() {
    StopParse();
    StopExport();
    saves_->WaitIdle();
    // The caches are cleared so that the next Open never hands out objects from the old catalog.
    for (auto* cache : {&images_, &shapes_, &morphs_, &sounds_, &videos_, &fonts_, &texts_, &buttons_, &sprites_,
                        &frames_, &scripts_, &others_})
        cache->clear();
    // Items a client still holds keep their own reference to the document.
    doc_.reset();
    return S_OK;
}

// ---- saving and converting

HRESULT FlashMain::StartSave(const std::string& path, bool asProjector, bool clearsModified) {
    if (!RequireDocument()) return S_FALSE;
    // A document whose parse has not finished is refused without raising an error.
    if (!doc_->ready.load()) return S_FALSE; // nothing loaded to write
    // Local copies let the completion callback keep the document and the counter alive even if
    // CloseFile resets doc_ first.
    DocumentRef doc = doc_;
    std::shared_ptr<SaveWorkers> saves = saves_;
    auto channel = std::make_shared<PostingChannel>(eventTarget_, nullptr);
    // Counted before the worker starts, so CloseFile and RequireParsed wait for it.
    saves->Begin();
    // The worker's last call: the captures keep document and channel alive
    // until it has ended.
    StartSaveWorker(*doc, path, asProjector, channel.get(), [doc, saves, channel, clearsModified](const Status& st) {
        // Only SaveFile passes clearsModified; a successful Save As leaves the document marked
        // modified.
        if (st && clearsModified) doc->modified.store(false);
        saves->End();
    });
    return S_OK;
}

HRESULT FlashMain::SaveFile() {
    if (!RequireDocument()) return S_FALSE;
    const std::string path = doc_->path;
    // The format follows the extension of the document's own path; any other extension returns
    // S_FALSE without raising an error.
    if (EndsWithNoCase(path, ".swf")) return StartSave(path, false, true);
    if (EndsWithNoCase(path, ".exe")) return StartSave(path, true, true);
    return S_FALSE;
}

// The byte argument is ignored by both.
HRESULT FlashMain::SaveFileAsSWF(BSTR path, uint8_t) { return StartSave(Utf8FromBstr(path), false, false); }
HRESULT FlashMain::SaveFileAsEXE(BSTR path, uint8_t) { return StartSave(Utf8FromBstr(path), true, false); }

HRESULT FlashMain::EXE2SWF(BSTR exePath, BSTR swfPath) {
    // Converts files on disk without touching the open document.
    if (ProjectorToSwf(Utf8FromBstr(exePath), Utf8FromBstr(swfPath))) return S_OK;
    Raise(error_code::SaveFailed);
    return S_FALSE;
}

HRESULT FlashMain::SWF2EXE(BSTR swfPath, BSTR exePath) {
    if (SwfToProjector(Utf8FromBstr(swfPath), Utf8FromBstr(exePath))) return S_OK;
    Raise(error_code::SaveFailed);
    return S_FALSE;
}

HRESULT FlashMain::AddExport(uint32_t id, uint8_t kind) {
    // The two lists are consumed together by ExportBatch; nothing here checks the ids or kinds.
    exportIds_.push_back(id);
    exportKinds_.push_back(kind);
    return S_OK;
}

// ---- exports

void FlashMain::StopExport() {
    // The stop request is process-wide. After the join, both flags are cleared so the next export
    // can claim the busy flag.
    if (!exportThread_.joinable()) return;
    ProcessState& process = Process();
    process.stopRequested.store(true);
    exportThread_.join();
    process.exportBusy.store(false);
    process.stopRequested.store(false);
}

HRESULT FlashMain::StartExport(ExportRequest request, uint32_t busyError) {
    bool idle = false;
    // Atomically claims the busy flag from false to true; if an export in any FlashMain of the
    // process holds it, busyError is raised. doc_ is dereferenced below, so callers check
    // RequireDocument first.
    if (!Process().exportBusy.compare_exchange_strong(idle, true)) {
        Raise(busyError);
        return S_FALSE;
    }
    // A worker that has ended may still be saying its last word.
    if (exportThread_.joinable()) exportThread_.join();
    // The catalog belongs to the parse worker until the parse has finished.
    request.doc = doc_->ready.load() ? doc_ : nullptr;
    request.target = eventTarget_;
    // kinds and codes are parallel arrays matched by index, so a new kind must be added to both at
    // the same position.
    const IConfig::Kind kinds[] = {IConfig::Image,  IConfig::Shape,  IConfig::Morph, IConfig::Sound,
                                   IConfig::Video,  IConfig::Font,   IConfig::Text,  IConfig::Button,
                                   IConfig::Sprite, IConfig::Script, IConfig::Frame};
    int32_t* codes[] = {&request.codes.image,  &request.codes.shape,  &request.codes.morph, &request.codes.sound,
                        &request.codes.video,  &request.codes.font,   &request.codes.text,  &request.codes.button,
                        &request.codes.sprite, &request.codes.script, &request.codes.frame};
    for (size_t k = 0; k < std::size(kinds); ++k) *codes[k] = config_->CurrentCode(kinds[k]);
    request.options.losslessImageFormat = losslessImageFormat_.load();
    request.options.flat = flatExport_.load();
    // Each export gets a fresh report, which the worker fills in.
    exportReport_ = std::make_shared<ExportReport>();
    request.report = exportReport_;
    exportThread_ = std::thread(RunExportWorker, std::move(request));
    return S_OK;
}

HRESULT FlashMain::ExportBatch(BSTR outputDir) {
    if (!RequireDocument()) return S_FALSE;
    // Both lists must be non-empty and the same length: three ids with two kinds raises
    // ExportListsDiffer and keeps both lists.
    if (exportIds_.empty() || exportKinds_.empty()) {
        Raise(error_code::EmptyExportList);
        return S_FALSE;
    }
    if (exportIds_.size() != exportKinds_.size()) {
        Raise(error_code::ExportListsDiffer);
        return S_FALSE;
    }
    ExportRequest request;
    request.outputDir = Utf8FromBstr(outputDir);
    // The lists go to the worker, or are dropped when one already runs.
    request.ids = std::exchange(exportIds_, {});
    request.kinds = std::exchange(exportKinds_, {});
    return StartExport(std::move(request), error_code::BatchWhileExporting);
}

HRESULT FlashMain::ExportGroup(BSTR outputDir, uint8_t group) {
    if (!RequireDocument()) return S_FALSE;
    ExportRequest request;
    request.outputDir = Utf8FromBstr(outputDir);
    request.group = true;
    request.groupCode = group;
    return StartExport(std::move(request), error_code::ExportWhileExporting);
}

// Group 0 is used for exporting all resources.
HRESULT FlashMain::ExportAllRes(BSTR outputDir) { return ExportGroup(outputDir, 0); }

HRESULT FlashMain::ExportFLA(BSTR outputDir, uint8_t level) {
    if (!RequireDocument()) return S_FALSE;
    bool idle = false;
    // Shares the busy flag and the export thread with StartExport, so the two kinds of export
    // never overlap.
    if (!Process().exportBusy.compare_exchange_strong(idle, true)) {
        Raise(error_code::ExportWhileExporting);
        return S_FALSE;
    }
    if (exportThread_.joinable()) exportThread_.join();
    FlaExportRequest request;
    request.doc = doc_->ready.load() ? doc_ : nullptr;
    request.target = eventTarget_;
    request.outputDir = Utf8FromBstr(outputDir);
    request.level = level;
    {
        // The template is copied under rebuildMutex_, as other code can change it at the same
        // time.
        std::lock_guard lock(rebuildMutex_);
        request.templateDoc = rebuildTemplate_;
    }
    rebuildReport_ = std::make_shared<RebuildReport>();
    request.report = rebuildReport_;
    exportThread_ = std::thread(FlaExportWorker, std::move(request));
    return S_OK;
}

// ---- lists and items

const Catalog* FlashMain::ReadyCatalog() const { return doc_ && doc_->ready.load() ? &doc_->parser->catalog : nullptr; }

template <class List>
HRESULT FlashMain::Count(const List Catalog::*list, int32_t* out) {
    if (!out) return E_POINTER;
    *out = 0;
    if (!RequireDocument()) return S_FALSE;
    if (const Catalog* c = ReadyCatalog()) *out = static_cast<int32_t>((c->*list).size());
    return S_OK;
}

template <class Object, class Interface, class List>
HRESULT FlashMain::Item(List Catalog::*list, std::vector<ComPtr<IDispatch>>& cache, int32_t index, Interface** out) {
    // For a list of 3, index 3 or -1 raises IndexOutOfRange, and so does any index before the
    // parse has finished.
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!RequireDocument()) return S_FALSE;
    const Catalog* ready = ReadyCatalog();
    if (!ready || index < 0 || static_cast<size_t>(index) >= (ready->*list).size()) {
        Raise(error_code::IndexOutOfRange);
        return S_FALSE;
    }
    auto& items = doc_->parser->catalog.*list;
    // The cache grows lazily to the list size, and each slot is filled once, so repeated calls
    // with one index return the same object. It holds doc_ and a pointer into the catalog vector;
    // the AddRef gives the caller its own reference.
    if (cache.size() < items.size()) cache.resize(items.size());
    ComPtr<IDispatch>& slot = cache[static_cast<size_t>(index)];
    if (!slot) {
        auto* item = &items[static_cast<size_t>(index)];
        if constexpr (std::is_same_v<Object, SpriteObject>) slot = MakeObject<Object>(doc_, item, eventTarget_);
        else slot = MakeObject<Object>(doc_, item);
    }
    *out = static_cast<Interface*>(static_cast<Object*>(slot.Get()));
    (*out)->AddRef();
    return S_OK;
}

// Ties each count and item getter to a catalog member and to the cache named after it with an
// underscore.
#define TARNEL_LIST(Kind, list, Object, Interface)                                                 \
    HRESULT FlashMain::get_Flash##Kind##Count(int32_t* out) { return Count(&Catalog::list, out); } \
    HRESULT FlashMain::get_Flash##Kind##Item(int32_t index, Interface** out) {                     \
        return Item<Object>(&Catalog::list, list##_, index, out);                                  \
    }
TARNEL_LIST(Image, images, ImageObject, IFlashImage)
TARNEL_LIST(Shape, shapes, ShapeObject, IFlashShape)
TARNEL_LIST(Morph, morphs, MorphObject, IFlashMorph)
TARNEL_LIST(Sound, sounds, SoundObject, IFlashSound)
TARNEL_LIST(Video, videos, VideoObject, IFlashVideo)
TARNEL_LIST(Font, fonts, FontObject, IFlashFont)
TARNEL_LIST(Text, texts, TextObject, IFlashText)
TARNEL_LIST(Button, buttons, ButtonObject, IFlashButton)
TARNEL_LIST(Sprite, sprites, SpriteObject, IFlashSprite)
TARNEL_LIST(Frame, frames, FrameObject, IFlashFrame)
TARNEL_LIST(Script, scripts, ScriptObject, IFlashScript)
TARNEL_LIST(Other, others, OtherObject, IFlashOther)
#undef TARNEL_LIST

void FlashMain::ForgetScriptText(size_t index) {
    if (index < scripts_.size() && scripts_[index]) static_cast<ScriptObject*>(scripts_[index].Get())->ForgetText();
}

HRESULT FlashMain::get_Config(IConfig** out) {
    if (!out) return E_POINTER;
    // Every call returns the same config object, with a reference added for the caller.
    return ComPtr<IConfig>(config_).CopyTo(out);
}

// ---- dispatch

namespace {

using M = IFlashMain;
// Maps names to dispatch ids for late-bound callers. A property with both a getter and a setter
// appears twice under the same name and id, once as Get and once as Put.
const Member kMembers[] = {
    Get<&M::get_Version>("Version", main_id::Version),
    Get<&M::get_Name>("Name", main_id::Name),
    Get<&M::get_Company>("Company", main_id::Company),
    Get<&M::get_Description>("Description", main_id::Description),
    Get<&M::get_FileName>("FileName", main_id::FileName),
    Get<&M::get_SWFDataAddr>("SWFDataAddr", main_id::SWFDataAddr),
    Get<&M::get_SWFDataSize>("SWFDataSize", main_id::SWFDataSize),
    Get<&M::get_SWFVersion>("SWFVersion", main_id::SWFVersion),
    Get<&M::get_IsCompressed>("IsCompressed", main_id::IsCompressed),
    Get<&M::get_FrameCount>("FrameCount", main_id::FrameCount),
    Get<&M::get_FrameRateOrg>("FrameRateOrg", main_id::FrameRateOrg),
    Get<&M::get_FrameRate>("FrameRate", main_id::FrameRate),
    Put<&M::put_FrameRate>("FrameRate", main_id::FrameRate),
    Get<&M::get_MovieWidth>("MovieWidth", main_id::MovieWidth),
    Put<&M::put_MovieWidth>("MovieWidth", main_id::MovieWidth),
    Get<&M::get_MovieHeight>("MovieHeight", main_id::MovieHeight),
    Put<&M::put_MovieHeight>("MovieHeight", main_id::MovieHeight),
    Get<&M::get_BackgroundColor>("BackgroundColor", main_id::BackgroundColor),
    Put<&M::put_BackgroundColor>("BackgroundColor", main_id::BackgroundColor),
    Get<&M::get_IsFlashFile>("IsFlashFile", main_id::IsFlashFile),
    Get<&M::get_IsModified>("IsModified", main_id::IsModified),
    Call<&M::OpenFileFromSWF>("OpenFileFromSWF", main_id::OpenFileFromSWF),
    Call<&M::OpenFileFromEXE>("OpenFileFromEXE", main_id::OpenFileFromEXE),
    Call<&M::SaveFile>("SaveFile", main_id::SaveFile),
    Call<&M::SaveFileAsEXE>("SaveFileAsEXE", main_id::SaveFileAsEXE),
    Call<&M::SaveFileAsSWF>("SaveFileAsSWF", main_id::SaveFileAsSWF),
    Call<&M::CloseFile>("CloseFile", main_id::CloseFile),
    Call<&M::ParseSWF>("ParseSWF", main_id::ParseSWF),
    Call<&M::AddExport>("AddExport", main_id::AddExport),
    Call<&M::ExportBatch>("ExportBatch", main_id::ExportBatch),
    Call<&M::ExportGroup>("ExportGroup", main_id::ExportGroup),
    Call<&M::ExportAllRes>("ExportAllRes", main_id::ExportAllRes),
    Call<&M::ExportFLA>("ExportFLA", main_id::ExportFLA),
    Call<&M::EXE2SWF>("EXE2SWF", main_id::EXE2SWF),
    Call<&M::SWF2EXE>("SWF2EXE", main_id::SWF2EXE),
    Get<&M::get_FlashImageCount>("FlashImageCount", main_id::FlashImageCount),
    Get<&M::get_FlashImageItem>("FlashImageItem", main_id::FlashImageItem),
    Get<&M::get_FlashShapeCount>("FlashShapeCount", main_id::FlashShapeCount),
    Get<&M::get_FlashShapeItem>("FlashShapeItem", main_id::FlashShapeItem),
    Get<&M::get_FlashMorphCount>("FlashMorphCount", main_id::FlashMorphCount),
    Get<&M::get_FlashMorphItem>("FlashMorphItem", main_id::FlashMorphItem),
    Get<&M::get_FlashSoundCount>("FlashSoundCount", main_id::FlashSoundCount),
    Get<&M::get_FlashSoundItem>("FlashSoundItem", main_id::FlashSoundItem),
    Get<&M::get_FlashVideoCount>("FlashVideoCount", main_id::FlashVideoCount),
    Get<&M::get_FlashVideoItem>("FlashVideoItem", main_id::FlashVideoItem),
    Get<&M::get_FlashFontCount>("FlashFontCount", main_id::FlashFontCount),
    Get<&M::get_FlashFontItem>("FlashFontItem", main_id::FlashFontItem),
    Get<&M::get_FlashTextCount>("FlashTextCount", main_id::FlashTextCount),
    Get<&M::get_FlashTextItem>("FlashTextItem", main_id::FlashTextItem),
    Get<&M::get_FlashButtonCount>("FlashButtonCount", main_id::FlashButtonCount),
    Get<&M::get_FlashButtonItem>("FlashButtonItem", main_id::FlashButtonItem),
    Get<&M::get_FlashSpriteCount>("FlashSpriteCount", main_id::FlashSpriteCount),
    Get<&M::get_FlashSpriteItem>("FlashSpriteItem", main_id::FlashSpriteItem),
    Get<&M::get_FlashFrameCount>("FlashFrameCount", main_id::FlashFrameCount),
    Get<&M::get_FlashFrameItem>("FlashFrameItem", main_id::FlashFrameItem),
    Get<&M::get_FlashScriptCount>("FlashScriptCount", main_id::FlashScriptCount),
    Get<&M::get_FlashScriptItem>("FlashScriptItem", main_id::FlashScriptItem),
    Get<&M::get_FlashOtherCount>("FlashOtherCount", main_id::FlashOtherCount),
    Get<&M::get_FlashOtherItem>("FlashOtherItem", main_id::FlashOtherItem),
    Get<&M::get_Config>("Config", main_id::Config),
    Get<&M::get_IsReady>("IsReady", main_id::IsReady),
    Call<&M::ReadHeaderInfo>("ReadHeaderInfo", main_id::ReadHeaderInfo),
};

} // namespace

HRESULT FlashMain::GetIDsOfNames(const OLECHAR* const* names, uint32_t count, DISPID* ids) {
    return TableIdsOfNames(kMembers, names, count, ids);
}

HRESULT FlashMain::Invoke(DISPID id, uint16_t flags, DISPPARAMS* params, VARIANT* result) {
    // The cast through IFlashMain picks one IDispatch base for the table to call through.
    return TableInvoke(kMembers, static_cast<IDispatch*>(static_cast<IFlashMain*>(this)), id, flags, params, result);
}

} // namespace tarnel::com
