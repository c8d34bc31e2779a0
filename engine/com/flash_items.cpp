/*
 * Implements the client-facing item objects: each getter copies a field of the catalog item, frame
 * row or script it wraps into the caller's out parameter, and each export or replacement runs
 * through ExportSwfTo or ItemOperation. Those two helpers check for a loaded movie, and for an
 * existing output folder when asked, before they touch any file. They post failures to the process
 * event target. Each object's Members table lists the shared character properties first and then
 * its own, in interface slot order, each entry paired with its dispatch id, so that IDispatch
 * calls reach the same methods as vtable calls. Sprites build their frame objects on first request
 * and keep them, and scripts build their source text once under a mutex until ForgetText drops it.
 */
#include "engine/com/flash_items.h"

#include <cstdio>
#include <fstream>

#include "engine/com/event_messenger.h"
#include "engine/com/process_state.h"
#include "engine/com/script_texts.h"
#include "engine/as2/script_files.h"
#include "engine/as2/script_text.h"
#include "engine/core/error_codes.h"
#include "engine/core/movie_file.h"
#include "engine/core/tag_names.h"
#include "engine/export/font_codes.h"
#include "engine/images/image_export.h"
#include "engine/export/sound_export.h"
#include "engine/export/text_export.h"
#include "engine/export/text_replace.h"
#include "engine/export/video_flv.h"
#include "engine/export/image_replace.h"
#include "engine/export/standalone_swf.h"

namespace tarnel::com {
namespace {

// Converts UTF-8 into a newly allocated BSTR; the caller that receives it owns it.
BSTR Text(const std::string& s) { return SysAllocStringUtf8(s); }

// Null out gives E_POINTER and writes nothing; otherwise the value is converted to the out type,
// e.g. a sprite's subFrames.size() of 3 becomes int32_t 3.
template <class T, class V>
HRESULT Give(T* out, V value) {
    if (!out) return E_POINTER;
    *out = static_cast<T>(value);
    return S_OK;
}

// The pointer is checked before Text allocates, so a null out parameter never leaves an orphaned
// BSTR.
HRESULT GiveText(BSTR* out, const std::string& s) {
    if (!out) return E_POINTER;
    *out = Text(s);
    return S_OK;
}

HRESULT GiveBool(VARIANT_BOOL* out, bool b) { return Give(out, ToVariantBool(b)); }

// Writes a value-initialised T (0, 0.0f or false) and answers S_FALSE, so a client can tell a
// property the record does not carry from a real zero.
template <class T>
HRESULT Missing(T* out) {
    if (!out) return E_POINTER;
    *out = T{};
    return S_FALSE;
}

// Single-item SWF exports: error 1 without a loaded movie; error 13 when
// the folder of the path is missing (images skip that check: their writer
// creates the folders). S_FALSE when nothing was written.
template <class Write>
HRESULT ExportSwfTo(const DocumentRef& doc, BSTR pathText, bool folderCheck, Write write) {
    // The target is read once, so every event of this call goes to the same sink even if the
    // process target changes meanwhile.
    const uint32_t target = Process().eventTarget.load();
    // Checked before the path is converted, so a missing movie is reported as NoMovie even when
    // the path is also bad.
    if (!doc || !doc->parser || !doc->parser->loaded) {
        PostEvent(target, kMsgErrorEvent, error_code::NoMovie);
        return S_FALSE;
    }
    const std::string path = Utf8FromBstr(pathText);
    if (folderCheck && !PathFolderExists(path)) {
        PostEvent(target, kMsgErrorEvent, error_code::FolderMissing);
        return S_FALSE;
    }
    // A failed write gives S_FALSE without an event from this helper; any event comes from the
    // writer itself.
    return write(*doc, path) ? S_OK : S_FALSE;
}

} // namespace

// ---- common properties

template <class I, class Item>
HRESULT CharacterObject<I, Item>::get_TagTypeName(BSTR* out) {
    // The common getters read the catalog item directly and need no loaded movie, since the item
    // holds the values parsed earlier.
    return GiveText(out, item_->tagTypeName);
}
template <class I, class Item>
HRESULT CharacterObject<I, Item>::get_TagTypeID(int32_t* out) {
    // The stored tag code is widened to the int32_t the interface declares.
    return Give(out, item_->tagCode);
}
template <class I, class Item>
HRESULT CharacterObject<I, Item>::get_CharacterID(uint32_t* out) {
    return Give(out, item_->characterId);
}
template <class I, class Item>
HRESULT CharacterObject<I, Item>::get_DataOffset(uint32_t* out) {
    return Give(out, item_->dataOffset);
}
template <class I, class Item>
HRESULT CharacterObject<I, Item>::get_DataSize(uint32_t* out) {
    return Give(out, item_->dataSize);
}
// Bounds are returned exactly as stored in the item; ImageObject overrides the two maximums so
// that JPEGs can fill them in first.
template <class I, class Item>
HRESULT CharacterObject<I, Item>::get_BoundXmin(int32_t* out) {
    return Give(out, item_->bounds.xmin);
}
template <class I, class Item>
HRESULT CharacterObject<I, Item>::get_BoundXmax(int32_t* out) {
    return Give(out, item_->bounds.xmax);
}
template <class I, class Item>
HRESULT CharacterObject<I, Item>::get_BoundYmin(int32_t* out) {
    return Give(out, item_->bounds.ymin);
}
template <class I, class Item>
HRESULT CharacterObject<I, Item>::get_BoundYmax(int32_t* out) {
    return Give(out, item_->bounds.ymax);
}

template <class I, class Item>
HRESULT CharacterObject<I, Item>::ExportSWF(BSTR path) {
    // The item kind is derived from the tag code, so every image tag turns off the folder check.
    const bool image = ItemKindOfCode(item_->tagCode) == KindImage;
    return ExportSwfTo(doc_, path, !image, [this](const MovieDocument& doc, const std::string& to) {
        // An item parsed without a record fails with "no record", which ExportSwfTo turns into
        // S_FALSE.
        return item_->record ? ExportRecordSwf(doc, *item_->record, to) : Status::Fail("no record");
    });
}

// The member templates are defined only in this file, so every interface and item pair used
// elsewhere must be instantiated here, or linking fails.
template class CharacterObject<IFlashImage, ImageItem>;
template class CharacterObject<IFlashShape, CatalogItem>;
template class CharacterObject<IFlashMorph, CatalogItem>;
template class CharacterObject<IFlashVideo, CatalogItem>;
template class CharacterObject<IFlashButton, CatalogItem>;
template class CharacterObject<IFlashOther, CatalogItem>;
template class CharacterObject<IFlashSound, SoundItem>;
template class CharacterObject<IFlashFont, FontItem>;
template class CharacterObject<IFlashText, TextItem>;
template class CharacterObject<IFlashSprite, SpriteItem>;

// The order must match the slots of IFlashCharacter; the constexpr array lives for the whole
// program, so the returned span never dangles.
std::span<const Member> CommonMembers() {
    static constexpr Member kCommon[] = {
        Get<&IFlashCharacter::get_TagTypeName>("TagTypeName", item_id::TagTypeName),
        Get<&IFlashCharacter::get_TagTypeID>("TagTypeID", item_id::TagTypeID),
        Get<&IFlashCharacter::get_CharacterID>("CharacterID", item_id::CharacterID),
        Get<&IFlashCharacter::get_DataOffset>("DataOffset", item_id::DataOffset),
        Get<&IFlashCharacter::get_DataSize>("DataSize", item_id::DataSize),
        Get<&IFlashCharacter::get_BoundXmin>("BoundXmin", item_id::BoundXmin),
        Get<&IFlashCharacter::get_BoundXmax>("BoundXmax", item_id::BoundXmax),
        Get<&IFlashCharacter::get_BoundYmin>("BoundYmin", item_id::BoundYmin),
        Get<&IFlashCharacter::get_BoundYmax>("BoundYmax", item_id::BoundYmax),
    };
    return kCommon;
}

// The common members go first and the specific ones after them, e.g. the shape table holds 9 + 2 =
// 11 entries.
std::vector<Member> WithCommon(std::initializer_list<Member> specific) {
    std::vector<Member> all(CommonMembers().begin(), CommonMembers().end());
    all.insert(all.end(), specific.begin(), specific.end());
    return all;
}

// ---- shapes, morphs, videos, buttons, others

template <>
std::span<const Member> PlainMembers<IFlashShape>() {
    // The static vector is built once, on the first call, and is never changed afterwards, so the
    // span handed out stays valid.
    static const std::vector<Member> table =
        WithCommon({Call<&IFlashShape::ExportSWF>("ExportSWF", shape_id::ExportSWF),
                    Call<&IFlashShape::ExportSVG>("ExportSVG", shape_id::ExportSVG)});
    return table;
}
template <>
std::span<const Member> PlainMembers<IFlashMorph>() {
    static const std::vector<Member> table =
        WithCommon({Call<&IFlashMorph::ExportSWF>("ExportSWF", morph_id::ExportSWF)});
    return table;
}
template <>
std::span<const Member> PlainMembers<IFlashVideo>() {
    static const std::vector<Member> table = WithCommon({
        Call<&IFlashVideo::ExportSWF>("ExportSWF", video_id::ExportSWF),
        Call<&IFlashVideo::ExportFLV>("ExportFLV", video_id::ExportFLV),
    });
    return table;
}
template <>
std::span<const Member> PlainMembers<IFlashButton>() {
    static const std::vector<Member> table =
        WithCommon({Call<&IFlashButton::ExportSWF>("ExportSWF", button_id::ExportSWF)});
    return table;
}
template <>
std::span<const Member> PlainMembers<IFlashOther>() {
    // IFlashOther adds no members of its own, so the common table serves as its entire table.
    return CommonMembers();
}

// ---- images

HRESULT ImageObject::get_Format(uint8_t* out) { return Give(out, item_->format); }

// JPEG images learn their size the first time a client asks for it.
HRESULT ImageObject::get_BoundXmax(int32_t* out) {
    // Bounds are filled in only while a movie is loaded; without one, whatever the item already
    // holds is returned.
    if (doc_ && doc_->parser && doc_->parser->loaded) EnsureImageBounds(*doc_->parser, *item_);
    return Give(out, item_->bounds.xmax);
}
HRESULT ImageObject::get_BoundYmax(int32_t* out) {
    if (doc_ && doc_->parser && doc_->parser->loaded) EnsureImageBounds(*doc_->parser, *item_);
    return Give(out, item_->bounds.ymax);
}

namespace {

// Runs one export or replacement on an open movie (checking the folder of
// the output path when asked); a failure with a code the client should hear
// of is posted as an error event.
template <class Op>
HRESULT ItemOperation(const DocumentRef& doc, Op op, const std::string* checkFolderOf = nullptr) {
    // Like ExportSwfTo, but the operation gets a mutable document because replacements change the
    // movie.
    const uint32_t target = Process().eventTarget.load();
    if (!doc || !doc->parser || !doc->parser->loaded) {
        PostEvent(target, kMsgErrorEvent, error_code::NoMovie);
        return S_FALSE;
    }
    // A null checkFolderOf skips the check, which is what image exports and all replacements rely
    // on.
    if (checkFolderOf && !PathFolderExists(*checkFolderOf)) {
        PostEvent(target, kMsgErrorEvent, error_code::FolderMissing);
        return S_FALSE;
    }
    Status r = op(*doc);
    // A failure whose code is errc::None gives S_FALSE without any event.
    if (!r && r.errorCode != errc::None) PostEvent(target, kMsgErrorEvent, static_cast<uint32_t>(r.errorCode));
    return r ? S_OK : S_FALSE;
}

} // namespace

HRESULT ImageObject::ExportImage(BSTR path) {
    // The path is converted before the lambda runs; the lambda captures it by reference, which
    // works because ItemOperation runs it synchronously.
    const std::string to = Utf8FromBstr(path);
    return ItemOperation(doc_,
                         [&](MovieDocument& doc) { return ExportImageFile(*doc.parser, item_->characterId, to); });
}

HRESULT ImageObject::ExportBitmap(BSTR path) {
    const std::string to = Utf8FromBstr(path);
    return ItemOperation(doc_,
                         [&](MovieDocument& doc) { return ExportBitmapFile(*doc.parser, item_->characterId, to); });
}

HRESULT ImageObject::ReplaceImage(BSTR path) {
    const std::string from = Utf8FromBstr(path);
    // The qualification selects the free function; the unqualified name would find this member
    // itself.
    return ItemOperation(doc_, [&](MovieDocument& doc) { return tarnel::ReplaceImage(doc, from, item_->characterId); });
}

std::span<const Member> ImageObject::Members() const {
    static const std::vector<Member> table = WithCommon({
        Get<&IFlashImage::get_Format>("Format", image_id::Format),
        Call<&IFlashImage::ExportSWF>("ExportSWF", image_id::ExportSWF),
        Call<&IFlashImage::ExportImage>("ExportImage", image_id::ExportImage),
        Call<&IFlashImage::ExportBitmap>("ExportBitmap", image_id::ExportBitmap),
        Call<&IFlashImage::ReplaceImage>("ReplaceImage", image_id::ReplaceImage),
    });
    return table;
}

// ---- videos

HRESULT VideoObject::ExportFLV(BSTR path) {
    const std::string to = Utf8FromBstr(path);
    // Passing &to turns on the folder check, and to outlives the call.
    return ItemOperation(
        doc_, [&](MovieDocument& doc) { return ExportFlvFile(*doc.parser, item_->characterId, to); }, &to);
}

// Videos reuse the plain table, whose ExportSWF and ExportFLV entries dispatch to this object's
// overrides.
std::span<const Member> VideoObject::Members() const { return PlainMembers<IFlashVideo>(); }

// ---- sounds

HRESULT SoundObject::get_TagTypeID(int32_t* out) {
    // A stream sound reports the SoundStreamHead code instead of its stored tag code.
    return Give(out, item_->isStreamSound ? uint16_t(tag::SoundStreamHead) : item_->tagCode);
}
HRESULT SoundObject::get_Format(uint8_t* out) { return Give(out, item_->format); }
HRESULT SoundObject::get_SampleRate(uint8_t* out) { return Give(out, item_->sampleRate); }
HRESULT SoundObject::get_SampleSize(uint8_t* out) { return Give(out, item_->sampleSize); }
HRESULT SoundObject::get_SampleType(uint8_t* out) { return Give(out, item_->sampleType); }
HRESULT SoundObject::get_SampleCount(uint32_t* out) { return Give(out, item_->sampleCount); }
HRESULT SoundObject::get_IsStreamSound(VARIANT_BOOL* out) { return GiveBool(out, item_->isStreamSound); }

HRESULT SoundObject::ExportSWF(BSTR path) {
    return ExportSwfTo(doc_, path, true, [this](const MovieDocument& doc, const std::string& to) {
        // Stream sounds are selected by the SoundStreamBlock tag and id 0; event sounds by
        // DefineSound and their character id narrowed to 16 bits.
        return item_->isStreamSound ? ExportSoundSwf(doc, tag::SoundStreamBlock, 0, to)
                                    : ExportSoundSwf(doc, tag::DefineSound, uint16_t(item_->characterId), to);
    });
}

HRESULT SoundObject::ExportSound(BSTR path) {
    const std::string to = Utf8FromBstr(path);
    return ItemOperation(
        doc_,
        [&](MovieDocument& doc) {
            // A stream sound is the main timeline's stream (id 0).
            return ExportSoundFile(*doc.parser, item_->isStreamSound ? 0 : item_->characterId, to);
        },
        &to);
}

// Sounds are not replaced; the member exists for callers that expect it.
HRESULT SoundObject::ReplaceSound(BSTR) { return S_OK; }

std::span<const Member> SoundObject::Members() const {
    static const std::vector<Member> table = WithCommon({
        Get<&IFlashSound::get_Format>("Format", sound_id::Format),
        Get<&IFlashSound::get_SampleRate>("SampleRate", sound_id::SampleRate),
        Get<&IFlashSound::get_SampleSize>("SampleSize", sound_id::SampleSize),
        Get<&IFlashSound::get_SampleType>("SampleType", sound_id::SampleType),
        Get<&IFlashSound::get_SampleCount>("SampleCount", sound_id::SampleCount),
        Get<&IFlashSound::get_IsStreamSound>("IsStreamSound", sound_id::IsStreamSound),
        Call<&IFlashSound::ExportSWF>("ExportSWF", sound_id::ExportSWF),
        Call<&IFlashSound::ExportSound>("ExportSound", sound_id::ExportSound),
        Call<&IFlashSound::ReplaceSound>("ReplaceSound", sound_id::ReplaceSound),
    });
    return table;
}

// ---- fonts

HRESULT FontObject::get_FontName(BSTR* out) { return GiveText(out, item_->fontName); }
HRESULT FontObject::get_Encoding(uint8_t* out) { return Give(out, item_->encoding); }
HRESULT FontObject::get_LanguageCode(uint8_t* out) { return Give(out, item_->languageCode); }
HRESULT FontObject::get_IsItalic(VARIANT_BOOL* out) { return GiveBool(out, item_->isItalic); }
HRESULT FontObject::get_IsBold(VARIANT_BOOL* out) { return GiveBool(out, item_->isBold); }

// Without a loaded movie the answer is "" and S_FALSE, and no event is posted.
HRESULT FontObject::get_CodeTable(BSTR* out) {
    if (!out) return E_POINTER;
    if (!doc_ || !doc_->parser || !doc_->parser->loaded) {
        *out = Text("");
        return S_FALSE;
    }
    return GiveText(out, CodeTableText(doc_->parser->catalog, item_->characterId));
}

std::span<const Member> FontObject::Members() const {
    static const std::vector<Member> table = WithCommon({
        Get<&IFlashFont::get_FontName>("FontName", font_id::FontName),
        Get<&IFlashFont::get_Encoding>("Encoding", font_id::Encoding),
        Get<&IFlashFont::get_LanguageCode>("LanguageCode", font_id::LanguageCode),
        Get<&IFlashFont::get_IsItalic>("IsItalic", font_id::IsItalic),
        Get<&IFlashFont::get_IsBold>("IsBold", font_id::IsBold),
        Get<&IFlashFont::get_CodeTable>("CodeTable", font_id::CodeTable),
        Call<&IFlashFont::ExportSWF>("ExportSWF", font_id::ExportSWF),
    });
    return table;
}

// ---- texts

const EditTextDef* TextObject::Edit() const {
    // Only DefineEditText items that have a record qualify; the layout and flag getters all depend
    // on this.
    if (item_->tagCode != tag::DefineEditText || !item_->record) return nullptr;
    return item_->record->As<EditTextDef>();
}

HRESULT TextObject::EditFlag(uint16_t flag, VARIANT_BOOL* out) const {
    const EditTextDef* e = Edit();
    if (!e) return Missing(out);
    return GiveBool(out, e->Has(flag));
}

// The caller computes the value before calling, passing 0 when Edit() is null, and the check here
// then turns that into Missing.
HRESULT TextObject::EditNumber(int32_t value, int32_t* out) const {
    if (!Edit()) return Missing(out);
    return Give(out, value);
}

// A pointer to member picks the channel, e.g. Color(&Rgba::g, out) reads item_->color.g.
HRESULT TextObject::Color(uint8_t Rgba::*channel, uint8_t* out) const {
    if (!item_->hasColor) return Missing(out);
    return Give(out, item_->color.*channel);
}

HRESULT TextObject::get_UsingFontName(BSTR* out) {
    if (!out) return E_POINTER;
    if (!item_->hasFont) {
        *out = Text("");
        return S_FALSE;
    }
    const auto& fonts = doc_->parser->catalog.fonts;
    // The search runs from the back, so the last-listed font with this id and a non-empty name
    // wins.
    for (auto it = fonts.rbegin(); it != fonts.rend(); ++it) {
        if (it->characterId == item_->fontId && !it->fontName.empty()) return GiveText(out, it->fontName);
    }
    // "Font " plus at most ten digits of an unsigned value fits in 24 bytes, e.g. "Font 12".
    char name[24];
    std::snprintf(name, sizeof name, "Font %u", unsigned(item_->fontId));
    return GiveText(out, name);
}

HRESULT TextObject::get_UsingFontID(uint32_t* out) {
    if (!item_->hasFont) return Missing(out);
    return Give(out, item_->fontId);
}

HRESULT TextObject::get_TextString(BSTR* out) {
    if (!out) return E_POINTER;
    // An edit text's initial text comes first; a static text is rebuilt only when there is none.
    if (item_->hasText) return GiveText(out, item_->initialText);
    // Static texts become characters through their fonts' code tables.
    if (doc_ && doc_->parser && doc_->parser->loaded && item_->record) {
        if (const auto* st = item_->record->As<StaticTextDef>())
            return GiveText(out, StaticTextString(doc_->parser->catalog, *st));
    }
    *out = Text("");
    return S_FALSE;
}

HRESULT TextObject::get_ColorR(uint8_t* out) { return Color(&Rgba::r, out); }
HRESULT TextObject::get_ColorG(uint8_t* out) { return Color(&Rgba::g, out); }
HRESULT TextObject::get_ColorB(uint8_t* out) { return Color(&Rgba::b, out); }
HRESULT TextObject::get_ColorA(uint8_t* out) { return Color(&Rgba::a, out); }

// Only edit texts carry a variable name; the others get "" and S_FALSE.
HRESULT TextObject::get_VariableName(BSTR* out) {
    if (!out) return E_POINTER;
    const EditTextDef* e = Edit();
    *out = Text(e ? e->variableName : "");
    return e ? S_OK : S_FALSE;
}

HRESULT TextObject::get_UsingFontHeight(int32_t* out) { return EditNumber(Edit() ? Edit()->fontHeight : 0, out); }
HRESULT TextObject::get_LeftMargin(int32_t* out) { return EditNumber(Edit() ? Edit()->leftMargin : 0, out); }
HRESULT TextObject::get_RightMargin(int32_t* out) { return EditNumber(Edit() ? Edit()->rightMargin : 0, out); }
HRESULT TextObject::get_Indent(int32_t* out) { return EditNumber(Edit() ? Edit()->indent : 0, out); }
HRESULT TextObject::get_Leading(int32_t* out) { return EditNumber(Edit() ? Edit()->leading : 0, out); }
HRESULT TextObject::get_IsWordWrap(VARIANT_BOOL* out) { return EditFlag(editflag::WordWrap, out); }
HRESULT TextObject::get_IsMultiline(VARIANT_BOOL* out) { return EditFlag(editflag::Multiline, out); }
HRESULT TextObject::get_IsPassword(VARIANT_BOOL* out) { return EditFlag(editflag::Password, out); }
HRESULT TextObject::get_IsReadOnly(VARIANT_BOOL* out) { return EditFlag(editflag::ReadOnly, out); }
HRESULT TextObject::get_IsAutoSize(VARIANT_BOOL* out) { return EditFlag(editflag::AutoSize, out); }

HRESULT TextObject::ExportText(BSTR path) {
    const std::string to = Utf8FromBstr(path);
    return ItemOperation(
        doc_, [&](MovieDocument& doc) { return ExportTextFile(*doc.parser, item_->characterId, to); }, &to);
}

HRESULT TextObject::ReplaceText(BSTR text, uint32_t, uint32_t oleColor, uint8_t alpha) {
    const std::string newText = Utf8FromBstr(text);
    // An OLE colour is 0x00BBGGRR, so 0x00336699 gives r 0x99, g 0x66 and b 0x33; the alpha
    // argument becomes the fourth channel.
    const Rgba color{static_cast<uint8_t>(oleColor & 0xff), static_cast<uint8_t>((oleColor >> 8) & 0xff),
                     static_cast<uint8_t>((oleColor >> 16) & 0xff), alpha};
    return ItemOperation(
        doc_, [&](MovieDocument& doc) { return tarnel::ReplaceText(doc, newText, item_->characterId, color); });
}

std::span<const Member> TextObject::Members() const {
    static const std::vector<Member> table = WithCommon({
        Get<&IFlashText::get_UsingFontName>("UsingFontName", text_id::UsingFontName),
        Get<&IFlashText::get_UsingFontID>("UsingFontID", text_id::UsingFontID),
        Get<&IFlashText::get_TextString>("TextString", text_id::TextString),
        Get<&IFlashText::get_ColorR>("ColorR", text_id::ColorR),
        Get<&IFlashText::get_ColorG>("ColorG", text_id::ColorG),
        Get<&IFlashText::get_ColorB>("ColorB", text_id::ColorB),
        Get<&IFlashText::get_ColorA>("ColorA", text_id::ColorA),
        Get<&IFlashText::get_VariableName>("VariableName", text_id::VariableName),
        Get<&IFlashText::get_UsingFontHeight>("UsingFontHeight", text_id::UsingFontHeight),
        Get<&IFlashText::get_LeftMargin>("LeftMargin", text_id::LeftMargin),
        Get<&IFlashText::get_RightMargin>("RightMargin", text_id::RightMargin),
        Get<&IFlashText::get_Indent>("Indent", text_id::Indent),
        Get<&IFlashText::get_Leading>("Leading", text_id::Leading),
        Get<&IFlashText::get_IsWordWrap>("IsWordWrap", text_id::IsWordWrap),
        Get<&IFlashText::get_IsMultiline>("IsMultiline", text_id::IsMultiline),
        Get<&IFlashText::get_IsPassword>("IsPassword", text_id::IsPassword),
        Get<&IFlashText::get_IsReadOnly>("IsReadOnly", text_id::IsReadOnly),
        Get<&IFlashText::get_IsAutoSize>("IsAutoSize", text_id::IsAutoSize),
        Call<&IFlashText::ExportSWF>("ExportSWF", text_id::ExportSWF),
        Call<&IFlashText::ExportText>("ExportText", text_id::ExportText),
        Call<&IFlashText::ReplaceText>("ReplaceText", text_id::ReplaceText),
    });
    return table;
}

// ---- frames

HRESULT FrameObject::get_FrameIndex(int32_t* out) { return Give(out, frame_->index + 1); }
HRESULT FrameObject::get_ItemCount(int32_t* out) { return Give(out, frame_->RowCount()); }

// A negative index is rejected before the size_t conversion, where -1 would become a huge value;
// Row answers null past the end, and Missing then gives 0 and S_FALSE.
#define TARNEL_ROW_GETTER(Name, T, expr)                                       \
    HRESULT FrameObject::get_##Name(int32_t index, T* out) {                   \
        const FrameRow* r = index >= 0 ? frame_->Row(size_t(index)) : nullptr; \
        if (!r) return Missing(out);                                           \
        return Give(out, expr);                                                \
    }
TARNEL_ROW_GETTER(Depth, int32_t, r->depth)
TARNEL_ROW_GETTER(CharacterType, int32_t, r->characterType)
TARNEL_ROW_GETTER(CharacterID, uint32_t, r->characterId)
TARNEL_ROW_GETTER(TranslateX, int32_t, r->translateX)
TARNEL_ROW_GETTER(TranslateY, int32_t, r->translateY)
TARNEL_ROW_GETTER(ScaleX, float, r->scaleX)
TARNEL_ROW_GETTER(ScaleY, float, r->scaleY)
TARNEL_ROW_GETTER(RotateSkew1th, float, r->rotateSkew1th)
TARNEL_ROW_GETTER(RotateSkew2nd, float, r->rotateSkew2nd)
#undef TARNEL_ROW_GETTER

HRESULT FrameObject::get_CharacterName(int32_t index, BSTR* out) {
    // A BSTR is allocated on both paths, so the caller always receives a string to free.
    if (!out) return E_POINTER;
    const FrameRow* r = index >= 0 ? frame_->Row(size_t(index)) : nullptr;
    *out = Text(r ? r->characterName : "");
    return r ? S_OK : S_FALSE;
}

HRESULT FrameObject::get_ColorTransform(int32_t index, BSTR* out) {
    if (!out) return E_POINTER;
    const FrameRow* r = index >= 0 ? frame_->Row(size_t(index)) : nullptr;
    *out = Text(r ? r->ColorTransformText() : "");
    return r ? S_OK : S_FALSE;
}

HRESULT FrameObject::ExportSWF(BSTR path) {
    return ExportSwfTo(doc_, path, true, [this](const MovieDocument& doc, const std::string& to) {
        // The export is addressed by the owner's id and the 1-based frame number, the same number
        // FrameIndex reports.
        return ExportFrameSwf(doc, frame_->ownerId, frame_->index + 1, to);
    });
}

std::span<const Member> FrameObject::Members() const {
    // The order follows the IFlashFrame slots; it has no common part because a frame is not a
    // character.
    static constexpr Member kTable[] = {
        Get<&IFlashFrame::get_FrameIndex>("FrameIndex", frame_id::FrameIndex),
        Get<&IFlashFrame::get_ItemCount>("ItemCount", frame_id::ItemCount),
        Get<&IFlashFrame::get_Depth>("Depth", frame_id::Depth),
        Get<&IFlashFrame::get_CharacterType>("CharacterType", frame_id::CharacterType),
        Get<&IFlashFrame::get_CharacterID>("CharacterID", frame_id::CharacterID),
        Get<&IFlashFrame::get_CharacterName>("CharacterName", frame_id::CharacterName),
        Get<&IFlashFrame::get_TranslateX>("TranslateX", frame_id::TranslateX),
        Get<&IFlashFrame::get_TranslateY>("TranslateY", frame_id::TranslateY),
        Get<&IFlashFrame::get_ScaleX>("ScaleX", frame_id::ScaleX),
        Get<&IFlashFrame::get_ScaleY>("ScaleY", frame_id::ScaleY),
        Get<&IFlashFrame::get_RotateSkew1th>("RotateSkew1th", frame_id::RotateSkew1th),
        Get<&IFlashFrame::get_RotateSkew2nd>("RotateSkew2nd", frame_id::RotateSkew2nd),
        Get<&IFlashFrame::get_ColorTransform>("ColorTransform", frame_id::ColorTransform),
        Call<&IFlashFrame::ExportSWF>("ExportSWF", frame_id::ExportSWF),
    };
    return kTable;
}

// ---- sprites

HRESULT SpriteObject::get_SubFrameCount(int32_t* out) { return Give(out, item_->subFrames.size()); }

// out is cleared first, so every failure path leaves it null.
HRESULT SpriteObject::get_SubFrameItem(int32_t index, IFlashFrame** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (index < 0 || size_t(index) >= item_->subFrames.size()) {
        // Unlike the other objects, this error goes to the target stored in the object and not to
        // the process target.
        PostEvent(eventTarget_, kMsgErrorEvent, error_code::IndexOutOfRange);
        return S_FALSE;
    }
    // The cache only grows, up to the current sub-frame count, so repeated requests for an index
    // return the same frame object.
    if (frames_.size() < item_->subFrames.size()) frames_.resize(item_->subFrames.size());
    ComPtr<FrameObject>& slot = frames_[size_t(index)];
    if (!slot) slot = MakeObject<FrameObject>(doc_, &item_->subFrames[size_t(index)]);
    *out = ComPtr<IFlashFrame>(slot).Detach();
    return S_OK;
}

std::span<const Member> SpriteObject::Members() const {
    static const std::vector<Member> table = WithCommon({
        Get<&IFlashSprite::get_SubFrameCount>("SubFrameCount", sprite_id::SubFrameCount),
        Get<&IFlashSprite::get_SubFrameItem>("SubFrameItem", sprite_id::SubFrameItem),
        Call<&IFlashSprite::ExportSWF>("ExportSWF", sprite_id::ExportSWF),
    });
    return table;
}

// ---- scripts

HRESULT ScriptObject::get_OwnerType(int32_t* out) { return Give(out, script_->ownerKind); }
// The reported id comes from ReportedId, which can differ from the ownerId that ScriptName uses.
HRESULT ScriptObject::get_OwnerID(uint32_t* out) { return Give(out, script_->ReportedId()); }

// The text is built once and cached together with its line count; the lock keeps a concurrent
// first read from building it twice.
const std::string* ScriptObject::MadeText() {
    if (!doc_ || !doc_->parser || !doc_->parser->loaded) {
        PostEvent(Process().eventTarget.load(), kMsgErrorEvent, error_code::NoMovie);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(textLock_);
    if (!text_) {
        text_ = ScriptItemSourceText(*doc_, *script_).text;
        lineCount_ = as2::LineCountOf(*text_);
    }
    return &*text_;
}

// Clears the cache under the same lock, so the next read builds the text again from the movie.
void ScriptObject::ForgetText() {
    std::lock_guard<std::mutex> lock(textLock_);
    text_.reset();
    lineCount_ = 0;
}

HRESULT ScriptObject::get_ScriptText(BSTR* out) {
    const std::string* text = MadeText();
    // Without a movie the client gets "" and S_FALSE; a NoMovie event has already been posted.
    const HRESULT hr = GiveText(out, text ? *text : std::string());
    return text ? hr : S_FALSE;
}

HRESULT ScriptObject::get_LineCount(int32_t* out) {
    if (!out) return E_POINTER;
    const std::string* text = MadeText();
    *out = text ? lineCount_ : 0;
    return text ? S_OK : S_FALSE;
}

HRESULT ScriptObject::ExportAS(BSTR pathText) {
    const uint32_t target = Process().eventTarget.load();
    const std::string path = Utf8FromBstr(pathText);
    // The text is built before the folder check, so a missing movie is reported ahead of a missing
    // folder.
    const std::string* text = MadeText();
    if (!text) return S_FALSE;
    if (!PathFolderExists(path)) {
        PostEvent(target, kMsgErrorEvent, error_code::FolderMissing);
        return S_FALSE;
    }
    // Binary mode writes the text bytes unchanged, and trunc replaces any older file.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(text->data(), static_cast<std::streamsize>(text->size()));
    // The stream is closed before the check, so a failure while flushing also counts as
    // SaveFailed.
    file.close();
    if (!file) {
        PostEvent(target, kMsgErrorEvent, errc::SaveFailed);
        return S_FALSE;
    }
    return S_OK;
}

HRESULT ScriptObject::get_ScriptName(BSTR* out) {
    const char* stem = nullptr;
    // Names come from the owner kind and ownerId, e.g. a button owner 5 gives "button5", and a
    // sprite owner 7 gives "sprite7" unless it is an ActionScript 2 class.
    switch (script_->ownerKind) {
        case KindButton: stem = "button"; break;
        case KindSprite:
            // An ActionScript 2 class goes by its class name.
            if (doc_ && doc_->parser && doc_->parser->loaded &&
                as2::IsPackageClassItem(doc_->parser->catalog, *script_, doc_->parser->image.version))
                return GiveText(out, as2::PackageClassName(doc_->parser->catalog, script_->ownerId));
            stem = "sprite";
            break;
        case 10: stem = "script"; break;
        // These items carry their own stored name, which is returned as it is.
        case 13: return GiveText(out, script_->name);
        default: return GiveText(out, "MainMovie");
    }
    return GiveText(out, stem + std::to_string(script_->ownerId));
}

std::span<const Member> ScriptObject::Members() const {
    // The order follows the IFlashScript slots; scripts are not characters, so there is no common
    // part.
    static constexpr Member kTable[] = {
        Get<&IFlashScript::get_OwnerType>("OwnerType", script_id::OwnerType),
        Get<&IFlashScript::get_OwnerID>("OwnerID", script_id::OwnerID),
        Get<&IFlashScript::get_LineCount>("LineCount", script_id::LineCount),
        Get<&IFlashScript::get_ScriptText>("ScriptText", script_id::ScriptText),
        Get<&IFlashScript::get_ScriptName>("ScriptName", script_id::ScriptName),
        Call<&IFlashScript::ExportAS>("ExportAS", script_id::ExportAS),
    };
    return kTable;
}

} // namespace tarnel::com
