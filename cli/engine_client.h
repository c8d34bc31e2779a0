#pragma once
// The command line's connection to the engine: a Tarnel.FlashMain created
// through the COM layer, with an event sink that collects progress and
// errors on this thread.
#include <string>
#include <vector>

#include "engine/com/flash_interfaces.h"
#include "engine/core/movie_header.h"
#include "platform/com_ptr.h"

namespace tarnel::cli {

// What an error code means, for "error N: meaning".
const char* ErrorMeaning(uint32_t code);

class EngineClient {
public:
    // Initialises this thread's apartment, creates the engine object and
    // connects the sink; throws CommandError when the engine cannot be had.
    EngineClient();
    ~EngineClient();
    EngineClient(const EngineClient&) = delete;
    EngineClient& operator=(const EngineClient&) = delete;

    com::IFlashMain* operator->() const { return main_.Get(); }
    com::IFlashMain* Get() const { return main_.Get(); }

    // Opens the movie as `kind` and parses it, pumping events until progress
    // 100. Throws CommandError ("PATH: error N: meaning", or why it is not
    // ready) when the parse failed.
    void OpenAndParse(const std::string& path, SourceKind kind);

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
    void OnError(uint32_t code);
    void PumpUntil(bool (EngineClient::*done)() const);
    bool ParseDone() const { return parseDone_; }
    bool MarkerSeen() const { return markerSeen_; }

    bool initialized_ = false;
    ComPtr<com::IFlashMain> main_;
    ComPtr<IConnectionPoint> point_;
    ComPtr<IDispatch> sink_;
    uint32_t cookie_ = 0;

    bool showProgress_ = false;
    bool parseDone_ = false;
    bool awaitingMarker_ = false;
    bool markerSeen_ = false;
    uint32_t markerCode_ = 0;
    int lastDrawn_ = -1;
    std::vector<uint32_t> errors_;
};

} // namespace tarnel::cli
