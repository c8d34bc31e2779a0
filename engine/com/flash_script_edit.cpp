/*
 * Replaces one script item's actions from source through ReplaceScriptSource and keeps the outcome
 * for CompileError; other IIDs are handed to the owning FlashMain.
 */
#include "engine/com/flash_script_edit.h"

#include "engine/export/script_replace.h"

namespace tarnel::com {

HRESULT FlashScriptEdit::QueryInterface(const IID& iid, void** out) {
    if (out && iid == kIidFlashScriptEdit) {
        *out = static_cast<IFlashScriptEdit*>(this);
        AddRef();
        return S_OK;
    }
    return main_->QueryInterface(iid, out);
}

HRESULT FlashScriptEdit::ReplaceScript(int32_t index, BSTR source) {
    MovieDocument* doc = main_->RequireParsed();
    if (!doc) {
        lastError_ = "no movie is open";
        return S_FALSE;
    }
    // Checked before the size_t cast, so negative and past-the-end indexes both raise
    // IndexOutOfRange.
    if (index < 0 || static_cast<size_t>(index) >= doc->parser->catalog.scripts.size()) {
        main_->Raise(error_code::IndexOutOfRange);
        lastError_ = "no script item " + std::to_string(index);
        return S_FALSE;
    }
    const Status r = ReplaceScriptSource(*doc, static_cast<size_t>(index), Utf8FromBstr(source));
    // A success clears the message, so CompileError then reads empty.
    lastError_ = r.ok ? std::string() : r.message;
    // Only after success is FlashMain told to forget that item's script text.
    if (r.ok) main_->ForgetScriptText(static_cast<size_t>(index));
    return r.ok ? S_OK : S_FALSE;
}

HRESULT FlashScriptEdit::get_CompileError(BSTR* out) {
    if (!out) return E_POINTER;
    *out = SysAllocStringUtf8(lastError_);
    return S_OK;
}

std::span<const Member> FlashScriptEdit::Members() const {
    using X = IFlashScriptEdit;
    static constexpr Member kTable[] = {
        Call<&X::ReplaceScript>("ReplaceScript", script_edit_id::ReplaceScript),
        Get<&X::get_CompileError>("CompileError", script_edit_id::CompileError),
    };
    return kTable;
}

} // namespace tarnel::com
