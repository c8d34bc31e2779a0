/*
 * Prints the objects placed in each frame of the main timeline, or of one sprite's timeline, as
 * readable lines or as JSON. Each frame object from the engine is read row by row through its
 * getters into a Row, which RowJson or the text loop then formats. Positions arrive in twips; the
 * text form shows them as pixels. The exit status is the one WalkStatus gives after printing, so a
 * movie read only in part still prints what was found.
 */
#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/cli_common.h"
#include "cli/commands.h"
#include "cli/engine_client.h"
#include "cli/item_lists.h"
#include "cli/record_walk.h"

namespace tarnel::cli {
namespace {

using namespace tarnel::com;

// One placed object as the frame getters report it: translation in twips, and the four floats are
// the scale and rotate/skew terms of its matrix.
struct Row {
    int32_t depth = 0, characterType = 0, translateX = 0, translateY = 0;
    uint32_t characterId = 0;
    std::string characterName, colorTransform;
    float scaleX = 0, scaleY = 0, rotateSkew1th = 0, rotateSkew2nd = 0;
};

// Reads row i column by column; the two strings come back as BSTRs and are converted to UTF-8
// last.
Row ReadRow(IFlashFrame* f, int32_t i) {
    Row r;
    Bstr name, cx;
    f->get_Depth(i, &r.depth);
    f->get_CharacterType(i, &r.characterType);
    f->get_CharacterID(i, &r.characterId);
    f->get_CharacterName(i, name.Put());
    f->get_TranslateX(i, &r.translateX);
    f->get_TranslateY(i, &r.translateY);
    f->get_ScaleX(i, &r.scaleX);
    f->get_ScaleY(i, &r.scaleY);
    f->get_RotateSkew1th(i, &r.rotateSkew1th);
    f->get_RotateSkew2nd(i, &r.rotateSkew2nd);
    f->get_ColorTransform(i, cx.Put());
    r.characterName = name.ToUtf8();
    r.colorTransform = cx.ToUtf8();
    return r;
}

// The key names carry the twips unit, since the translation stays unconverted here.
nlohmann::json RowJson(const Row& r) {
    return {{"depth", r.depth},
            {"characterType", r.characterType},
            {"characterId", r.characterId},
            {"characterName", r.characterName},
            {"translateXTwips", r.translateX},
            {"translateYTwips", r.translateY},
            {"scaleX", r.scaleX},
            {"scaleY", r.scaleY},
            {"rotateSkew1th", r.rotateSkew1th},
            {"rotateSkew2nd", r.rotateSkew2nd},
            {"colorTransform", r.colorTransform}};
}

// The kinds of the frame rows' CharacterType codes.
const char* KindName(int32_t type) {
    static const char* const kNames[] = {"other", "image", "shape", "morph",  "sound",
                                         "video", "font",  "text",  "button", "sprite"};
    // Codes 0 to 9 index the table; 12 is "imported", and any other code, negative ones included,
    // is "missing".
    if (type >= 0 && type < static_cast<int32_t>(std::size(kNames))) return kNames[type];
    return type == 12 ? "imported" : "missing";
}

// Twips to pixels at 20 per pixel, with %g dropping trailing zeros: 30 gives "1.5" and 40 gives
// "2".
std::string Pixels(int32_t twips) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", twips / 20.0);
    return buf;
}

} // namespace

int RunFrames(const std::string& path, long spriteId, bool json) {
    EngineClient engine;
    engine.Open(path);
    std::vector<ComPtr<IFlashFrame>> frames;
    // A negative id selects the main timeline.
    if (spriteId < 0) {
        frames = Items(engine.Get(), &IFlashMain::get_FlashFrameCount, &IFlashMain::get_FlashFrameItem);
    } else {
        ComPtr<IFlashSprite> sprite; // the last definition wins
        for (auto& s : Items(engine.Get(), &IFlashMain::get_FlashSpriteCount, &IFlashMain::get_FlashSpriteItem))
            if (Int(s.Get(), &IFlashCharacter::get_CharacterID) == spriteId) sprite = s;
        if (!sprite) throw CommandError{path + ": no sprite with id " + std::to_string(spriteId)};
        int32_t n = 0;
        sprite->get_SubFrameCount(&n);
        for (int32_t i = 0; i < n; ++i) {
            ComPtr<IFlashFrame> f;
            // A sub-frame the sprite cannot return is skipped rather than ending the command.
            if (sprite->get_SubFrameItem(i, f.Put()) == S_OK) frames.push_back(std::move(f));
        }
    }
    // JSON names the main timeline as owner 0.
    const long owner = spriteId < 0 ? 0 : spriteId;
    if (json) {
        nlohmann::json out = nlohmann::json::array();
        for (auto& f : frames) {
            nlohmann::json rows = nlohmann::json::array();
            const int32_t n = static_cast<int32_t>(Int(f.Get(), &IFlashFrame::get_ItemCount));
            for (int32_t i = 0; i < n; ++i) rows.push_back(RowJson(ReadRow(f.Get(), i)));
            out.push_back({{"frameIndex", Int(f.Get(), &IFlashFrame::get_FrameIndex)},
                           {"owner", owner},
                           {"rows", std::move(rows)}});
        }
        // Indented by two spaces; the replace handler turns invalid UTF-8 in names into
        // replacement characters instead of throwing.
        std::printf("%s\n", out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
        return WalkStatus(engine, path);
    }
    std::printf(
        "frames numbered from 1; per placed object: depth, kind and id of the character, x and y in pixels, "
        "the scale and rotate/skew terms of its matrix, its colour transform (if any)\n");
    for (auto& f : frames) {
        const int32_t n = static_cast<int32_t>(Int(f.Get(), &IFlashFrame::get_ItemCount));
        std::printf("frame %d (%d objects)\n", static_cast<int>(Int(f.Get(), &IFlashFrame::get_FrameIndex)), n);
        for (int32_t i = 0; i < n; ++i) {
            const Row r = ReadRow(f.Get(), i);
            std::string ct = r.colorTransform;
            // One trailing newline is dropped so the colour transform stays on the object's line.
            if (!ct.empty() && ct.back() == '\n') ct.pop_back();
            std::printf("  depth=%d kind=%s id=%u", r.depth, KindName(r.characterType), r.characterId);
            if (!r.characterName.empty()) std::printf(" name=\"%s\"", Printable(r.characterName).c_str());
            std::printf(" x=%spx y=%spx scaleX=%.4g scaleY=%.4g rotateSkew0=%.4g rotateSkew1=%.4g",
                        Pixels(r.translateX).c_str(), Pixels(r.translateY).c_str(), static_cast<double>(r.scaleX),
                        static_cast<double>(r.scaleY), static_cast<double>(r.rotateSkew1th),
                        static_cast<double>(r.rotateSkew2nd));
            if (!ct.empty()) std::printf(" colorTransform=\"%s\"", ct.c_str());
            std::printf("\n");
        }
    }
    return WalkStatus(engine, path);
}

} // namespace tarnel::cli
