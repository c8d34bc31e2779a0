/*
 * Sets up the COM layer and installs a wake hook that queues event dispatch onto the Qt loop. It
 * then creates Tarnel.FlashMain and asks it for its optional extension, renderer and config
 * interfaces. A SessionSink is subscribed to the engine's event connection point and turns events
 * into the session's signals. A failure while creating the engine is recorded in failure_ and
 * leaves main_ null. The destructor undoes these steps, unsubscribing first and uninitialising
 * last. The file also maps error codes to text and converts between QString and Bstr.
 */
#include "frontend/engine_session.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "platform/apartment.h"
#include "platform/object_creation.h"

namespace pelgrave {

using namespace tarnel;

// Receives _IFlashMainEvents on the GUI thread and turns them into signals.
class SessionSink final : public ComObject<com::IFlashMainEvents> {
public:
    explicit SessionSink(EngineSession* session) : session_(session) {}
    // After this, Invoke returns without emitting, so the sink can be called safely after its
    // session is gone.
    void Disconnect() { session_ = nullptr; }

    // Name lookup is not supported; each name gets DISPID_UNKNOWN, and events are matched by id
    // only.
    HRESULT GetIDsOfNames(const OLECHAR* const*, uint32_t count, DISPID* ids) override {
        for (uint32_t i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    // Only the first argument is read, and only when it converts to the expected type; other ids
    // and bad arguments are dropped, and every call returns S_OK.
    HRESULT Invoke(DISPID id, uint16_t, DISPPARAMS* params, VARIANT*) override {
        if (!session_) return S_OK;
        Variant arg;
        if (id == com::event_id::OnErrorEvents) {
            if (SUCCEEDED(GetDispatchArg(params, 0, VT_UI4, &arg))) emit session_->EngineError(arg.ulVal);
        } else if (id == com::event_id::OnParseProcess) {
            if (SUCCEEDED(GetDispatchArg(params, 0, VT_UI1, &arg))) emit session_->ParseProgress(arg.bVal);
        } else if (id == com::event_id::OnExportProcess) {
            if (SUCCEEDED(GetDispatchArg(params, 0, VT_UI1, &arg))) emit session_->ExportProgress(arg.bVal);
        }
        return S_OK;
    }

private:
    EngineSession* session_;
};

EngineSession::EngineSession(QObject* parent) : QObject(parent) {
    // Recorded so that the destructor removes the hook and uninitialises only after a successful
    // start.
    initialized_ = SUCCEEDED(CoInitialize());
    if (!initialized_) {
        failure_ = QStringLiteral("cannot initialise the COM layer");
        return;
    }
    // The hook runs on the engine's event thread: it only asks the GUI loop
    // to dispatch, through the application object, which outlives us.
    CoSetApartmentWakeHook([] {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [] { CoDispatchPending(); }, Qt::QueuedConnection);
    });
    if (FAILED(CreateInstanceByProgId("Tarnel.FlashMain", &main_)) || !main_) {
        failure_ = QStringLiteral("cannot create Tarnel.FlashMain (is libTarnel.so beside the program?)");
        // Resetting main_ makes IsAvailable false whatever the failed call left behind.
        main_.Reset();
        return;
    }
    // Each optional interface is null on failure, independently of the others.
    if (FAILED(main_.As(&ext_))) ext_.Reset();
    if (FAILED(main_.As(&render_))) render_.Reset();
    if (main_->get_Config(config_.Put()) != S_OK) config_.Reset();
    ComPtr<IConnectionPointContainer> container;
    if (SUCCEEDED(main_.As(&container)) &&
        SUCCEEDED(container->FindConnectionPoint(com::kIidFlashMainEvents, point_.Put()))) {
        sink_ = ComPtr<IDispatch>::Adopt(new SessionSink(this));
        // A cookie of 0 marks no subscription; the destructor unadvises only with a nonzero
        // cookie.
        if (FAILED(point_->Advise(sink_.Get(), &cookie_))) cookie_ = 0;
    }
}

EngineSession::~EngineSession() {
    // Unsubscribing and then disconnecting the sink, before anything is released, keeps events
    // from reaching a half-destroyed session.
    if (point_ && cookie_) point_->Unadvise(cookie_);
    if (sink_) static_cast<SessionSink*>(sink_.Get())->Disconnect();
    if (main_) main_->CloseFile();
    config_.Reset();
    ext_.Reset();
    render_.Reset();
    main_.Reset();
    point_.Reset();
    sink_.Reset();
    if (initialized_) {
        // The hook is cleared before uninitialising, so it no longer posts dispatch calls.
        CoSetApartmentWakeHook({});
        CoUninitialize();
    }
}

void EngineSession::DispatchPending() { CoDispatchPending(); }

// Codes with no case, such as 3, give "unknown error"; 18 and 19 share one text.
QString EngineErrorMeaning(uint32_t code) {
    switch (code) {
        case 1: return QStringLiteral("no movie is open");
        case 2: return QStringLiteral("the movie file does not exist");
        case 4: return QStringLiteral("no movie to export");
        case 13: return QStringLiteral("the folder does not exist");
        case 14: return QStringLiteral("no item at that index");
        case 15: return QStringLiteral("the export list is empty");
        case 16: return QStringLiteral("the export lists differ in length");
        case 17: return QStringLiteral("bad movie file");
        case 18:
        case 19: return QStringLiteral("an export is already running");
        case 20: return QStringLiteral("unsupported image file type");
        case 21: return QStringLiteral("could not read the movie header");
        case 22: return QStringLiteral("could not prepare the library");
        case 23: return QStringLiteral("some items could not be exported");
        case 30: return QStringLiteral("could not write the file");
        case 31: return QStringLiteral("the movie is larger than the load limit");
        default: return QStringLiteral("unknown error");
    }
}

// Both directions go through a UTF-8 std::string.
Bstr ToBstr(const QString& s) { return Bstr::FromUtf8(s.toStdString()); }
QString FromBstr(const Bstr& b) { return QString::fromStdString(b.ToUtf8()); }

} // namespace pelgrave
