#pragma once
// The command line's connection to the engine: a Tarnel.FlashMain created
// through the COM layer, with an event sink that collects progress and
// errors on this thread.
#include <string>
#include <vector>

#include "engine/com/flash_interfaces.h"
#include "platform/class_factory.h"
#include "platform/com_ptr.h"

namespace tarnel::cli {

// What an error code means, for "error N: meaning".
const char* ErrorMeaning(uint32_t code);

class EngineClient {
public:
    // Initialises this thread's apartment, creates the engine object and
    // connects the sink; throws CommandError when the engine cannot be had.
    // Without a factory the object comes by its ProgID (registered, or a
    // server beside the program); a host that is no program of ours (the
    // Python module) passes the class factory of the server it loaded.
    explicit EngineClient(IClassFactory* factory = nullptr);
    ~EngineClient();
    EngineClient(const EngineClient&) = delete;
    EngineClient& operator=(const EngineClient&) = delete;

    com::IFlashMain* operator->() const { return main_.Get(); }
    com::IFlashMain* Get() const { return main_.Get(); }
    // Our extension interface of the same object.
    com::IFlashMainExt* Ext() const { return ext_.Get(); }

    // 1 for a SWF file, 2 for a projector; throws CommandError saying why
    // anything else is no movie.
    int MovieKind(const std::string& path);
    // Checks, opens and parses the movie, pumping events until progress
    // 100. Throws CommandError ("PATH: error N: meaning", or why it is not
    // ready) when the parse failed.
    void Open(const std::string& path);

    // Runs an export the call starts (ExportBatch, ExportGroup, ...) and
    // pumps until its progress reaches 100, showing it on a terminal. Returns
    // the errors raised meanwhile (S_FALSE without any: nothing started).
    std::vector<uint32_t> RunExport(HRESULT started);

    // Runs until every event raised so far has arrived, and returns the
    // error codes that came since the last call.
    std::vector<uint32_t> TakeErrors();
    // Throws CommandError for the first error collected so far, if any.
    void ThrowIfErrors(const std::string& what);

    // Shows parse progress as a bar on stderr (when it is a terminal).
    void ShowProgress(bool show) { showProgress_ = show; }

private:
    friend class EventSink;
    void OnParseProgress(int percent);
    void OnExportProgress(int percent);
    void DrawBar(int percent);
    void OnError(uint32_t code);
    void PumpUntil(bool (EngineClient::*done)() const);
    // Throws CommandError for the first of these errors, if any.
    static void ThrowFor(const std::string& what, const std::vector<uint32_t>& errors);
    bool ParseDone() const { return parseDone_; }
    bool ExportDone() const { return exportDone_; }
    bool MarkerSeen() const { return markerSeen_; }

    bool initialized_ = false;
    ComPtr<com::IFlashMain> main_;
    ComPtr<com::IFlashMainExt> ext_;
    ComPtr<IConnectionPoint> point_;
    ComPtr<IDispatch> sink_;
    uint32_t cookie_ = 0;

    bool showProgress_ = false;
    bool parseDone_ = false;
    bool exportDone_ = false;
    bool awaitingMarker_ = false;
    bool markerSeen_ = false;
    uint32_t markerCode_ = 0;
    int lastDrawn_ = -1;
    std::vector<uint32_t> errors_;
};

// Replacements change the movie in this process only: saves it to saveTo
// (a projector when it ends in .exe) and says what it wrote.
void SaveTo(EngineClient& engine, const std::string& saveTo);

} // namespace tarnel::cli
