#pragma once
// Parsed tag records. Each tag the catalog understands has a plain type whose
// fields follow the published SWF layout; everything else is a GenericTag.
// Parts that later issues decode (shape records, action lists, ABC blocks,
// glyph shapes) stay as bytes inside these types so those readers can fill
// in their own models without changing the catalog.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/filters.h"
#include "engine/core/geometry.h"
#include "engine/core/tag_record.h"

namespace tarnel {

struct Record;
using RecordPtr = std::unique_ptr<Record>;
using ByteVec = std::vector<uint8_t>;

// Any code without a structure of its own (End and ShowFrame included).
struct GenericTag {
    ByteVec body;
    bool operator==(const GenericTag&) const = default;
};

// DefineShape 2, 22, 32, 83. shapeData = styles and shape records.
struct ShapeDef {
    uint16_t id = 0;
    Rect bounds;
    Rect edgeBounds;    // DefineShape4 only
    uint8_t flags4 = 0; // DefineShape4: reserved, fill winding, non-scaling, scaling strokes
    ByteVec shapeData;
    bool operator==(const ShapeDef&) const = default;
};

// DefineMorphShape 46, 84. morphData = styles, start and end edges.
struct MorphShapeDef {
    uint16_t id = 0;
    Rect startBounds, endBounds;
    Rect startEdgeBounds, endEdgeBounds; // DefineMorphShape2 only
    uint8_t flags2 = 0;                  // DefineMorphShape2 stroke flags
    uint32_t endEdgesOffset = 0;
    ByteVec morphData;
    bool operator==(const MorphShapeDef&) const = default;
};

// DefineBits 6, DefineBitsJPEG2 21, DefineBitsJPEG3 35.
struct JpegImageDef {
    uint16_t id = 0;
    ByteVec imageData;
    ByteVec alphaData; // DefineBitsJPEG3: zlib-compressed alpha plane
    bool operator==(const JpegImageDef&) const = default;
};

// DefineBitsLossless 20, DefineBitsLossless2 36. zlibData is kept as stored
// so that saving writes the record unchanged; it is inflated only when the
// pixels are needed (InflateLosslessData), so a walk never pays for bitmaps.
struct LosslessImageDef {
    uint16_t id = 0;
    uint8_t format = 0; // 3 colour-mapped, 4 15-bit (20 only), 5 32-bit
    uint16_t width = 0, height = 0;
    uint8_t colorTableSize = 0; // format 3: entries - 1
    ByteVec zlibData;
    bool operator==(const LosslessImageDef&) const = default;
};

// PlaceObject 4.
struct PlaceObjectRec {
    uint16_t id = 0, depth = 0;
    Matrix matrix;
    bool hasColorTransform = false;
    CxForm colorTransform;
    bool operator==(const PlaceObjectRec&) const = default;
};

// Flags of PlaceObject2/3 (first flag byte).
namespace place {
enum : uint8_t {
    HasClipActions = 0x80,
    HasClipDepth = 0x40,
    HasName = 0x20,
    HasRatio = 0x10,
    HasColorTransform = 0x08,
    HasMatrix = 0x04,
    HasCharacter = 0x02,
    Move = 0x01,
};
// Second flag byte of PlaceObject3.
enum : uint8_t {
    OpaqueBackground = 0x40,
    HasVisible = 0x20,
    HasImage = 0x10,
    HasClassName = 0x08,
    HasCacheAsBitmap = 0x04,
    HasBlendMode = 0x02,
    HasFilterList = 0x01,
};
} // namespace place

// PlaceObject2 26 and PlaceObject3 70 (flags2 and the fields after it: 70 only).
struct PlaceObject2Rec {
    uint8_t flags = 0;
    uint8_t flags2 = 0;
    uint16_t depth = 0;
    std::string className;
    uint16_t id = 0;
    Matrix matrix;
    CxForm colorTransform{.hasAlpha = true};
    uint16_t ratio = 0;
    std::string name;
    uint16_t clipDepth = 0;
    std::vector<Filter> filters;
    uint8_t blendMode = 0;
    uint8_t bitmapCache = 0;
    uint8_t visible = 0;
    Rgba background;
    ByteVec clipActions; // CLIPACTIONS as stored, up to the end of the body
    bool Has(uint8_t f) const { return (flags & f) != 0; }
    bool Has2(uint8_t f) const { return (flags2 & f) != 0; }
    bool operator==(const PlaceObject2Rec&) const = default;
};

// RemoveObject 5 (id and depth), RemoveObject2 28 (depth only).
struct RemoveObjectRec {
    uint16_t id = 0, depth = 0;
    bool operator==(const RemoveObjectRec&) const = default;
};

struct ButtonCharRecord {
    uint8_t flags = 0; // reserved/blend/filter bits, then HitTest, Down, Over, Up
    uint16_t id = 0, depth = 0;
    Matrix matrix;
    CxForm colorTransform{.hasAlpha = true}; // DefineButton2 only
    std::vector<Filter> filters;             // when flags & 0x10
    uint8_t blendMode = 0;                   // when flags & 0x20
    bool operator==(const ButtonCharRecord&) const = default;
};

namespace buttonstate {
enum : uint8_t { HasBlendMode = 0x20, HasFilterList = 0x10, HitTest = 0x08, Down = 0x04, Over = 0x02, Up = 0x01 };
}

// DefineButton 7 and DefineButton2 34. actions: the action list (7) or the
// BUTTONCONDACTION list (34), as stored.
struct ButtonDef {
    uint16_t id = 0;
    uint8_t flags = 0; // DefineButton2: TrackAsMenu in bit 0
    std::vector<ButtonCharRecord> records;
    ByteVec actions;
    Rect measuredBounds; // union of the characters it shows (catalog)
    bool operator==(const ButtonDef&) const = default;
};

struct SetBackgroundColorRec {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const SetBackgroundColorRec&) const = default;
};

struct KerningPair {
    uint16_t code1 = 0, code2 = 0;
    int16_t adjustment = 0;
    bool operator==(const KerningPair&) const = default;
};

namespace fontflag {
enum : uint8_t {
    HasLayout = 0x80,
    ShiftJis = 0x40,
    SmallText = 0x20,
    Ansi = 0x10,
    WideOffsets = 0x08,
    WideCodes = 0x04,
    Italic = 0x02,
    Bold = 0x01,
};
}

// DefineFont 10, DefineFont2 48, DefineFont3 75. The glyph shapes stay as
// one block of bytes; glyphOffsets[i] is where glyph i starts inside it.
struct FontDef {
    uint16_t id = 0;
    uint8_t flags = 0;        // 48, 75
    uint8_t languageCode = 0; // 48, 75
    std::string name;         // 48, 75: the stored name bytes
    std::vector<uint32_t> glyphOffsets;
    ByteVec glyphShapes;
    bool hasCodeTableOffset = true; // a glyph-less font may end after its glyph count
    std::vector<uint16_t> codeTable;
    int16_t ascent = 0, descent = 0, leading = 0;
    std::vector<int16_t> advances;
    std::vector<Rect> glyphBounds;
    std::vector<KerningPair> kerning;
    size_t GlyphCount() const { return glyphOffsets.size(); }
    bool operator==(const FontDef&) const = default;
};

// DefineFontInfo 13 and DefineFontInfo2 62.
struct FontInfoDef {
    uint16_t fontId = 0;
    std::string name;
    uint8_t flags = 0;        // SmallText 0x20, ShiftJIS 0x10, ANSI 0x08, Italic 0x04, Bold 0x02, WideCodes 0x01
    uint8_t languageCode = 0; // 62 only
    std::vector<uint16_t> codeTable;
    bool operator==(const FontInfoDef&) const = default;
};

struct TextGlyph {
    uint32_t index = 0;
    int32_t advance = 0;
    bool operator==(const TextGlyph&) const = default;
};

struct TextRun {
    uint8_t flags = 0; // 0x08 HasFont, 0x04 HasColor, 0x02 HasYOffset, 0x01 HasXOffset (+ type bit)
    uint16_t fontId = 0;
    Rgba color;
    int16_t xOffset = 0, yOffset = 0;
    uint16_t height = 0;
    std::vector<TextGlyph> glyphs;
    bool operator==(const TextRun&) const = default;
};

// DefineText 11 and DefineText2 33.
struct StaticTextDef {
    uint16_t id = 0;
    Rect bounds;
    Matrix matrix;
    uint8_t glyphBits = 0, advanceBits = 0;
    std::vector<TextRun> runs;
    bool operator==(const StaticTextDef&) const = default;
};

namespace editflag {
enum : uint16_t {
    HasText = 0x8000,
    WordWrap = 0x4000,
    Multiline = 0x2000,
    Password = 0x1000,
    ReadOnly = 0x0800,
    HasTextColor = 0x0400,
    HasMaxLength = 0x0200,
    HasFont = 0x0100,
    HasFontClass = 0x0080,
    AutoSize = 0x0040,
    HasLayout = 0x0020,
    NoSelect = 0x0010,
    Border = 0x0008,
    WasStatic = 0x0004,
    Html = 0x0002,
    UseOutlines = 0x0001,
};
}

// DefineEditText 37. flags: the two flag bytes, first byte high.
struct EditTextDef {
    uint16_t id = 0;
    Rect bounds;
    uint16_t flags = 0;
    uint16_t fontId = 0;
    std::string fontClass;
    uint16_t fontHeight = 0;
    Rgba color;
    uint16_t maxLength = 0;
    uint8_t align = 0;
    uint16_t leftMargin = 0, rightMargin = 0, indent = 0;
    int16_t leading = 0;
    std::string variableName;
    std::string initialText;
    bool Has(uint16_t f) const { return (flags & f) != 0; }
    bool operator==(const EditTextDef&) const = default;
};

// DoAction 12 and DoInitAction 59 (spriteId: 59 only).
struct DoActionRec {
    uint16_t spriteId = 0;
    ByteVec actions;
    bool operator==(const DoActionRec&) const = default;
};

// DefineSound 14.
struct SoundDef {
    uint16_t id = 0;
    uint8_t format = 0, rate = 0, size = 0, type = 0;
    uint32_t sampleCount = 0;
    ByteVec data;
    bool operator==(const SoundDef&) const = default;
};

struct EnvelopePoint {
    uint32_t pos44 = 0;
    uint16_t left = 0, right = 0;
    bool operator==(const EnvelopePoint&) const = default;
};

struct SoundInfo {
    uint8_t flags =
        0; // SyncStop 0x20, SyncNoMultiple 0x10, HasEnvelope 0x08, HasLoops 0x04, HasOutPoint 0x02, HasInPoint 0x01
    uint32_t inPoint = 0, outPoint = 0;
    uint16_t loopCount = 0;
    std::vector<EnvelopePoint> envelope;
    bool operator==(const SoundInfo&) const = default;
};

// StartSound 15.
struct StartSoundRec {
    uint16_t soundId = 0;
    SoundInfo info;
    bool operator==(const StartSoundRec&) const = default;
};

// DefineButtonSound 17: one sound per state (OverUpToIdle, IdleToOverUp, OverUpToOverDown, OverDownToOverUp).
struct ButtonSoundDef {
    uint16_t buttonId = 0;
    std::array<uint16_t, 4> soundIds{};
    std::array<SoundInfo, 4> infos{};
    bool operator==(const ButtonSoundDef&) const = default;
};

// SoundStreamHead 18 and SoundStreamHead2 45.
struct SoundStreamHeadRec {
    uint8_t playback = 0; // first byte: reserved, rate, size, type
    uint8_t stream = 0;   // second byte: compression, rate, size, type
    uint16_t sampleCount = 0;
    bool hasLatencySeek = false; // MP3 streams
    int16_t latencySeek = 0;
    uint8_t Compression() const { return stream >> 4; }
    bool operator==(const SoundStreamHeadRec&) const = default;
};

// DefineButtonCxform 23.
struct ButtonCxformRec {
    uint16_t buttonId = 0;
    CxForm colorTransform;
    bool operator==(const ButtonCxformRec&) const = default;
};

// DefineSprite 39: its own timeline.
struct SpriteDef {
    uint16_t id = 0;
    uint16_t frameCount = 0; // replaced by the ShowFrame records counted
    std::vector<RecordPtr> children;
    Rect measuredBounds; // union of its first two frames (catalog)
    bool operator==(const SpriteDef& o) const;
};

// FrameLabel 43.
struct FrameLabelRec {
    std::string name;
    bool hasAnchor = false;
    uint8_t anchor = 0;
    bool operator==(const FrameLabelRec&) const = default;
};

struct AssetEntry {
    uint16_t id = 0;
    std::string name;
    bool operator==(const AssetEntry&) const = default;
};

// ExportAssets 56 and SymbolClass 76.
struct AssetListRec {
    std::vector<AssetEntry> assets;
    bool operator==(const AssetListRec&) const = default;
};

// ImportAssets 57 and ImportAssets2 71 (the two reserved bytes: 71 only).
struct ImportAssetsRec {
    std::string url;
    uint8_t reserved1 = 1, reserved2 = 0;
    std::vector<AssetEntry> assets;
    bool operator==(const ImportAssetsRec&) const = default;
};

// DefineVideoStream 60.
struct VideoStreamDef {
    uint16_t id = 0;
    uint16_t numFrames = 0, width = 0, height = 0;
    uint8_t flags = 0; // reserved, deblocking, smoothing
    uint8_t codec = 0;
    bool operator==(const VideoStreamDef&) const = default;
};

// VideoFrame 61.
struct VideoFrameRec {
    uint16_t streamId = 0, frameNum = 0;
    ByteVec data;
    bool operator==(const VideoFrameRec&) const = default;
};

// FileAttributes 69.
struct FileAttributesRec {
    uint32_t flags = 0;
    bool operator==(const FileAttributesRec&) const = default;
};

// DefineFontAlignZones 73; the zone table stays as bytes.
struct FontAlignZonesRec {
    uint16_t fontId = 0;
    uint8_t csmHint = 0; // the whole byte: hint in the top two bits
    ByteVec zones;
    bool operator==(const FontAlignZonesRec&) const = default;
};

// DoABC 82 (flags and name, then the ABC block) and its older form 72 (the
// block alone). The ABC block stays as bytes.
struct DoAbcRec {
    uint32_t flags = 0;
    std::string name;
    ByteVec abc;
    bool hasFlagsAndName = true; // false for code 72
    bool operator==(const DoAbcRec&) const = default;
};

struct NumberedName {
    uint32_t number = 0;
    std::string name;
    bool operator==(const NumberedName&) const = default;
};

// DefineSceneAndFrameLabelData 86.
struct SceneLabelsRec {
    std::vector<NumberedName> scenes; // frame offset, name
    std::vector<NumberedName> labels; // frame number, label
    bool operator==(const SceneLabelsRec&) const = default;
};

// DefineScalingGrid 78.
struct ScalingGridRec {
    uint16_t id = 0;
    Rect splitter;
    bool operator==(const ScalingGridRec&) const = default;
};

using RecordBody =
    std::variant<GenericTag, ShapeDef, MorphShapeDef, JpegImageDef, LosslessImageDef, PlaceObjectRec, PlaceObject2Rec,
                 RemoveObjectRec, ButtonDef, SetBackgroundColorRec, FontDef, FontInfoDef, StaticTextDef, EditTextDef,
                 DoActionRec, SoundDef, StartSoundRec, ButtonSoundDef, SoundStreamHeadRec, ButtonCxformRec, SpriteDef,
                 FrameLabelRec, AssetListRec, ImportAssetsRec, VideoStreamDef, VideoFrameRec, FileAttributesRec,
                 FontAlignZonesRec, DoAbcRec, SceneLabelsRec, ScalingGridRec>;

struct Record {
    TagRecord header;    // as read; header.code is the record's tag code
    uint32_t offset = 0; // of the record header in the movie image (0 when built in memory)
    RecordBody body;
    // Bytes after the parsed structure; written back so nothing is lost.
    ByteVec trailing;

    uint16_t Code() const { return header.code; }
    template <class T>
    T* As() {
        return std::get_if<T>(&body);
    }
    template <class T>
    const T* As() const {
        return std::get_if<T>(&body);
    }
    // Stored body length plus header size.
    uint32_t DataSize() const { return header.length + header.headerSize; }
};

// Codes whose records define a character id (filed in the character table).
bool DefinesCharacter(uint16_t code);
// The character id of a defining record (its first UI16), else 0.
uint16_t CharacterIdOf(const Record& rec);
// Generic records take their id from the first UI16 of the body.
uint16_t GenericId(const GenericTag& g);

// Same code, same fields, same trailing bytes (offsets and stored header
// forms are not compared: saving may change them).
bool SameRecord(const Record& a, const Record& b);

} // namespace tarnel
