#pragma once
// IFlashMainExt over one FlashMain: a small object QueryInterface hands out,
// holding a reference to its FlashMain and asking it for everything else.
#include "engine/com/flash_main.h"

namespace tarnel::com {

class FlashMainExt final : public TableObject<IFlashMainExt> {
public:
    explicit FlashMainExt(FlashMain* main) : main_(main) { main_->AddRef(); }

    // Every other interface, IUnknown included, is FlashMain's.
    HRESULT QueryInterface(const IID& iid, void** out) override;

    HRESULT get_CompressionMethod(uint8_t* out) override;
    HRESULT get_MovieXmin(int32_t* out) override;
    HRESULT get_MovieYmin(int32_t* out) override;
    HRESULT get_FileKind(BSTR path, int32_t* out) override;
    HRESULT get_FileKindReason(BSTR path, BSTR* out) override;
    HRESULT get_RecordList(BSTR path, BSTR* out) override;
    HRESULT get_FontHasInfo(int32_t index, VARIANT_BOOL* out) override;
    HRESULT ExportShapeSVG(int32_t index, BSTR path) override;
    HRESULT ExportItemSWF(int32_t list, int32_t index, BSTR path) override;
    HRESULT ExportScriptFiles(BSTR folder) override;
    HRESULT get_LosslessImageFormat(uint8_t* out) override;
    HRESULT put_LosslessImageFormat(uint8_t value) override;
    HRESULT get_FlatExport(VARIANT_BOOL* out) override;
    HRESULT put_FlatExport(VARIANT_BOOL value) override;
    HRESULT get_ExportFailures(BSTR* out) override;
    HRESULT get_ExportWritten(int32_t* out) override;
    HRESULT get_MaxBodyMB(uint32_t* out) override;
    HRESULT put_MaxBodyMB(uint32_t value) override;
    HRESULT CancelExport() override;

protected:
    ~FlashMainExt() override { main_->Release(); }
    std::span<const Member> Members() const override;

private:
    // The parsed document, or null after raising error 1.
    MovieDocument* Parsed() const;
    void Raise(uint32_t code) const { main_->Raise(code); }

    FlashMain* const main_;
};

} // namespace tarnel::com
