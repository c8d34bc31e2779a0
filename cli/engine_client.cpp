/*
 * Wraps the engine's main COM object for the commands: the constructor creates it and connects an
 * EventSink to its event point, and the destructor undoes this in reverse order. The engine
 * reports errors, parse progress and export progress as events, which EventSink forwards into
 * EngineClient. Open, RunExport and TakeErrors pump this thread's apartment until a flag set by
 * those events shows the work has finished. Error codes collect in errors_ until Open or
 * TakeErrors hands them out, and ThrowFor turns the first one into a CommandError worded by
 * ErrorMeaning.
 */
#include "cli/engine_client.h"

#include <chrono>
#include <cstdio>
#include <unistd.h>
#include <utility>

#include "cli/cli_common.h"
#include "platform/apartment.h"
#include "platform/object_creation.h"

namespace tarnel::cli {

// Codes 18 and 19 share one meaning; any code not listed reads as "unknown error".
const char* ErrorMeaning(uint32_t code) {
    switch (code) {
        case 1: return "no movie is open";
        case 2: return "the movie file does not exist";
        case 4: return "no movie to export";
        case 13: return "the folder does not exist";
        case 14: return "no item at that index";
        case 15: return "the export list is empty";
        case 16: return "the export lists differ in length";
        case 17: return "bad movie file";
        case 18:
        case 19: return "an export is already running";
        case 20: return "unsupported image file type";
        case 21: return "could not read the movie header";
        case 22: return "could not prepare the library";
        case 23: return "some items could not be exported";
        case 30: return "could not write the file";
        case 31: return "the movie is larger than the load limit (--max-body)";
        default: return "unknown error";
    }
}

// Receives _IFlashMainEvents on the client's thread (the layer queues the
// messenger's calls into this thread's apartment).
class EventSink final : public ComObject<com::IFlashMainEvents> {
public:
    explicit EventSink(EngineClient* client) : client_(client) {}
    void Disconnect() { client_ = nullptr; }

    // Events arrive by DISPID, so names are never resolved; every name is reported unknown.
    HRESULT GetIDsOfNames(const OLECHAR* const*, uint32_t count, DISPID* ids) override {
        for (uint32_t i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    // After Disconnect, events are ignored; an argument that is missing or cannot take the
    // expected type is ignored too.
    HRESULT Invoke(DISPID id, uint16_t, DISPPARAMS* params, VARIANT*) override {
        if (!client_) return S_OK;
        Variant arg;
        if (id == com::event_id::OnErrorEvents) {
            if (SUCCEEDED(GetDispatchArg(params, 0, VT_UI4, &arg))) client_->OnError(arg.ulVal);
        } else if (id == com::event_id::OnParseProcess) {
            if (SUCCEEDED(GetDispatchArg(params, 0, VT_UI1, &arg))) client_->OnParseProgress(arg.bVal);
        } else if (id == com::event_id::OnExportProcess) {
            if (SUCCEEDED(GetDispatchArg(params, 0, VT_UI1, &arg))) client_->OnExportProgress(arg.bVal);
        }
        return S_OK;
    }

private:
    EngineClient* client_;
};

EngineClient::EngineClient(IClassFactory* factory) {
    initialized_ = SUCCEEDED(CoInitialize());
    if (!initialized_) throw CommandError{"cannot initialise the COM layer"};
    // A given factory creates the object directly; otherwise it is created by its ProgID.
    HRESULT hr = factory ? factory->CreateInstance(nullptr, com::IFlashMain::kIid, main_.PutVoid())
                         : CreateInstanceByProgId("Tarnel.FlashMain", &main_);
    if (FAILED(hr) || !main_) throw CommandError{"cannot create Tarnel.FlashMain (is libTarnel.so installed?)"};
    if (FAILED(main_.As(&ext_)) || !ext_) throw CommandError{"the Tarnel server lacks its extension interface"};
    ComPtr<IConnectionPointContainer> container;
    // Events are set up only if the object offers the connection point; otherwise no sink is
    // attached and cookie_ is left as it was.
    if (SUCCEEDED(main_.As(&container)) &&
        SUCCEEDED(container->FindConnectionPoint(com::kIidFlashMainEvents, point_.Put()))) {
        sink_ = ComPtr<IDispatch>::Adopt(new EventSink(this));
        point_->Advise(sink_.Get(), &cookie_);
    }
    // The progress bar is drawn only when stderr is a terminal.
    showProgress_ = isatty(STDERR_FILENO) == 1;
}

EngineClient::~EngineClient() {
    // Unadvise comes first and Disconnect clears the back-pointer, so a late event cannot reach a
    // client being destroyed; CoUninitialize comes last, after every pointer is released.
    if (point_ && cookie_) point_->Unadvise(cookie_);
    if (sink_) static_cast<EventSink*>(sink_.Get())->Disconnect();
    if (main_) main_->CloseFile();
    ext_.Reset();
    main_.Reset();
    point_.Reset();
    sink_.Reset();
    if (initialized_) CoUninitialize();
}

void EngineClient::OnParseProgress(int percent) {
    // Any report of 100 or more marks the parse done, which ends PumpUntil in Open and TakeErrors.
    if (percent >= 100) parseDone_ = true;
    DrawBar(percent);
}

void EngineClient::OnExportProgress(int percent) {
    if (percent >= 100) exportDone_ = true;
    DrawBar(percent);
}

void EngineClient::DrawBar(int percent) {
    // A repeated percent is not redrawn; setting lastDrawn_ to -1 forces the next value to draw.
    if (!showProgress_ || percent == lastDrawn_) return;
    lastDrawn_ = percent;
    constexpr int kWidth = 40;
    // At 37%, 37 * 40 / 100 gives 14 hashes from the 40-character string, then 26 spaces.
    const int filled = percent * kWidth / 100;
    std::fprintf(stderr, "\r[%.*s%*s] %3d%%", filled, "########################################", kWidth - filled, "",
                 percent);
    // The newline after 100% lets later output start on a clean line.
    if (percent >= 100) std::fputc('\n', stderr);
    std::fflush(stderr);
}

void EngineClient::OnError(uint32_t code) {
    // The marker error asked for by TakeErrors ends the wait and is not kept.
    if (awaitingMarker_ && code == markerCode_) {
        markerSeen_ = true;
        return;
    }
    errors_.push_back(code);
}

void EngineClient::PumpUntil(bool (EngineClient::*done)() const) {
    while (!(this->*done)()) CoWaitAndDispatch(std::chrono::milliseconds(100));
}

int EngineClient::MovieKind(const std::string& path) {
    Bstr bpath = Bstr::FromUtf8(path);
    int32_t kind = 0;
    // Only kinds 1 and 2 are accepted, and Open treats 2 as a projector file; any other result
    // asks the engine for its reason.
    if (ext_->get_FileKind(bpath.Get(), &kind) == S_OK && (kind == 1 || kind == 2)) return kind;
    Bstr why;
    ext_->get_FileKindReason(bpath.Get(), why.Put());
    throw CommandError{path + ": " + why.ToUtf8()};
}

// The wait runs only if the export started; the done flag and bar are then reset for the next
// export, and errors are collected even when the start failed.
std::vector<uint32_t> EngineClient::RunExport(HRESULT started) {
    if (started == S_OK) {
        PumpUntil(&EngineClient::ExportDone);
        exportDone_ = false;
        lastDrawn_ = -1;
    }
    return TakeErrors();
}

void EngineClient::Open(const std::string& path) {
    const int kind = MovieKind(path);
    Bstr bpath = Bstr::FromUtf8(path);
    if (kind == 2) main_->OpenFileFromEXE(bpath.Get());
    else main_->OpenFileFromSWF(bpath.Get());
    parseDone_ = false;
    lastDrawn_ = -1;
    // A failed start throws if error events are already here; otherwise the wait below still runs.
    if (main_->ParseSWF() != S_OK) ThrowIfErrors(path);
    PumpUntil(&EngineClient::ParseDone);
    // Events come in the order they were raised: with the parse's last word
    // every error raised before it is here, and no second parse is needed to
    // make sure of that.
    ThrowFor(path, std::exchange(errors_, {}));
    VARIANT_BOOL ready = VARIANT_FALSE;
    main_->get_IsReady(&ready);
    // Every error event has been thrown by now, so this catches a parse that ended with no error
    // but left no movie ready.
    if (!ready) throw CommandError{path + ": the movie could not be read"};
}

std::vector<uint32_t> EngineClient::TakeErrors() {
    // Events arrive in the order they were raised, so once an event raised
    // now is back, everything raised before it is too.
    VARIANT_BOOL ready = VARIANT_FALSE;
    const bool open = main_->get_IsReady(&ready) == S_OK; // without a movie: error 1
    // With a ready movie, a fresh parse ends with its 100% event, which arrives after every error
    // raised earlier; the bar is hidden during it.
    if (open && ready) {
        // A parse of a ready movie only reports 0 and 100.
        const bool show = std::exchange(showProgress_, false);
        parseDone_ = false;
        if (main_->ParseSWF() == S_OK) PumpUntil(&EngineClient::ParseDone);
        showProgress_ = show;
    } else {
        // Without a ready movie, a known error serves as the marker: an item at index -1 raises
        // error 14 on an open movie, and with no movie the failed get_IsReady call raises the
        // NoMovie marker.
        if (open) {
            // A movie that is not ready has empty lists: any item is error 14.
            ComPtr<com::IFlashImage> none;
            main_->get_FlashImageItem(-1, none.Put());
        }
        markerCode_ = open ? com::error_code::IndexOutOfRange : com::error_code::NoMovie;
        awaitingMarker_ = true;
        markerSeen_ = false;
        // OnError keeps the marker out of errors_, so only errors raised before it are returned.
        PumpUntil(&EngineClient::MarkerSeen);
        awaitingMarker_ = false;
    }
    return std::exchange(errors_, {});
}

void EngineClient::ThrowIfErrors(const std::string& what) { ThrowFor(what, TakeErrors()); }

void EngineClient::ThrowFor(const std::string& what, const std::vector<uint32_t>& errors) {
    if (errors.empty()) return;
    // Only the first error is named in the message; any later errors are dropped.
    throw CommandError{what + ": error " + std::to_string(errors.front()) + ": " + ErrorMeaning(errors.front())};
}

} // namespace tarnel::cli
