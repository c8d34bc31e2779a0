/*
 * Exposes one FlashMain's rebuild settings through a table-dispatched object and hands every other
 * interface back to FlashMain. The template path is read and written under FlashMain's
 * rebuildMutex_, so a reader never sees a string half-replaced by another thread.
 */
#include "engine/com/flash_rebuild.h"

namespace tarnel::com {

HRESULT FlashRebuild::QueryInterface(const IID& iid, void** out) {
    if (out && iid == kIidFlashRebuild) {
        *out = static_cast<IFlashRebuild*>(this);
        AddRef();
        return S_OK;
    }
    return main_->QueryInterface(iid, out);
}

HRESULT FlashRebuild::get_TemplateDocument(BSTR* out) {
    if (!out) return E_POINTER;
    std::lock_guard lock(main_->rebuildMutex_);
    *out = SysAllocStringUtf8(main_->rebuildTemplate_);
    return S_OK;
}

HRESULT FlashRebuild::put_TemplateDocument(BSTR path) {
    std::lock_guard lock(main_->rebuildMutex_);
    main_->rebuildTemplate_ = Utf8FromBstr(path);
    return S_OK;
}

HRESULT FlashRebuild::get_RebuildReport(BSTR* out) {
    if (!out) return E_POINTER;
    *out = SysAllocStringUtf8(main_->rebuildReport_ ? main_->rebuildReport_->Text() : std::string());
    return S_OK;
}

std::span<const Member> FlashRebuild::Members() const {
    using X = IFlashRebuild;
    static constexpr Member kTable[] = {
        Get<&X::get_TemplateDocument>("TemplateDocument", rebuild_id::TemplateDocument),
        Put<&X::put_TemplateDocument>("TemplateDocument", rebuild_id::TemplateDocument),
        Get<&X::get_RebuildReport>("RebuildReport", rebuild_id::RebuildReport),
    };
    return kTable;
}

} // namespace tarnel::com
