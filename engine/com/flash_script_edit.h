/*
 * Declares the script-editing object bound to one FlashMain: construction adds a reference, the
 * protected destructor releases it, and each object keeps its own last ReplaceScript message.
 */
#pragma once
// IFlashScriptEdit over one FlashMain, handed out by its QueryInterface.
#include <string>

#include "engine/com/flash_main.h"
#include "engine/com/script_edit_interfaces.h"

namespace tarnel::com {

class FlashScriptEdit final : public TableObject<IFlashScriptEdit> {
public:
    explicit FlashScriptEdit(FlashMain* main) : main_(main) { main_->AddRef(); }

    HRESULT QueryInterface(const IID& iid, void** out) override;
    HRESULT ReplaceScript(int32_t index, BSTR source) override;
    HRESULT get_CompileError(BSTR* out) override;

protected:
    ~FlashScriptEdit() override { main_->Release(); }
    std::span<const Member> Members() const override;

private:
    FlashMain* const main_;
    std::string lastError_;
};

} // namespace tarnel::com
