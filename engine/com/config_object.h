#pragma once
// The IConfig object FlashMain owns: per kind, the available export codes
// with an enumeration cursor, and the current code the exports use.
#include <array>
#include <atomic>

#include "engine/com/flash_interfaces.h"
#include "platform/com_ptr.h"

namespace tarnel::com {

class ConfigObject final : public ComObject<IConfig> {
public:
    ConfigObject();

    HRESULT NextExportType(Kind kind, int32_t* out) override;
    HRESULT get_CurExportType(Kind kind, int32_t* out) override;
    HRESULT put_CurExportType(Kind kind, int32_t value) override;

    HRESULT GetIDsOfNames(const OLECHAR* const* names, uint32_t count, DISPID* ids) override;
    HRESULT Invoke(DISPID id, uint16_t flags, DISPPARAMS* params, VARIANT* result) override;

    // The current code of a kind, for the export workers (any thread).
    int32_t CurrentCode(Kind kind) const { return current_[kind].load(); }

private:
    ~ConfigObject() override;
    std::array<int, KindCount> cursor_;
    std::array<std::atomic<int32_t>, KindCount> current_;
};

} // namespace tarnel::com
