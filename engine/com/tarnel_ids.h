/*
 * Fixes the identities the server and its clients agree on: GUIDs of the type library, the AppID,
 * each registered class and each interface, and the DISPIDs of each dispatch interface's members
 * grouped by namespace. Character item interfaces share item_id 1 ... 9 and number their own
 * members from 10. Frames, scripts, the main interface and its extension number from 1. Export and
 * error codes are plain integers that callers compare directly.
 */
#pragma once
// Identities of the Tarnel server: type library, AppID, classes, interfaces,
// and the dispatch ids of every member (including members that later work
// adds, so their ids never move).
#include "platform/dispatch.h"

namespace tarnel::com {

// Both appear in kServer, so registration and unregistration use them.
constexpr GUID kTypeLibId = GuidLiteral("{761CEF73-8BD8-4613-9E39-014F5466B530}");
constexpr GUID kAppId = GuidLiteral("{3F5543E0-5C5D-45E8-B005-338C8C7A2A4A}");

// FlashMain's CLSID is the one DllGetClassObject serves; the rest are registered in kClasses but
// refused there.
constexpr CLSID kClsidFlashMain = GuidLiteral("{CA5843D5-18E4-453A-B12C-1F073CE570DF}");
constexpr CLSID kClsidFlashImage = GuidLiteral("{6E9C1B05-4AAC-439D-AE95-387A38208226}");
constexpr CLSID kClsidFlashShape = GuidLiteral("{BE21375E-EBFA-4E1E-9385-633321F0DB59}");
constexpr CLSID kClsidFlashMorph = GuidLiteral("{3CA9FCEA-0D9F-419E-A591-FF6A9D70884B}");
constexpr CLSID kClsidFlashSound = GuidLiteral("{E8254598-3B16-42D4-83EE-EEBB2924C911}");
constexpr CLSID kClsidFlashVideo = GuidLiteral("{144FE6AC-83A1-4330-9468-BD10C5856CAF}");
constexpr CLSID kClsidFlashFont = GuidLiteral("{95B5B0A4-C372-4368-8380-C079ED5AF7B3}");
constexpr CLSID kClsidFlashText = GuidLiteral("{5AFDC488-E341-4CB1-8672-4B6961DB76B1}");
constexpr CLSID kClsidFlashButton = GuidLiteral("{C8389AAF-7500-41B1-A415-27B7ED877AAF}");
constexpr CLSID kClsidFlashSprite = GuidLiteral("{8506D3DB-8D8C-47F8-9846-A285BB4114FC}");
constexpr CLSID kClsidFlashScript = GuidLiteral("{9FE88857-2BC8-418D-A119-2A83F1878AD1}");
constexpr CLSID kClsidFlashFrame = GuidLiteral("{921879A3-087D-49B8-9C78-BA335E8517F0}");
constexpr CLSID kClsidFlashOther = GuidLiteral("{93F8A211-5F57-4D7C-BBCE-0F9B2A18F0ED}");
constexpr CLSID kClsidConfig = GuidLiteral("{CDA5B4C0-9144-4DC0-835E-285252FC3250}");

// Compiled clients hold these values, so changing any one breaks them.
constexpr IID kIidFlashMain = GuidLiteral("{B304BDB3-5750-4308-AF14-DE61AEC65FB7}");
// The event interface, whose member ids follow in event_id.
constexpr IID kIidFlashMainEvents = GuidLiteral("{375631A7-2220-4B60-9601-07E7C385691E}");
constexpr IID kIidConfig = GuidLiteral("{7C9EEF41-742D-435B-B469-3B27FF5DB71F}");
constexpr IID kIidFlashImage = GuidLiteral("{6B00C86C-67F8-460B-AB94-88E7883D10F4}");
constexpr IID kIidFlashShape = GuidLiteral("{6D7EE7BF-633C-4B34-AB4F-47DED85825BA}");
constexpr IID kIidFlashMorph = GuidLiteral("{E2BDA8FE-5B13-40C1-8D97-ABDC04BE080D}");
constexpr IID kIidFlashSound = GuidLiteral("{5ABBE141-5B9C-4887-B436-FC429CA2451D}");
constexpr IID kIidFlashVideo = GuidLiteral("{D94E835F-209C-4678-995D-11C3307F736D}");
constexpr IID kIidFlashFont = GuidLiteral("{734DB6EB-818C-41A5-BF85-0974DC6980F0}");
constexpr IID kIidFlashText = GuidLiteral("{D84EBD1A-81A9-432A-B10E-661B6C6C5B76}");
constexpr IID kIidFlashButton = GuidLiteral("{B451B149-4785-4DDF-A98E-4BB6B23746EB}");
constexpr IID kIidFlashSprite = GuidLiteral("{4EBF8A21-7EB9-4CBF-9355-244DE08F528A}");
constexpr IID kIidFlashFrame = GuidLiteral("{836ED4A3-68E1-4466-91EF-5C520CD31339}");
constexpr IID kIidFlashScript = GuidLiteral("{6375F74D-6162-4329-A12F-5F026401EAB8}");
constexpr IID kIidFlashOther = GuidLiteral("{D714294B-6266-457F-A9A6-E080CBCCECAC}");
// Our extension interface of FlashMain (not in the type library).
constexpr IID kIidFlashMainExt = GuidLiteral("{5E0A7C31-2B94-4F6D-9C1E-8A73D25B60F4}");

// _IFlashMainEvents
namespace event_id {
// The parse worker posts 0 ... 99 while loading, then 100 unless cancelled.
constexpr DISPID OnParseProcess = 1;  // (UI1 percent)
constexpr DISPID OnExportProcess = 2; // (UI1 percent)
// The code is one of error_code's values.
constexpr DISPID OnErrorEvents = 3;   // (UI4 code)
} // namespace event_id

// IFlashMain
namespace main_id {
// Numbered 1 through 58 without gaps.
constexpr DISPID Version = 1, Name = 2, Company = 3, Description = 4, FileName = 5, SWFDataAddr = 6, SWFDataSize = 7,
                 SWFVersion = 8, IsCompressed = 9, FrameCount = 10, FrameRateOrg = 11, FrameRate = 12, MovieWidth = 13,
                 MovieHeight = 14, BackgroundColor = 15, IsFlashFile = 16, IsModified = 17, OpenFileFromSWF = 18,
                 OpenFileFromEXE = 19, SaveFile = 20, SaveFileAsEXE = 21, SaveFileAsSWF = 22, CloseFile = 23,
                 ParseSWF = 24, AddExport = 25, ExportBatch = 26, ExportGroup = 27, ExportAllRes = 28, ExportFLA = 29,
                 EXE2SWF = 30, SWF2EXE = 31, FlashImageCount = 32, FlashImageItem = 33, FlashShapeCount = 34,
                 FlashShapeItem = 35, FlashMorphCount = 36, FlashMorphItem = 37, FlashSoundCount = 38,
                 FlashSoundItem = 39, FlashVideoCount = 40, FlashVideoItem = 41, FlashFontCount = 42,
                 FlashFontItem = 43, FlashTextCount = 44, FlashTextItem = 45, FlashButtonCount = 46,
                 FlashButtonItem = 47, FlashSpriteCount = 48, FlashSpriteItem = 49, FlashFrameCount = 50,
                 FlashFrameItem = 51, FlashScriptCount = 52, FlashScriptItem = 53, FlashOtherCount = 54,
                 FlashOtherItem = 55, Config = 56, IsReady = 57, ReadHeaderInfo = 58;
} // namespace main_id

// Properties every character item has (all items but frames and scripts).
namespace item_id {
// Shared by every character item; the per-kind namespaces below start at 10 so they never collide
// with these.
constexpr DISPID TagTypeName = 1, TagTypeID = 2, CharacterID = 3, DataOffset = 4, DataSize = 5, BoundXmin = 6,
                 BoundXmax = 7, BoundYmin = 8, BoundYmax = 9;
} // namespace item_id

namespace image_id {
// Like every per-kind namespace, Image begins at 10.
constexpr DISPID Format = 10, ExportSWF = 11, ExportImage = 12, ExportBitmap = 13, ReplaceImage = 14;
}
namespace shape_id {
constexpr DISPID ExportSWF = 10, ExportSVG = 11;
}
namespace morph_id {
constexpr DISPID ExportSWF = 10;
}
namespace button_id {
constexpr DISPID ExportSWF = 10;
}
namespace sound_id {
constexpr DISPID Format = 10, SampleRate = 11, SampleSize = 12, SampleType = 13, SampleCount = 14, IsStreamSound = 15,
                 ExportSWF = 16, ExportSound = 17, ReplaceSound = 18;
}
namespace video_id {
constexpr DISPID ExportSWF = 10, ExportFLV = 11;
}
namespace font_id {
constexpr DISPID FontName = 10, Encoding = 11, LanguageCode = 12, IsItalic = 13, IsBold = 14, CodeTable = 15,
                 ExportSWF = 16;
}
namespace text_id {
// Text has the most members, reaching 30.
constexpr DISPID UsingFontName = 10, UsingFontID = 11, TextString = 12, ColorR = 13, ColorG = 14, ColorB = 15,
                 ColorA = 16, VariableName = 17, UsingFontHeight = 18, LeftMargin = 19, RightMargin = 20, Indent = 21,
                 Leading = 22, IsWordWrap = 23, IsMultiline = 24, IsPassword = 25, IsReadOnly = 26, IsAutoSize = 27,
                 ExportSWF = 28, ExportText = 29, ReplaceText = 30;
}
namespace sprite_id {
constexpr DISPID SubFrameCount = 10, SubFrameItem = 11, ExportSWF = 12;
}
namespace frame_id {
// Frames carry no item_id members, so they number from 1; their CharacterID is 5, not item_id's 3.
constexpr DISPID FrameIndex = 1, ItemCount = 2, Depth = 3, CharacterType = 4, CharacterID = 5, CharacterName = 6,
                 TranslateX = 7, TranslateY = 8, ScaleX = 9, ScaleY = 10, RotateSkew1th = 11, RotateSkew2nd = 12,
                 ColorTransform = 13, ExportSWF = 14;
}
namespace ext_id {
// Members of the FlashMain extension interface, 1 ... 16.
constexpr DISPID CompressionMethod = 1, MovieXmin = 2, MovieYmin = 3, FileKind = 4, FileKindReason = 5, RecordList = 6,
                 FontHasInfo = 7, ExportShapeSVG = 8, ExportItemSWF = 9, ExportScriptFiles = 10,
                 LosslessImageFormat = 11, FlatExport = 12, ExportFailures = 13, ExportWritten = 14, MaxBodyMB = 15,
                 CancelExport = 16;
}
namespace script_id {
// Scripts, like frames, have none of the shared item properties and start at 1.
constexpr DISPID OwnerType = 1, OwnerID = 2, LineCount = 3, ScriptText = 4, ScriptName = 5, ExportAS = 6;
}

// IConfig: the enumerators of the available codes, then the current codes,
// each in the order Image, Shape, Morph, Sound, Video, Font, Text, Button,
// Sprite, Script, Frame.
namespace config_id {
// Follows the listed order, so Image is 1, Sound (fourth) is 4 and Frame is 11.
constexpr DISPID FirstExportType = 1;     // ImageExportType ... FrameExportType = 1 ... 11
// Each current code sits 11 past its enumerator: Sound's is 4 + 11 = 15.
constexpr DISPID FirstCurExportType = 12; // ImageCurExportType ... FrameCurExportType = 12 ... 22
} // namespace config_id

// Export type codes.
namespace export_code {
constexpr int32_t Swf = 1, Image = 2, Svg = 3, Sound = 4, Flv = 5, Text = 6, Script = 7;
}

// Error codes carried by OnErrorEvents.
namespace error_code {
// Not contiguous: 3, 5 ... 12 and 24 ... 29 have no name here. Parsed raises NoMovie,
// RunParseWorker FileMissing and ReplaceScript IndexOutOfRange.
constexpr uint32_t NoMovie = 1, FileMissing = 2, NoMovieForExport = 4, FolderMissing = 13, IndexOutOfRange = 14,
                   EmptyExportList = 15, ExportListsDiffer = 16, BadMovie = 17, BatchWhileExporting = 18,
                   ExportWhileExporting = 19, BadImageExtension = 20, NoHeader = 21, LibraryNotPrepared = 22,
                   ExportItemsFailed = 23, SaveFailed = 30, BodyTooLarge = 31;
}

} // namespace tarnel::com
