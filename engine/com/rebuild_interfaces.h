#pragma once
// IFlashRebuild: the FLA rebuild's settings and report, reached by
// QueryInterface on FlashMain. ExportFLA itself stays on IFlashMain.
#include "engine/com/flash_interfaces.h"

namespace tarnel::com {

constexpr IID kIidFlashRebuild = GuidLiteral("{36780AFA-77E9-46CE-8899-1725B6826B8F}");

namespace rebuild_id {
constexpr DISPID TemplateDocument = 1, RebuildReport = 2;
}

struct IFlashRebuild : IDispatch {
    static constexpr IID kIid = kIidFlashRebuild;
    using Base = IDispatch;
    // The starting document the next ExportFLA copies; "" (the default):
    // look for one in the XDG data folders' tarnel/templates.
    virtual HRESULT get_TemplateDocument(BSTR* out) = 0;
    virtual HRESULT put_TemplateDocument(BSTR path) = 0;
    // The last rebuild, one line each: "template\tPATH" or "document\tcreated",
    // "error\tREASON" when it failed, then "note\tTEXT" per skipped element.
    virtual HRESULT get_RebuildReport(BSTR* out) = 0;
};

} // namespace tarnel::com
