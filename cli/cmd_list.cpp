/*
 * Lists the items of an opened movie by kind, as JSON or as one text line per item. ItemsOf asks
 * the engine's main object for each list through Items and builds one JSON object per item, from
 * the fields shared by every character plus per-kind extras. RunList gathers the requested kinds
 * under their names and then either dumps the tree or hands each list to PrintText. PrintText uses
 * HumanValue to turn codes and twips into readable values. The kind name is validated before the
 * movie is opened, and every path ends with WalkStatus.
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

using nlohmann::json;
using namespace tarnel::com;

const char* const kKinds[] = {"image", "shape",  "morph",  "sound", "video",  "font",
                              "text",  "button", "sprite", "frame", "script", "other"};

json Common(IFlashCharacter* it) {
    // Bounds go into an array in xmin, xmax, ymin, ymax order, which is the order HumanValue reads
    // by position.
    json bounds = {Int(it, &IFlashCharacter::get_BoundXmin), Int(it, &IFlashCharacter::get_BoundXmax),
                   Int(it, &IFlashCharacter::get_BoundYmin), Int(it, &IFlashCharacter::get_BoundYmax)};
    return {{"characterId", Int(it, &IFlashCharacter::get_CharacterID)},
            {"tagTypeName", Str(it, &IFlashCharacter::get_TagTypeName)},
            {"tagTypeId", Int(it, &IFlashCharacter::get_TagTypeID)},
            {"dataOffset", Int(it, &IFlashCharacter::get_DataOffset)},
            {"dataSize", Int(it, &IFlashCharacter::get_DataSize)},
            {"boundsTwips", std::move(bounds)}};
}

json ItemsOf(EngineClient& engine, const std::string& kind) {
    IFlashMain* m = engine.Get();
    json out = json::array();
    // commons serves the kinds that add nothing beyond the shared fields, and it appends to out
    // directly.
    auto commons = [&](auto count, auto item) {
        for (auto& it : Items(m, count, item)) out.push_back(Common(it.Get()));
    };
    if (kind == "image") {
        for (auto& it : Items(m, &IFlashMain::get_FlashImageCount, &IFlashMain::get_FlashImageItem)) {
            json j = Common(it.Get());
            j["format"] = Int(it.Get(), &IFlashImage::get_Format);
            out.push_back(j);
        }
    } else if (kind == "shape") {
        commons(&IFlashMain::get_FlashShapeCount, &IFlashMain::get_FlashShapeItem);
    } else if (kind == "morph") {
        commons(&IFlashMain::get_FlashMorphCount, &IFlashMain::get_FlashMorphItem);
    } else if (kind == "sound") {
        for (auto& it : Items(m, &IFlashMain::get_FlashSoundCount, &IFlashMain::get_FlashSoundItem)) {
            IFlashSound* s = it.Get();
            json j = Common(s);
            const bool stream = Bool(s, &IFlashSound::get_IsStreamSound);
            // The listing shows the stored record code: a stream sound is
            // filed under its first SoundStreamBlock (19), which the object
            // model reports as the head (18).
            if (stream) j["tagTypeId"] = 19;
            j["format"] = Int(s, &IFlashSound::get_Format);
            j["sampleRate"] = Int(s, &IFlashSound::get_SampleRate);
            j["sampleSize"] = Int(s, &IFlashSound::get_SampleSize);
            j["sampleType"] = Int(s, &IFlashSound::get_SampleType);
            j["sampleCount"] = Int(s, &IFlashSound::get_SampleCount);
            j["isStreamSound"] = stream;
            out.push_back(j);
        }
    } else if (kind == "video") {
        commons(&IFlashMain::get_FlashVideoCount, &IFlashMain::get_FlashVideoItem);
    } else if (kind == "font") {
        auto fonts = Items(m, &IFlashMain::get_FlashFontCount, &IFlashMain::get_FlashFontItem);
        // The loop keeps the position so that FontHasInfo on the extension interface can be asked
        // about the same font by index.
        for (size_t index = 0; index < fonts.size(); ++index) {
            auto& it = fonts[index];
            IFlashFont* f = it.Get();
            json j = Common(f);
            j["fontName"] = Str(f, &IFlashFont::get_FontName);
            j["encoding"] = Int(f, &IFlashFont::get_Encoding);
            j["languageCode"] = Int(f, &IFlashFont::get_LanguageCode);
            j["isItalic"] = Bool(f, &IFlashFont::get_IsItalic);
            j["isBold"] = Bool(f, &IFlashFont::get_IsBold);
            // hasInfo starts false, so a failed call reports no font info.
            VARIANT_BOOL hasInfo = VARIANT_FALSE;
            engine.Ext()->get_FontHasInfo(static_cast<int32_t>(index), &hasInfo);
            j["hasFontInfo"] = hasInfo != VARIANT_FALSE;
            out.push_back(j);
        }
    } else if (kind == "text") {
        for (auto& it : Items(m, &IFlashMain::get_FlashTextCount, &IFlashMain::get_FlashTextItem)) {
            IFlashText* t = it.Get();
            json j = Common(t);
            uint8_t r, g, b, a;
            // Color, text and font id are each added only when their getters return S_OK, so a
            // text item can lack any of these keys. The four color parts go in together or not at
            // all.
            if (t->get_ColorR(&r) == S_OK && t->get_ColorG(&g) == S_OK && t->get_ColorB(&b) == S_OK &&
                t->get_ColorA(&a) == S_OK)
                j["color"] = {r, g, b, a};
            Bstr text;
            if (t->get_TextString(text.Put()) == S_OK) j["initialText"] = text.ToUtf8();
            uint32_t fontId = 0;
            if (t->get_UsingFontID(&fontId) == S_OK) j["fontId"] = fontId;
            out.push_back(j);
        }
    } else if (kind == "button") {
        commons(&IFlashMain::get_FlashButtonCount, &IFlashMain::get_FlashButtonItem);
    } else if (kind == "sprite") {
        for (auto& it : Items(m, &IFlashMain::get_FlashSpriteCount, &IFlashMain::get_FlashSpriteItem)) {
            json j = Common(it.Get());
            j["frameCount"] = Int(it.Get(), &IFlashSprite::get_SubFrameCount);
            out.push_back(j);
        }
    } else if (kind == "frame") {
        // Frame entries carry none of the shared character fields, only their index and item
        // count.
        for (auto& f : Items(m, &IFlashMain::get_FlashFrameCount, &IFlashMain::get_FlashFrameItem))
            out.push_back({{"frameIndex", Int(f.Get(), &IFlashFrame::get_FrameIndex)},
                           {"itemCount", Int(f.Get(), &IFlashFrame::get_ItemCount)}});
    } else if (kind == "script") {
        for (auto& s : Items(m, &IFlashMain::get_FlashScriptCount, &IFlashMain::get_FlashScriptItem)) {
            const int64_t ownerType = Int(s.Get(), &IFlashScript::get_OwnerType);
            // Only ActionScript 3 scripts carry a name of their own.
            out.push_back({{"ownerId", Int(s.Get(), &IFlashScript::get_OwnerID)},
                           {"ownerType", ownerType},
                           {"name", ownerType == 13 ? Str(s.Get(), &IFlashScript::get_ScriptName) : ""}});
        }
    } else if (kind == "other") {
        commons(&IFlashMain::get_FlashOtherCount, &IFlashMain::get_FlashOtherItem);
    }
    return out;
}

std::string SoundFormatName(int64_t code) {
    // Codes 4, 5 and 6 share one name, and an unlisted code is shown as its number.
    switch (code) {
        case 0: return "PCM (native byte order)";
        case 1: return "ADPCM";
        case 2: return "MP3";
        case 3: return "PCM";
        case 4:
        case 5:
        case 6: return "Nellymoser";
        case 11: return "Speex";
        default: return "format " + std::to_string(code);
    }
}

// One human value: pixel sizes for twips, names beside codes.
std::string HumanValue(const std::string& kind, const std::string& key, const json& v) {
    char buf[96];
    // Twips are divided by 20 to give pixels: bounds [0, 2000, -100, 900] print as 100x50px (x
    // 0..100, y -5..45).
    if (key == "boundsTwips") {
        const double x0 = v[0].get<double>() / 20, x1 = v[1].get<double>() / 20, y0 = v[2].get<double>() / 20,
                     y1 = v[3].get<double>() / 20;
        std::snprintf(buf, sizeof buf, "%gx%gpx (x %g..%g, y %g..%g)", x1 - x0, y1 - y0, x0, x1, y0, y1);
        return buf;
    }
    if (kind == "image" && key == "format") {
        static const char* const kImageFormats[] = {"BMP", "JPEG", "PNG", "PCX"};
        const int64_t c = v.get<int64_t>();
        // Codes 0 to 3 take a name from the table; other codes print as the bare number, so the
        // table is never indexed out of range.
        return std::to_string(c) + (c >= 0 && c < 4 ? std::string(" (") + kImageFormats[c] + ")" : "");
    }
    if (kind == "sound" && key == "format")
        return std::to_string(v.get<int64_t>()) + " (" + SoundFormatName(v.get<int64_t>()) + ")";
    if (kind == "sound" && key == "sampleRate") {
        static const char* const kRates[] = {"5512 Hz", "11025 Hz", "22050 Hz", "44100 Hz"};
        const int64_t c = v.get<int64_t>();
        // The same guard applies here: rate codes 0 to 3 are named, so 3 prints as 3 (44100 Hz).
        return std::to_string(c) + (c >= 0 && c < 4 ? std::string(" (") + kRates[c] + ")" : "");
    }
    // Any nonzero sample size or sample type counts as the 1 case.
    if (kind == "sound" && key == "sampleSize") return v.get<int64_t>() ? "1 (16 bit)" : "0 (8 bit)";
    if (kind == "sound" && key == "sampleType") return v.get<int64_t>() ? "1 (stereo)" : "0 (mono)";
    // Strings are quoted after Printable; numbers, booleans and arrays such as color print in JSON
    // form.
    return v.is_string() ? "\"" + Printable(v.get<std::string>()) + "\"" : v.dump();
}

void PrintText(const std::string& kind, const json& items) {
    std::printf("%s (%zu)\n", kind.c_str(), items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const json& j = items[i];
        // Frames go by their number, items by their place in the list.
        std::string line = kind == "frame" ? "  " : "  index=" + std::to_string(i) + " ";
        // nlohmann::json keeps object keys sorted, so fields print in alphabetical order rather
        // than the order ItemsOf added them.
        for (auto it = j.begin(); it != j.end(); ++it) {
            // Only the shown label changes; HumanValue still gets the original key, so it can
            // match boundsTwips.
            const std::string key = it.key() == "boundsTwips" ? "size" : it.key() == "frameIndex" ? "frame" : it.key();
            line += key + "=" + HumanValue(kind, it.key(), *it) + " ";
        }
        // line is never empty here, so pop_back only drops the trailing space left by the last
        // field.
        line.pop_back();
        std::printf("%s\n", line.c_str());
    }
}

} // namespace

int RunList(const std::string& path, const std::string& kind, bool json) {
    if (!kind.empty()) {
        bool known = false;
        // known is OR-ed over every name, so the check does not stop at the first match. An empty
        // kind skips the check and means all lists.
        for (const char* k : kKinds) known |= kind == k;
        if (!known)
            throw CommandError{"unknown kind \"" + kind +
                               "\" (image, shape, morph, sound, video, font, text, "
                               "button, sprite, frame, script, other)"};
    }
    EngineClient engine;
    engine.Open(path);
    nlohmann::json root = nlohmann::json::object();
    // root gets a key for each requested kind; with an empty kind, every list is fetched.
    for (const char* k : kKinds) {
        if (!kind.empty() && kind != k) continue;
        root[k] = ItemsOf(engine, k);
    }
    if (json) {
        // The replace error handler swaps invalid UTF-8 in item strings for a replacement
        // character instead of letting dump throw.
        std::printf("%s\n", root.dump(2, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
        return WalkStatus(engine, path);
    }
    std::printf(
        "index: the INDEX the item commands take (from 0); frame: the frame number (from 1); size in "
        "pixels; dataOffset and dataSize in bytes of the uncompressed movie\n");
    // Text output walks kKinds rather than root, so lists appear in kKinds order even though
    // root's keys are sorted.
    for (const char* k : kKinds)
        if (root.contains(k)) PrintText(k, root[k]);
    return WalkStatus(engine, path);
}

} // namespace tarnel::cli
