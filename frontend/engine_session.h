#pragma once
// The window's connection to the engine: a Tarnel.FlashMain created through
// the COM layer on the GUI thread, whose events reach Qt signals on that
// thread through the apartment's wake-up hook.
#include <QObject>
#include <QString>

#include "engine/com/flash_interfaces.h"
#include "engine/com/render_interfaces.h"
#include "platform/com_ptr.h"

namespace pelgrave {

class EngineSession : public QObject {
    Q_OBJECT
public:
    explicit EngineSession(QObject* parent = nullptr);
    ~EngineSession() override;

    // False when the engine could not be created (why: Failure()).
    bool IsAvailable() const { return main_.Get() != nullptr; }
    QString Failure() const { return failure_; }

    tarnel::com::IFlashMain* Main() const { return main_.Get(); }
    tarnel::com::IFlashMainExt* Ext() const { return ext_.Get(); }
    tarnel::com::IConfig* Config() const { return config_.Get(); }
    // The renderer extension, or null when the engine has none.
    tarnel::com::IFlashRenderExt* Render() const { return render_.Get(); }

    // Runs every event queued for this thread now (tests and modal waits).
    static void DispatchPending();

signals:
    void ParseProgress(int percent);
    void ExportProgress(int percent);
    void EngineError(uint32_t code);

private:
    friend class SessionSink;
    bool initialized_ = false;
    QString failure_;
    tarnel::ComPtr<tarnel::com::IFlashMain> main_;
    tarnel::ComPtr<tarnel::com::IFlashMainExt> ext_;
    tarnel::ComPtr<tarnel::com::IConfig> config_;
    tarnel::ComPtr<tarnel::com::IFlashRenderExt> render_;
    tarnel::ComPtr<tarnel::IConnectionPoint> point_;
    tarnel::ComPtr<tarnel::IDispatch> sink_;
    uint32_t cookie_ = 0;
};

// What an engine error code means, in English (the engine's own words).
QString EngineErrorMeaning(uint32_t code);

// BSTR helpers.
tarnel::Bstr ToBstr(const QString& s);
QString FromBstr(const tarnel::Bstr& b);

} // namespace pelgrave
