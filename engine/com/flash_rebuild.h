/*
 * Declares the rebuild-settings object tied to one FlashMain: it takes a reference on construction
 * and its protected destructor releases it. Its member table exposes the template and report
 * properties.
 */
#pragma once
// IFlashRebuild over one FlashMain, handed out by its QueryInterface.
#include "engine/com/flash_main.h"
#include "engine/com/rebuild_interfaces.h"

namespace tarnel::com {

class FlashRebuild final : public TableObject<IFlashRebuild> {
public:
    explicit FlashRebuild(FlashMain* main) : main_(main) { main_->AddRef(); }

    HRESULT QueryInterface(const IID& iid, void** out) override;
    HRESULT get_TemplateDocument(BSTR* out) override;
    HRESULT put_TemplateDocument(BSTR path) override;
    HRESULT get_RebuildReport(BSTR* out) override;

protected:
    ~FlashRebuild() override { main_->Release(); }
    std::span<const Member> Members() const override;

private:
    FlashMain* const main_;
};

} // namespace tarnel::com
