#pragma once
// FlashMain: the engine object a client creates. It opens one movie at a
// time, parses it on a worker thread, hands out the item lists, saves and
// converts, and reports progress and errors as _IFlashMainEvents.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/com/config_object.h"
#include "engine/com/event_messenger.h"
#include "engine/com/export_worker.h"
#include "engine/com/fla_export_worker.h"
#include "engine/com/flash_items.h"
#include "engine/core/movie_header.h"

namespace tarnel::com {

// Counts the save workers of one object so that closing waits for them.
struct SaveWorkers {
    std::mutex mutex;
    std::condition_variable idle;
    int running = 0;
    void Begin();
    void End();
    void WaitIdle();
};

class FlashMain final : public ComObject<IFlashMain, IConnectionPointContainer> {
public:
    FlashMain();

    // Hands out our extension interface beside the listed ones.
    HRESULT QueryInterface(const IID& iid, void** out) override;
    // IDispatch
    HRESULT GetIDsOfNames(const OLECHAR* const* names, uint32_t count, DISPID* ids) override;
    HRESULT Invoke(DISPID id, uint16_t flags, DISPPARAMS* params, VARIANT* result) override;
    // IConnectionPointContainer
    HRESULT FindConnectionPoint(const IID& iid, IConnectionPoint** out) override;

    // IFlashMain
    HRESULT get_Version(double* out) override;
    HRESULT get_Name(BSTR* out) override;
    HRESULT get_Company(BSTR* out) override;
    HRESULT get_Description(BSTR* out) override;
    HRESULT get_FileName(BSTR* out) override;
    HRESULT get_SWFDataAddr(int64_t* out) override;
    HRESULT get_SWFDataSize(uint32_t* out) override;
    HRESULT get_SWFVersion(uint8_t* out) override;
    HRESULT get_IsCompressed(VARIANT_BOOL* out) override;
    HRESULT get_FrameCount(int32_t* out) override;
    HRESULT get_FrameRateOrg(float* out) override;
    HRESULT get_FrameRate(float* out) override;
    HRESULT put_FrameRate(float value) override;
    HRESULT get_MovieWidth(int32_t* out) override;
    HRESULT put_MovieWidth(int32_t value) override;
    HRESULT get_MovieHeight(int32_t* out) override;
    HRESULT put_MovieHeight(int32_t value) override;
    HRESULT get_BackgroundColor(uint32_t* out) override;
    HRESULT put_BackgroundColor(uint32_t value) override;
    HRESULT get_IsFlashFile(BSTR path, VARIANT_BOOL* out) override;
    HRESULT get_IsModified(VARIANT_BOOL* out) override;
    HRESULT OpenFileFromSWF(BSTR path) override;
    HRESULT OpenFileFromEXE(BSTR path) override;
    HRESULT SaveFile() override;
    HRESULT SaveFileAsEXE(BSTR path, uint8_t compressLevel) override;
    HRESULT SaveFileAsSWF(BSTR path, uint8_t compressLevel) override;
    HRESULT CloseFile() override;
    HRESULT ParseSWF() override;
    HRESULT AddExport(uint32_t id, uint8_t kind) override;
    HRESULT ExportBatch(BSTR outputDir) override;
    HRESULT ExportGroup(BSTR outputDir, uint8_t group) override;
    HRESULT ExportAllRes(BSTR outputDir) override;
    HRESULT ExportFLA(BSTR outputDir, uint8_t level) override;
    HRESULT EXE2SWF(BSTR exePath, BSTR swfPath) override;
    HRESULT SWF2EXE(BSTR swfPath, BSTR exePath) override;
    HRESULT get_FlashImageCount(int32_t* out) override;
    HRESULT get_FlashImageItem(int32_t index, IFlashImage** out) override;
    HRESULT get_FlashShapeCount(int32_t* out) override;
    HRESULT get_FlashShapeItem(int32_t index, IFlashShape** out) override;
    HRESULT get_FlashMorphCount(int32_t* out) override;
    HRESULT get_FlashMorphItem(int32_t index, IFlashMorph** out) override;
    HRESULT get_FlashSoundCount(int32_t* out) override;
    HRESULT get_FlashSoundItem(int32_t index, IFlashSound** out) override;
    HRESULT get_FlashVideoCount(int32_t* out) override;
    HRESULT get_FlashVideoItem(int32_t index, IFlashVideo** out) override;
    HRESULT get_FlashFontCount(int32_t* out) override;
    HRESULT get_FlashFontItem(int32_t index, IFlashFont** out) override;
    HRESULT get_FlashTextCount(int32_t* out) override;
    HRESULT get_FlashTextItem(int32_t index, IFlashText** out) override;
    HRESULT get_FlashButtonCount(int32_t* out) override;
    HRESULT get_FlashButtonItem(int32_t index, IFlashButton** out) override;
    HRESULT get_FlashSpriteCount(int32_t* out) override;
    HRESULT get_FlashSpriteItem(int32_t index, IFlashSprite** out) override;
    HRESULT get_FlashFrameCount(int32_t* out) override;
    HRESULT get_FlashFrameItem(int32_t index, IFlashFrame** out) override;
    HRESULT get_FlashScriptCount(int32_t* out) override;
    HRESULT get_FlashScriptItem(int32_t index, IFlashScript** out) override;
    HRESULT get_FlashOtherCount(int32_t* out) override;
    HRESULT get_FlashOtherItem(int32_t index, IFlashOther** out) override;
    HRESULT get_Config(IConfig** out) override;
    HRESULT get_IsReady(VARIANT_BOOL* out) override;
    HRESULT ReadHeaderInfo(BSTR path) override;

private:
    friend class FlashMainExt;
    friend class FlashRenderExt;
    friend class FlashRebuild;
    friend class FlashScriptEdit;
    ~FlashMain() override;

    void Raise(uint32_t code) const { PostEvent(eventTarget_, kMsgErrorEvent, code); }
    // The open document, or null after raising error 1.
    MovieDocument* RequireDocument() const;
    // The header to answer from: the attached header-only read, else the
    // parsed movie; none (after raising error 1) without either.
    std::optional<MovieHeaderInfo> Header() const;
    // The parsed document a change applies to, or null after raising error 1.
    // Waits for running saves, which read the movie.
    MovieDocument* RequireParsed();
    // The script item object at an index, if one was handed out, forgets its
    // text (its actions were replaced).
    void ForgetScriptText(size_t index);
    HRESULT Open(BSTR path, SourceKind kind);
    HRESULT StartSave(const std::string& path, bool asProjector, bool clearsModified);
    void StopParse();
    // Starts the export worker once the busy flag is ours; raises `busyError`
    // instead when another export runs.
    HRESULT StartExport(ExportRequest request, uint32_t busyError);
    void StopExport();

    // The catalog lists as the client sees them: empty until the parse ended.
    const Catalog* ReadyCatalog() const;
    template <class List>
    HRESULT Count(const List Catalog::*list, int32_t* out);
    template <class Object, class Interface, class List>
    HRESULT Item(List Catalog::*list, std::vector<ComPtr<IDispatch>>& cache, int32_t index, Interface** out);

    const ComPtr<ConnectionPoint> events_;
    const EventTargetId eventTarget_;
    const ComPtr<ConfigObject> config_;

    DocumentRef doc_;
    std::optional<MovieHeaderInfo> attachedHeader_;
    float originalFrameRate_ = 0; // never set by the engine itself
    std::vector<uint32_t> exportIds_;
    std::vector<uint8_t> exportKinds_;

    std::thread parseThread_;
    std::atomic<bool> parseRunning_{false};
    std::atomic<bool> parseStop_{false};
    const std::shared_ptr<SaveWorkers> saves_ = std::make_shared<SaveWorkers>();

    std::thread exportThread_;
    std::shared_ptr<ExportReport> exportReport_ = std::make_shared<ExportReport>();
    std::atomic<uint8_t> losslessImageFormat_{0};
    std::atomic<bool> flatExport_{false};
    // The rebuild's chosen starting document and its last report.
    std::mutex rebuildMutex_;
    std::string rebuildTemplate_;
    std::shared_ptr<RebuildReport> rebuildReport_ = std::make_shared<RebuildReport>();
    // Body limit for movies opened from now on, in MB.
    static uint32_t InitialMaxBodyMB();
    std::atomic<uint32_t> maxBodyMB_{InitialMaxBodyMB()};

    // Item objects handed out, per list, so that one index gives one object.
    std::vector<ComPtr<IDispatch>> images_, shapes_, morphs_, sounds_, videos_, fonts_, texts_, buttons_, sprites_,
        frames_, scripts_, others_;
};

} // namespace tarnel::com
