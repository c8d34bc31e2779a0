#pragma once
// The item objects FlashMain hands out: one COM object per catalog entry.
// Each holds the document it came from, so an item a client still holds
// after CloseFile stays valid (it then describes the closed movie).
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <span>
#include <vector>

#include "engine/com/dispatch_table.h"
#include "engine/com/flash_interfaces.h"
#include "engine/com/server_locks.h"
#include "engine/core/movie_document.h"

namespace tarnel::com {

using DocumentRef = std::shared_ptr<MovieDocument>;

// IDispatch over the table a class returns from Members().
template <class Interface>
class TableObject : public ComObject<Interface> {
public:
    TableObject() { TarnelLocks().Lock(); }
    HRESULT GetIDsOfNames(const OLECHAR* const* names, uint32_t count, DISPID* ids) override {
        return TableIdsOfNames(Members(), names, count, ids);
    }
    HRESULT Invoke(DISPID id, uint16_t flags, DISPPARAMS* params, VARIANT* result) override {
        return TableInvoke(Members(), static_cast<IDispatch*>(this), id, flags, params, result);
    }

protected:
    ~TableObject() override { TarnelLocks().Unlock(); }
    virtual std::span<const Member> Members() const = 0;
};

// The nine common properties over a catalog entry.
template <class Interface, class Item>
class CharacterObject : public TableObject<Interface> {
public:
    CharacterObject(DocumentRef doc, Item* item) : doc_(std::move(doc)), item_(item) {}

    HRESULT get_TagTypeName(BSTR* out) override;
    HRESULT get_TagTypeID(int32_t* out) override;
    HRESULT get_CharacterID(uint32_t* out) override;
    HRESULT get_DataOffset(uint32_t* out) override;
    HRESULT get_DataSize(uint32_t* out) override;
    HRESULT get_BoundXmin(int32_t* out) override;
    HRESULT get_BoundXmax(int32_t* out) override;
    HRESULT get_BoundYmin(int32_t* out) override;
    HRESULT get_BoundYmax(int32_t* out) override;
    // The item as a single-item SWF (the interfaces that list it reach it).
    HRESULT ExportSWF(BSTR path);

protected:
    const DocumentRef doc_;
    Item* const item_;
};

// The entries of the common properties, first in every character table.
std::span<const Member> CommonMembers();
// Common entries followed by `specific`, built once per class.
std::vector<Member> WithCommon(std::initializer_list<Member> specific);

class ImageObject final : public CharacterObject<IFlashImage, ImageItem> {
public:
    using CharacterObject::CharacterObject;
    HRESULT get_Format(uint8_t* out) override;
    HRESULT get_BoundXmax(int32_t* out) override;
    HRESULT get_BoundYmax(int32_t* out) override;
    HRESULT ExportImage(BSTR path) override;
    HRESULT ExportBitmap(BSTR path) override;
    HRESULT ReplaceImage(BSTR path) override;

protected:
    std::span<const Member> Members() const override;
};

// Members of the plain items: the common properties, and ExportSWF for all
// of them but other items.
template <class Interface>
std::span<const Member> PlainMembers();
template <>
std::span<const Member> PlainMembers<IFlashShape>();
template <>
std::span<const Member> PlainMembers<IFlashMorph>();
template <>
std::span<const Member> PlainMembers<IFlashVideo>();
template <>
std::span<const Member> PlainMembers<IFlashButton>();
template <>
std::span<const Member> PlainMembers<IFlashOther>();

// Shapes, morphs, videos, buttons and others: the common properties only so far.
template <class Interface>
class PlainCharacterObject final : public CharacterObject<Interface, CatalogItem> {
public:
    using CharacterObject<Interface, CatalogItem>::CharacterObject;

protected:
    std::span<const Member> Members() const override { return PlainMembers<Interface>(); }
};
class ShapeObject final : public CharacterObject<IFlashShape, CatalogItem> {
public:
    using CharacterObject::CharacterObject;
    // Writes nothing: the SVG of a shape comes from the exports.
    HRESULT ExportSVG(BSTR) override { return S_FALSE; }

protected:
    std::span<const Member> Members() const override { return PlainMembers<IFlashShape>(); }
};
using MorphObject = PlainCharacterObject<IFlashMorph>;
using ButtonObject = PlainCharacterObject<IFlashButton>;
using OtherObject = PlainCharacterObject<IFlashOther>;

class SoundObject final : public CharacterObject<IFlashSound, SoundItem> {
public:
    using CharacterObject::CharacterObject;
    HRESULT get_TagTypeID(int32_t* out) override; // 18 for a stream sound
    HRESULT get_Format(uint8_t* out) override;
    HRESULT get_SampleRate(uint8_t* out) override;
    HRESULT get_SampleSize(uint8_t* out) override;
    HRESULT get_SampleType(uint8_t* out) override;
    HRESULT get_SampleCount(uint32_t* out) override;
    HRESULT get_IsStreamSound(VARIANT_BOOL* out) override;
    HRESULT ExportSWF(BSTR path) override; // by the sound writer: event or stream
    HRESULT ExportSound(BSTR path) override;
    HRESULT ReplaceSound(BSTR path) override;

protected:
    std::span<const Member> Members() const override;
};

class FontObject final : public CharacterObject<IFlashFont, FontItem> {
public:
    using CharacterObject::CharacterObject;
    HRESULT get_FontName(BSTR* out) override;
    HRESULT get_Encoding(uint8_t* out) override;
    HRESULT get_LanguageCode(uint8_t* out) override;
    HRESULT get_IsItalic(VARIANT_BOOL* out) override;
    HRESULT get_IsBold(VARIANT_BOOL* out) override;
    HRESULT get_CodeTable(BSTR* out) override;

protected:
    std::span<const Member> Members() const override;
};

class VideoObject final : public CharacterObject<IFlashVideo, CatalogItem> {
public:
    using CharacterObject::CharacterObject;
    HRESULT ExportFLV(BSTR path) override;

protected:
    std::span<const Member> Members() const override;
};

class TextObject final : public CharacterObject<IFlashText, TextItem> {
public:
    using CharacterObject::CharacterObject;
    HRESULT ExportText(BSTR path) override;
    HRESULT ReplaceText(BSTR text, uint32_t fontId, uint32_t oleColor, uint8_t alpha) override;
    HRESULT get_UsingFontName(BSTR* out) override;
    HRESULT get_UsingFontID(uint32_t* out) override;
    HRESULT get_TextString(BSTR* out) override;
    HRESULT get_ColorR(uint8_t* out) override;
    HRESULT get_ColorG(uint8_t* out) override;
    HRESULT get_ColorB(uint8_t* out) override;
    HRESULT get_ColorA(uint8_t* out) override;
    HRESULT get_VariableName(BSTR* out) override;
    HRESULT get_UsingFontHeight(int32_t* out) override;
    HRESULT get_LeftMargin(int32_t* out) override;
    HRESULT get_RightMargin(int32_t* out) override;
    HRESULT get_Indent(int32_t* out) override;
    HRESULT get_Leading(int32_t* out) override;
    HRESULT get_IsWordWrap(VARIANT_BOOL* out) override;
    HRESULT get_IsMultiline(VARIANT_BOOL* out) override;
    HRESULT get_IsPassword(VARIANT_BOOL* out) override;
    HRESULT get_IsReadOnly(VARIANT_BOOL* out) override;
    HRESULT get_IsAutoSize(VARIANT_BOOL* out) override;

protected:
    std::span<const Member> Members() const override;

private:
    const EditTextDef* Edit() const;
    HRESULT EditFlag(uint16_t flag, VARIANT_BOOL* out) const;
    HRESULT EditNumber(int32_t value, int32_t* out) const;
    HRESULT Color(uint8_t Rgba::*channel, uint8_t* out) const;
};

class FrameObject final : public TableObject<IFlashFrame> {
public:
    FrameObject(DocumentRef doc, const FrameItem* frame) : doc_(std::move(doc)), frame_(frame) {}
    HRESULT get_FrameIndex(int32_t* out) override;
    HRESULT get_ItemCount(int32_t* out) override;
    HRESULT get_Depth(int32_t index, int32_t* out) override;
    HRESULT get_CharacterType(int32_t index, int32_t* out) override;
    HRESULT get_CharacterID(int32_t index, uint32_t* out) override;
    HRESULT get_CharacterName(int32_t index, BSTR* out) override;
    HRESULT get_TranslateX(int32_t index, int32_t* out) override;
    HRESULT get_TranslateY(int32_t index, int32_t* out) override;
    HRESULT get_ScaleX(int32_t index, float* out) override;
    HRESULT get_ScaleY(int32_t index, float* out) override;
    HRESULT get_RotateSkew1th(int32_t index, float* out) override;
    HRESULT get_RotateSkew2nd(int32_t index, float* out) override;
    HRESULT get_ColorTransform(int32_t index, BSTR* out) override;
    HRESULT ExportSWF(BSTR path) override;

protected:
    std::span<const Member> Members() const override;

private:
    const DocumentRef doc_;
    const FrameItem* const frame_;
};

class SpriteObject final : public CharacterObject<IFlashSprite, SpriteItem> {
public:
    SpriteObject(DocumentRef doc, SpriteItem* item, uint32_t eventTarget)
        : CharacterObject(std::move(doc), item), eventTarget_(eventTarget) {}
    HRESULT get_SubFrameCount(int32_t* out) override;
    HRESULT get_SubFrameItem(int32_t index, IFlashFrame** out) override;

protected:
    std::span<const Member> Members() const override;

private:
    const uint32_t eventTarget_; // where error 14 goes
    std::vector<ComPtr<FrameObject>> frames_;
};

class ScriptObject final : public TableObject<IFlashScript> {
public:
    ScriptObject(DocumentRef doc, const ScriptItem* script) : doc_(std::move(doc)), script_(script) {}
    HRESULT get_OwnerType(int32_t* out) override;
    HRESULT get_OwnerID(uint32_t* out) override;
    HRESULT get_LineCount(int32_t* out) override;
    HRESULT get_ScriptText(BSTR* out) override;
    HRESULT get_ScriptName(BSTR* out) override;
    // Writes the script's text to path.
    HRESULT ExportAS(BSTR path) override;
    // Drops the kept text after the item's actions were replaced, so that the
    // next request decompiles what is there now.
    void ForgetText();

protected:
    std::span<const Member> Members() const override;

private:
    // The decompiled text, made on first request and kept; null without a movie.
    const std::string* MadeText();

    const DocumentRef doc_;
    const ScriptItem* const script_;
    std::mutex textLock_;
    std::optional<std::string> text_;
    int32_t lineCount_ = 0;
};

} // namespace tarnel::com
