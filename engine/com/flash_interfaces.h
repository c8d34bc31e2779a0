#pragma once
// The dual interfaces of the Tarnel server, as clients see them: every
// member is reachable through its vtable slot and through IDispatch by the
// dispatch ids of tarnel_ids.h. Every member returns S_OK or S_FALSE; the
// reason of a failure arrives as an OnErrorEvents code.
//
// Integer properties are VT_I4 unless their type says otherwise; booleans
// are VARIANT_BOOL; strings are BSTRs the caller frees; interface results
// carry a reference for the caller.
#include "engine/com/tarnel_ids.h"
#include "platform/connection_point.h"

namespace tarnel::com {

// Properties shared by the character items (not a registered interface of
// its own: each item interface repeats them in its first slots).
struct IFlashCharacter : IDispatch {
    virtual HRESULT get_TagTypeName(BSTR* out) = 0;
    virtual HRESULT get_TagTypeID(int32_t* out) = 0;
    virtual HRESULT get_CharacterID(uint32_t* out) = 0;
    virtual HRESULT get_DataOffset(uint32_t* out) = 0;
    virtual HRESULT get_DataSize(uint32_t* out) = 0;
    virtual HRESULT get_BoundXmin(int32_t* out) = 0;
    virtual HRESULT get_BoundXmax(int32_t* out) = 0;
    virtual HRESULT get_BoundYmin(int32_t* out) = 0;
    virtual HRESULT get_BoundYmax(int32_t* out) = 0;
};

struct IFlashImage : IFlashCharacter {
    static constexpr IID kIid = kIidFlashImage;
    using Base = IDispatch;
    virtual HRESULT get_Format(uint8_t* out) = 0;
    virtual HRESULT ExportSWF(BSTR path) = 0;
    virtual HRESULT ExportImage(BSTR path) = 0;
    virtual HRESULT ExportBitmap(BSTR path) = 0;
    virtual HRESULT ReplaceImage(BSTR path) = 0;
};

struct IFlashShape : IFlashCharacter {
    static constexpr IID kIid = kIidFlashShape;
    using Base = IDispatch;
    virtual HRESULT ExportSWF(BSTR path) = 0;
    // Answers S_FALSE and writes nothing: a shape's SVG comes from the batch
    // export, or from IFlashMainExt::ExportShapeSVG.
    virtual HRESULT ExportSVG(BSTR path) = 0;
};

struct IFlashMorph : IFlashCharacter {
    static constexpr IID kIid = kIidFlashMorph;
    using Base = IDispatch;
    virtual HRESULT ExportSWF(BSTR path) = 0;
};

struct IFlashSound : IFlashCharacter {
    static constexpr IID kIid = kIidFlashSound;
    using Base = IDispatch;
    virtual HRESULT get_Format(uint8_t* out) = 0;
    virtual HRESULT get_SampleRate(uint8_t* out) = 0;
    virtual HRESULT get_SampleSize(uint8_t* out) = 0;
    virtual HRESULT get_SampleType(uint8_t* out) = 0;
    virtual HRESULT get_SampleCount(uint32_t* out) = 0;
    virtual HRESULT get_IsStreamSound(VARIANT_BOOL* out) = 0;
    virtual HRESULT ExportSWF(BSTR path) = 0;
    virtual HRESULT ExportSound(BSTR path) = 0;
    virtual HRESULT ReplaceSound(BSTR path) = 0;
};

struct IFlashVideo : IFlashCharacter {
    static constexpr IID kIid = kIidFlashVideo;
    using Base = IDispatch;
    virtual HRESULT ExportSWF(BSTR path) = 0;
    virtual HRESULT ExportFLV(BSTR path) = 0;
};

struct IFlashFont : IFlashCharacter {
    static constexpr IID kIid = kIidFlashFont;
    using Base = IDispatch;
    virtual HRESULT get_FontName(BSTR* out) = 0;
    virtual HRESULT get_Encoding(uint8_t* out) = 0;
    virtual HRESULT get_LanguageCode(uint8_t* out) = 0;
    virtual HRESULT get_IsItalic(VARIANT_BOOL* out) = 0;
    virtual HRESULT get_IsBold(VARIANT_BOOL* out) = 0;
    virtual HRESULT get_CodeTable(BSTR* out) = 0;
    virtual HRESULT ExportSWF(BSTR path) = 0;
};

// Colour, font and text properties answer S_FALSE (with 0 or "") when the
// record does not carry them; the layout properties exist for edit texts only.
struct IFlashText : IFlashCharacter {
    static constexpr IID kIid = kIidFlashText;
    using Base = IDispatch;
    virtual HRESULT get_UsingFontName(BSTR* out) = 0;
    virtual HRESULT get_UsingFontID(uint32_t* out) = 0;
    virtual HRESULT get_TextString(BSTR* out) = 0;
    virtual HRESULT get_ColorR(uint8_t* out) = 0;
    virtual HRESULT get_ColorG(uint8_t* out) = 0;
    virtual HRESULT get_ColorB(uint8_t* out) = 0;
    virtual HRESULT get_ColorA(uint8_t* out) = 0;
    virtual HRESULT get_VariableName(BSTR* out) = 0;
    virtual HRESULT get_UsingFontHeight(int32_t* out) = 0;
    virtual HRESULT get_LeftMargin(int32_t* out) = 0;
    virtual HRESULT get_RightMargin(int32_t* out) = 0;
    virtual HRESULT get_Indent(int32_t* out) = 0;
    virtual HRESULT get_Leading(int32_t* out) = 0;
    virtual HRESULT get_IsWordWrap(VARIANT_BOOL* out) = 0;
    virtual HRESULT get_IsMultiline(VARIANT_BOOL* out) = 0;
    virtual HRESULT get_IsPassword(VARIANT_BOOL* out) = 0;
    virtual HRESULT get_IsReadOnly(VARIANT_BOOL* out) = 0;
    virtual HRESULT get_IsAutoSize(VARIANT_BOOL* out) = 0;
    virtual HRESULT ExportSWF(BSTR path) = 0;
    virtual HRESULT ExportText(BSTR path) = 0;
    // The first argument is the new text itself; the font id is not used.
    virtual HRESULT ReplaceText(BSTR text, uint32_t fontId, uint32_t oleColor, uint8_t alpha) = 0;
};

struct IFlashButton : IFlashCharacter {
    static constexpr IID kIid = kIidFlashButton;
    using Base = IDispatch;
    virtual HRESULT ExportSWF(BSTR path) = 0;
};

struct IFlashFrame : IDispatch {
    static constexpr IID kIid = kIidFlashFrame;
    using Base = IDispatch;
    virtual HRESULT get_FrameIndex(int32_t* out) = 0; // 1-based
    virtual HRESULT get_ItemCount(int32_t* out) = 0;
    // Per placed object by 0-based index; an index not below ItemCount gives
    // 0 or "" and S_FALSE without an event.
    virtual HRESULT get_Depth(int32_t index, int32_t* out) = 0;
    virtual HRESULT get_CharacterType(int32_t index, int32_t* out) = 0;
    virtual HRESULT get_CharacterID(int32_t index, uint32_t* out) = 0;
    virtual HRESULT get_CharacterName(int32_t index, BSTR* out) = 0;
    virtual HRESULT get_TranslateX(int32_t index, int32_t* out) = 0;
    virtual HRESULT get_TranslateY(int32_t index, int32_t* out) = 0;
    virtual HRESULT get_ScaleX(int32_t index, float* out) = 0;
    virtual HRESULT get_ScaleY(int32_t index, float* out) = 0;
    virtual HRESULT get_RotateSkew1th(int32_t index, float* out) = 0;
    virtual HRESULT get_RotateSkew2nd(int32_t index, float* out) = 0;
    virtual HRESULT get_ColorTransform(int32_t index, BSTR* out) = 0;
    virtual HRESULT ExportSWF(BSTR path) = 0;
};

struct IFlashSprite : IFlashCharacter {
    static constexpr IID kIid = kIidFlashSprite;
    using Base = IDispatch;
    virtual HRESULT get_SubFrameCount(int32_t* out) = 0;
    virtual HRESULT get_SubFrameItem(int32_t index, IFlashFrame** out) = 0;
    virtual HRESULT ExportSWF(BSTR path) = 0;
};

struct IFlashScript : IDispatch {
    static constexpr IID kIid = kIidFlashScript;
    using Base = IDispatch;
    virtual HRESULT get_OwnerType(int32_t* out) = 0;
    virtual HRESULT get_OwnerID(uint32_t* out) = 0;
    virtual HRESULT get_LineCount(int32_t* out) = 0;
    virtual HRESULT get_ScriptText(BSTR* out) = 0;
    virtual HRESULT get_ScriptName(BSTR* out) = 0;
    virtual HRESULT ExportAS(BSTR path) = 0;
};

struct IFlashOther : IFlashCharacter {
    static constexpr IID kIid = kIidFlashOther;
    using Base = IDispatch;
};

// Export formats. The enumerators hand out the available codes of their kind
// one per call, then 0 with S_FALSE, and start over.
struct IConfig : IDispatch {
    static constexpr IID kIid = kIidConfig;
    using Base = IDispatch;
    enum Kind : int { Image, Shape, Morph, Sound, Video, Font, Text, Button, Sprite, Script, Frame, KindCount };
    virtual HRESULT NextExportType(Kind kind, int32_t* out) = 0;
    virtual HRESULT get_CurExportType(Kind kind, int32_t* out) = 0;
    virtual HRESULT put_CurExportType(Kind kind, int32_t value) = 0;
};

// The outgoing interface: a client's sink answers to this id and receives
// OnParseProcess, OnExportProcess and OnErrorEvents through Invoke.
struct IFlashMainEvents : IDispatch {
    static constexpr IID kIid = kIidFlashMainEvents;
    using Base = IDispatch;
};

struct IFlashMain : IDispatch {
    static constexpr IID kIid = kIidFlashMain;
    using Base = IDispatch;
    virtual HRESULT get_Version(double* out) = 0;
    virtual HRESULT get_Name(BSTR* out) = 0;
    virtual HRESULT get_Company(BSTR* out) = 0;
    virtual HRESULT get_Description(BSTR* out) = 0;
    virtual HRESULT get_FileName(BSTR* out) = 0;
    virtual HRESULT get_SWFDataAddr(int64_t* out) = 0; // in-process only
    virtual HRESULT get_SWFDataSize(uint32_t* out) = 0;
    virtual HRESULT get_SWFVersion(uint8_t* out) = 0;
    virtual HRESULT get_IsCompressed(VARIANT_BOOL* out) = 0;
    virtual HRESULT get_FrameCount(int32_t* out) = 0;
    virtual HRESULT get_FrameRateOrg(float* out) = 0;
    virtual HRESULT get_FrameRate(float* out) = 0;
    virtual HRESULT put_FrameRate(float value) = 0;
    virtual HRESULT get_MovieWidth(int32_t* out) = 0;
    virtual HRESULT put_MovieWidth(int32_t value) = 0;
    virtual HRESULT get_MovieHeight(int32_t* out) = 0;
    virtual HRESULT put_MovieHeight(int32_t value) = 0;
    virtual HRESULT get_BackgroundColor(uint32_t* out) = 0; // 0x00BBGGRR
    virtual HRESULT put_BackgroundColor(uint32_t value) = 0;
    virtual HRESULT get_IsFlashFile(BSTR path, VARIANT_BOOL* out) = 0;
    virtual HRESULT get_IsModified(VARIANT_BOOL* out) = 0;
    virtual HRESULT OpenFileFromSWF(BSTR path) = 0;
    virtual HRESULT OpenFileFromEXE(BSTR path) = 0;
    virtual HRESULT SaveFile() = 0;
    virtual HRESULT SaveFileAsEXE(BSTR path, uint8_t compressLevel) = 0;
    virtual HRESULT SaveFileAsSWF(BSTR path, uint8_t compressLevel) = 0;
    virtual HRESULT CloseFile() = 0;
    virtual HRESULT ParseSWF() = 0;
    virtual HRESULT AddExport(uint32_t id, uint8_t kind) = 0;
    // Start the export worker on the queue, on one kind's group, or on
    // everything; progress arrives as OnExportProcess 0 ... 100.
    virtual HRESULT ExportBatch(BSTR outputDir) = 0;
    virtual HRESULT ExportGroup(BSTR outputDir, uint8_t group) = 0;
    virtual HRESULT ExportAllRes(BSTR outputDir) = 0;
    virtual HRESULT ExportFLA(BSTR outputDir, uint8_t level) = 0;
    virtual HRESULT EXE2SWF(BSTR exePath, BSTR swfPath) = 0;
    virtual HRESULT SWF2EXE(BSTR swfPath, BSTR exePath) = 0;
    virtual HRESULT get_FlashImageCount(int32_t* out) = 0;
    virtual HRESULT get_FlashImageItem(int32_t index, IFlashImage** out) = 0;
    virtual HRESULT get_FlashShapeCount(int32_t* out) = 0;
    virtual HRESULT get_FlashShapeItem(int32_t index, IFlashShape** out) = 0;
    virtual HRESULT get_FlashMorphCount(int32_t* out) = 0;
    virtual HRESULT get_FlashMorphItem(int32_t index, IFlashMorph** out) = 0;
    virtual HRESULT get_FlashSoundCount(int32_t* out) = 0;
    virtual HRESULT get_FlashSoundItem(int32_t index, IFlashSound** out) = 0;
    virtual HRESULT get_FlashVideoCount(int32_t* out) = 0;
    virtual HRESULT get_FlashVideoItem(int32_t index, IFlashVideo** out) = 0;
    virtual HRESULT get_FlashFontCount(int32_t* out) = 0;
    virtual HRESULT get_FlashFontItem(int32_t index, IFlashFont** out) = 0;
    virtual HRESULT get_FlashTextCount(int32_t* out) = 0;
    virtual HRESULT get_FlashTextItem(int32_t index, IFlashText** out) = 0;
    virtual HRESULT get_FlashButtonCount(int32_t* out) = 0;
    virtual HRESULT get_FlashButtonItem(int32_t index, IFlashButton** out) = 0;
    virtual HRESULT get_FlashSpriteCount(int32_t* out) = 0;
    virtual HRESULT get_FlashSpriteItem(int32_t index, IFlashSprite** out) = 0;
    virtual HRESULT get_FlashFrameCount(int32_t* out) = 0;
    virtual HRESULT get_FlashFrameItem(int32_t index, IFlashFrame** out) = 0;
    virtual HRESULT get_FlashScriptCount(int32_t* out) = 0;
    virtual HRESULT get_FlashScriptItem(int32_t index, IFlashScript** out) = 0;
    virtual HRESULT get_FlashOtherCount(int32_t* out) = 0;
    virtual HRESULT get_FlashOtherItem(int32_t index, IFlashOther** out) = 0;
    virtual HRESULT get_Config(IConfig** out) = 0;
    virtual HRESULT get_IsReady(VARIANT_BOOL* out) = 0;
    virtual HRESULT ReadHeaderInfo(BSTR path) = 0;
};

// Our own extension of FlashMain, reached by QueryInterface on it: what the
// command line needs beyond the interfaces above, whose layout stays as it is.
struct IFlashMainExt : IDispatch {
    static constexpr IID kIid = kIidFlashMainExt;
    using Base = IDispatch;
    // 0 none, 1 zlib, 2 LZMA: the signature F, C or Z of the attached header
    // or the parsed movie (error 1 without either).
    virtual HRESULT get_CompressionMethod(uint8_t* out) = 0;
    // Where the frame rectangle starts, in whole pixels (twips / 20, like
    // MovieWidth and MovieHeight).
    virtual HRESULT get_MovieXmin(int32_t* out) = 0;
    virtual HRESULT get_MovieYmin(int32_t* out) = 0;
    // 1 SWF file, 2 projector, 0 neither (S_FALSE); needs no open movie.
    virtual HRESULT get_FileKind(BSTR path, int32_t* out) = 0;
    // Why a file is no movie, for a person ("" when it is one).
    virtual HRESULT get_FileKindReason(BSTR path, BSTR* out) = 0;
    // Every record of a movie file, nested records after their sprite, one
    // line each: "record\tdepth\toffset\theaderSize\tlength\tcode\tname"; then
    // "fault\ttimelineOffset\tstopOffset\treason" per sprite cut short, and a
    // last line "end\tstop\tstopOffset\treason" (stop: End, NoEnd or Cut).
    // Needs no open movie; S_FALSE with the reason when the file cannot be read.
    virtual HRESULT get_RecordList(BSTR path, BSTR* out) = 0;
    // Whether the font at an index of the font list has a DefineFontInfo.
    virtual HRESULT get_FontHasInfo(int32_t index, VARIANT_BOOL* out) = 0;
    // The SVG of the shape at an index of the shape list, its bitmap fills
    // written beside it (error 13 when the folder is missing).
    virtual HRESULT ExportShapeSVG(int32_t index, BSTR path) = 0;
    // A single-item SWF of any list (1 to 9 as ItemKind, 11 frames, 12 others).
    virtual HRESULT ExportItemSWF(int32_t list, int32_t index, BSTR path) = 0;
    // Every script of the movie as files under their package folders.
    virtual HRESULT ExportScriptFiles(BSTR folder) = 0;
    // Lossless images in exports: 0 BMP, 2 PNG.
    virtual HRESULT get_LosslessImageFormat(uint8_t* out) = 0;
    virtual HRESULT put_LosslessImageFormat(uint8_t value) = 0;
    // Exports write every file directly into the output folder, without the
    // folders of the kinds.
    virtual HRESULT get_FlatExport(VARIANT_BOOL* out) = 0;
    virtual HRESULT put_FlatExport(VARIANT_BOOL value) = 0;
    // The last export's failures: "k of N failed" and one line per failed
    // item ("name: reason"); "" when nothing failed.
    virtual HRESULT get_ExportFailures(BSTR* out) = 0;
    // How many files the last export wrote for its entries.
    virtual HRESULT get_ExportWritten(int32_t* out) = 0;
    // The most a movie's body may take once inflated, in MB (error 31 above
    // it); applies to movies opened afterwards. TARNEL_MAX_BODY_MB sets the
    // first value, else 512.
    virtual HRESULT get_MaxBodyMB(uint32_t* out) = 0;
    virtual HRESULT put_MaxBodyMB(uint32_t value) = 0;
    // Stops a running export between two of its entries and waits for it;
    // the movie stays open. ExportWritten then counts the files written
    // before the stop. No progress 100 follows. S_FALSE when none runs.
    virtual HRESULT CancelExport() = 0;
};

} // namespace tarnel::com
