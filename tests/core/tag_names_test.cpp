// The name of every tag code: the fixed table for 0-84 (its odd spellings
// included), the published names above it, numbers for the rest.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/core/tag_names.h"

namespace tarnel {
namespace {

// Expected names for codes 0-84, built once in a function-local static. Any code absent from the
// map is expected as its decimal number.
const std::map<uint16_t, std::string>& NamedCodes() {
    // Each string must match TagName character for character, including the spellings kept for 43
    // and 56.
    static const std::map<uint16_t, std::string> names = {
        {0, "End"},
        {1, "ShowFrame"},
        {2, "DefineShape"},
        {4, "PlaceObject"},
        {5, "RemoveObject"},
        {6, "DefineBits"},
        {7, "DefineButton"},
        {8, "JpegTables"},
        {9, "SetBackgroundColor"},
        {10, "DefineFont"},
        {11, "DefineText"},
        {12, "DoAction"},
        {13, "DefineFontInfo"},
        {14, "DefineSound"},
        {15, "StartSound"},
        {17, "DefineButtonSound"},
        {18, "SoundStreamHead"},
        {19, "SoundStreamBlock"},
        {20, "DefineBitsLossless"},
        {21, "DefineBitsJPEG2"},
        {22, "DefineShape2"},
        {23, "DefineButtonCXform"},
        {24, "Protect"},
        {26, "PlaceObject2"},
        {28, "RemoveObject2"},
        {32, "DefineShape3"},
        {33, "DefineText2"},
        {34, "DefineButton2"},
        {35, "DefineBitsJPEG3"},
        {36, "DefineBitsLossless2"},
        {37, "DefineEditText"},
        {39, "DefineSprite"},
        {43, "FrameLable"},
        {45, "SoundStreamHead2"},
        {46, "DefineMorphShape"},
        {48, "DefineFont2"},
        {56, "ExprotAssets"},
        {57, "ImportAssets"},
        {58, "EnableDebugger"},
        {59, "DoInitAction"},
        {60, "DefineVideoStream"},
        {61, "VideoFrame"},
        {62, "DefineFontInfo2"},
        {64, "EnableDebugger2"},
        {65, "ScriptLimits"},
        {66, "SetTabIndex"},
        {69, "FileAttributes"},
        {70, "PlaceObject3"},
        {71, "ImportAssets2"},
        {73, "DefineFontAlignZones"},
        {74, "CSMTextSettings"},
        {75, "DefineFont3"},
        {77, "Metadata"},
        {78, "DefineScalingGrid"},
        {83, "DefineShape4"},
        {84, "DefineMorphShape2"},
    };
    return names;
}

// uint16_t can count to 84 without wrapping. Each code expects either its map entry or
// std::to_string(code).
TEST(TagName, EveryCodeOfTheTable) {
    for (uint16_t code = 0; code <= 84; ++code) {
        auto it = NamedCodes().find(code);
        const std::string expected = it != NamedCodes().end() ? it->second : std::to_string(code);
        EXPECT_EQ(TagName(code), expected) << "code " << code;
    }
}

// A sample of codes missing from NamedCodes, checked directly so the fallback to a number is
// tested apart from the map.
TEST(TagName, UnnamedCodesInsideTheTableAreTheirNumber) {
    // The table names these by number even where the format has a name.
    for (uint16_t code : {3, 16, 25, 27, 29, 30, 31, 38, 40, 41, 42, 44, 47, 49, 55, 63, 67, 68, 72, 76, 79, 82})
        EXPECT_EQ(TagName(code), std::to_string(code));
}

// Above 84 only the listed codes have names. 85, 92, 94 and larger values, up to 65535 (the
// largest uint16_t), come back as decimal.
TEST(TagName, AboveTheTable) {
    const std::pair<uint16_t, const char*> cases[] = {
        {85, "85"},
        {86, "DefineSceneAndFrameLabelData"},
        {87, "DefineBinaryData"},
        {88, "DefineFontName"},
        {89, "StartSound2"},
        {90, "DefineBitsJPEG4"},
        {91, "DefineFont4"},
        {92, "92"},
        {93, "EnableTelemetry"},
        {94, "94"},
        {255, "255"},
        {1023, "1023"},
        {65535, "65535"},
    };
    for (const auto& [code, name] : cases) EXPECT_EQ(TagName(code), name) << "code " << code;
}

} // namespace
} // namespace tarnel
