#pragma once
// The record header that precedes every tag body.
#include <cstdint>

#include "engine/core/bit_reader.h"
#include "engine/core/bit_writer.h"

namespace tarnel {

namespace tag {
// Tag codes the engine refers to by name.
enum : uint16_t {
    End = 0,
    ShowFrame = 1,
    DefineShape = 2,
    PlaceObject = 4,
    RemoveObject = 5,
    DefineBits = 6,
    DefineButton = 7,
    JPEGTables = 8,
    SetBackgroundColor = 9,
    DefineFont = 10,
    DefineText = 11,
    DoAction = 12,
    DefineFontInfo = 13,
    DefineSound = 14,
    StartSound = 15,
    DefineButtonSound = 17,
    SoundStreamHead = 18,
    SoundStreamBlock = 19,
    DefineBitsLossless = 20,
    DefineBitsJPEG2 = 21,
    DefineShape2 = 22,
    DefineButtonCxform = 23,
    Protect = 24,
    PlaceObject2 = 26,
    RemoveObject2 = 28,
    DefineShape3 = 32,
    DefineText2 = 33,
    DefineButton2 = 34,
    DefineBitsJPEG3 = 35,
    DefineBitsLossless2 = 36,
    DefineEditText = 37,
    DefineSprite = 39,
    FrameLabel = 43,
    SoundStreamHead2 = 45,
    DefineMorphShape = 46,
    DefineFont2 = 48,
    ExportAssets = 56,
    ImportAssets = 57,
    EnableDebugger = 58,
    DoInitAction = 59,
    DefineVideoStream = 60,
    VideoFrame = 61,
    DefineFontInfo2 = 62,
    EnableDebugger2 = 64,
    ScriptLimits = 65,
    SetTabIndex = 66,
    FileAttributes = 69,
    PlaceObject3 = 70,
    ImportAssets2 = 71,
    DoABCDefine = 72,
    DefineFontAlignZones = 73,
    CSMTextSettings = 74,
    DefineFont3 = 75,
    SymbolClass = 76,
    Metadata = 77,
    DefineScalingGrid = 78,
    DoABC = 82,
    DefineShape4 = 83,
    DefineMorphShape2 = 84,
    DefineSceneAndFrameLabelData = 86,
    DefineBinaryData = 87,
    DefineFontName = 88,
    StartSound2 = 89,
    DefineBitsJPEG4 = 90,
    DefineFont4 = 91,
    EnableTelemetry = 93,
};
} // namespace tag

struct TagRecord {
    uint16_t raw = 0;       // the first 16-bit word as stored
    uint16_t code = 0;      // raw >> 6
    uint32_t length = 0;    // body length in bytes
    uint8_t headerSize = 0; // 2 (short form) or 6 (long form)
};

// Reads a record header at the reader's (aligned) position. Returns the header
// size, or 0 when the header itself runs past the buffer.
unsigned ReadTagHeader(BitReader& r, TagRecord& out);

// Short form when length <= 62 and the code is not DefineSprite; long form
// otherwise (DefineSprite always long, so its header can be patched in place).
void WriteTagHeader(BitWriter& w, uint16_t code, uint32_t length);
// Header size the writer will use for such a record.
unsigned TagHeaderSize(uint16_t code, uint32_t length);

} // namespace tarnel
