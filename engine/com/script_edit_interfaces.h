#pragma once
// IFlashScriptEdit: replacing ActionScript 1/2 from source, our extension of
// FlashMain reached by QueryInterface (not in the type library). Clients
// include this header alone.
#include "platform/dispatch.h"

namespace tarnel::com {

constexpr IID kIidFlashScriptEdit = GuidLiteral("{8B2F5D14-3C6A-4E97-B1D8-0F4A7C29E563}");

namespace script_edit_id {
constexpr DISPID ReplaceScript = 1, CompileError = 2;
}

struct IFlashScriptEdit : IDispatch {
    static constexpr IID kIid = kIidFlashScriptEdit;
    using Base = IDispatch;
    // Compiles `source` (the item's whole text, as FlashScriptItem's
    // ScriptText gives it) and puts its actions in place of script item
    // `index`'s, marking the movie modified; saving writes them. S_FALSE
    // with CompileError saying why when it does not compile or does not fit
    // the item; the movie is then unchanged.
    virtual HRESULT ReplaceScript(int32_t index, BSTR source) = 0;
    // The last ReplaceScript's error on this object: "LINE:COL: message"
    // for faults of the source, else the reason; "" after a success.
    virtual HRESULT get_CompileError(BSTR* out) = 0;
};

} // namespace tarnel::com
