// tarnel image, sound, text, video and swf: one item's export or
// replacement through its item interface.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "cli/cli_common.h"
#include "cli/commands.h"
#include "cli/engine_client.h"
#include "cli/item_lists.h"
#include "cli/media_output.h"
#include "cli/record_walk.h"

namespace tarnel::cli {
namespace {

using namespace tarnel::com;

// The item at a 0-based index of a list, or CommandError naming the list's size.
template <class Item>
ComPtr<Item> ItemAt(EngineClient& engine, const std::string& path, const char* kind, long index,
                    HRESULT (IFlashMain::*count)(int32_t*), HRESULT (IFlashMain::*item)(int32_t, Item**)) {
    // n stays 0 if the count call fails, so every index is then rejected. The range check runs
    // before the item call, so the engine is only asked for indexes below the count. A failed or
    // empty fetch gives the same message, with the list size.
    int32_t n = 0;
    (engine.Get()->*count)(&n);
    ComPtr<Item> it;
    if (index < 0 || index >= n || (engine.Get()->*item)(static_cast<int32_t>(index), it.Put()) != S_OK || !it)
        throw CommandError{path + ": no " + kind + " at index " + std::to_string(index) + " (the movie has " +
                           std::to_string(n) + ")"};
    return it;
}

// Ends with the first error event of the call, or `failed` when it gave S_FALSE.
void Check(EngineClient& engine, HRESULT hr, const std::string& what, const std::string& failed) {
    // Error events are checked first, so an engine message outranks the generic failed text.
    // S_FALSE without any event ends with what followed by failed.
    engine.ThrowIfErrors(what);
    if (hr != S_OK) throw CommandError{what + ": " + failed};
}

std::string FileSize(const std::string& path) {
    std::error_code ec;
    const auto n = std::filesystem::file_size(path, ec);
    // file_size's error code is checked, so a missing or unreadable file prints size unknown
    // instead of a size.
    return ec ? std::string("size unknown") : SizeText(n);
}

uint32_t Number(const std::string& what, const std::string& text, uint32_t max) {
    errno = 0;
    char* end = nullptr;
    // Base 0 lets strtoull read 0x hex and leading-0 octal, so 0xFF gives 255 and 010 gives 8. A
    // leading minus is rejected up front because strtoull would accept it and wrap the value.
    // Empty text, trailing characters, ERANGE and values above max all end in CommandError.
    const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    if (text.empty() || text[0] == '-' || *end != '\0' || errno == ERANGE || v > max)
        throw CommandError{what + " must be a number from 0 to " + std::to_string(max) + ", not \"" + text + "\""};
    return static_cast<uint32_t>(v);
}

} // namespace

// Replacements change the movie in this process only: save it here.
void SaveTo(EngineClient& engine, const std::string& saveTo) {
    Bstr target = Bstr::FromUtf8(saveTo);
    // Only a case-sensitive .exe ending picks the projector; any other name saves an uncompressed
    // SWF.
    const bool exe = saveTo.size() >= 4 && saveTo.compare(saveTo.size() - 4, 4, ".exe") == 0;
    const HRESULT saved = exe ? engine->SaveFileAsEXE(target.Get(), 0) : engine->SaveFileAsSWF(target.Get(), 0);
    engine->CloseFile(); // waits for the save worker
    // Check comes after CloseFile has waited, so the result and the events are read once the save
    // is over.
    Check(engine, saved, saveTo, "save failed");
    PrintWrote(saveTo, std::string(exe ? "projector" : "SWF, uncompressed") + ", " + FileSize(saveTo));
}

int RunImageMethod(const std::string& path, long index, const std::string& method, const std::string& target,
                   const std::string& saveTo) {
    // The method and --save are validated before the movie is opened, so a wrong call costs no
    // parse.
    if (method != "ExportImage" && method != "ExportBitmap" && method != "ReplaceImage")
        throw UsageError(method + ": not an image method (ExportImage, ExportBitmap, ReplaceImage)");
    if (method != "ReplaceImage" && !saveTo.empty()) throw UsageError("--save goes with ReplaceImage");
    EngineClient engine;
    engine.Open(path);
    auto image =
        ItemAt(engine, path, "image", index, &IFlashMain::get_FlashImageCount, &IFlashMain::get_FlashImageItem);
    const std::string what = "image " + std::to_string(index);
    // Exports go through WriteImageAs, which writes to the target path; only ReplaceImage changes
    // the movie.
    if (method != "ReplaceImage") {
        PrintWrote(target, WriteImageAs(engine, image.Get(), what, method, target));
        return WalkStatus(engine, path);
    }
    Bstr arg = Bstr::FromUtf8(target);
    // The replacement is checked before any save, so a failed ReplaceImage never writes a saved
    // file.
    Check(engine, image->ReplaceImage(arg.Get()), method, "failed");
    if (!saveTo.empty()) SaveTo(engine, saveTo);
    else std::fprintf(stderr, "tarnel: note: the replaced movie is not saved without --save\n");
    return WalkStatus(engine, path);
}

int RunSound(const std::string& path, long index, const std::string& out) {
    EngineClient engine;
    engine.Open(path);
    auto sound =
        ItemAt(engine, path, "sound", index, &IFlashMain::get_FlashSoundCount, &IFlashMain::get_FlashSoundItem);
    PrintWrote(out, WriteSoundAs(engine, sound.Get(), "sound " + std::to_string(index), out));
    return WalkStatus(engine, path);
}

int RunVideo(const std::string& path, long index, const std::string& out) {
    EngineClient engine;
    engine.Open(path);
    auto video =
        ItemAt(engine, path, "video", index, &IFlashMain::get_FlashVideoCount, &IFlashMain::get_FlashVideoItem);
    Bstr to = Bstr::FromUtf8(out);
    // The video is written as FLV; S_FALSE with no error event ends with the given message.
    Check(engine, video->ExportFLV(to.Get()), out, "the video could not be written");
    PrintWrote(out, "FLV, " + FileSize(out));
    return WalkStatus(engine, path);
}

int RunText(const std::string& path, long index, const std::vector<std::string>& args, const std::string& saveTo) {
    const bool replace = !args.empty() && args[0] == "ReplaceText";
    // ReplaceText needs five arguments: the word itself, TEXT, FONTID, COLOR and ALPHA. Any other
    // first argument is the output path and must stand alone.
    if (replace ? args.size() != 5 : args.size() != 1)
        throw UsageError(
            "usage: tarnel text FILE INDEX OUT, or tarnel text FILE INDEX ReplaceText TEXT FONTID "
            "COLOR ALPHA --save SAVED");
    uint32_t fontId = 0, color = 0, alpha = 0;
    if (replace) {
        // The font id is accepted for the engine method's sake; the text keeps its font.
        fontId = Number("FONTID", args[2], 0xFFFF);
        // COLOR is read as 0x00BBGGRR, so 0x0000FF is red. Values above 0xFFFFFF are rejected,
        // which keeps the top byte zero.
        color = Number("COLOR (0x00BBGGRR)", args[3], 0xFFFFFF);
        // ALPHA is capped at 255, so the later cast to uint8_t loses nothing.
        alpha = Number("ALPHA", args[4], 255);
    }
    EngineClient engine;
    engine.Open(path);
    auto text = ItemAt(engine, path, "text", index, &IFlashMain::get_FlashTextCount, &IFlashMain::get_FlashTextItem);
    if (!replace) {
        Bstr to = Bstr::FromUtf8(args[0]);
        Check(engine, text->ExportText(to.Get()), args[0], "the text could not be written");
        PrintWrote(args[0], "text, " + FileSize(args[0]));
        return WalkStatus(engine, path);
    }
    Bstr newText = Bstr::FromUtf8(args[1]);
    Check(engine, text->ReplaceText(newText.Get(), fontId, color, static_cast<uint8_t>(alpha)), "ReplaceText",
          "the text could not be replaced");
    if (saveTo.empty()) {
        std::fprintf(stderr, "tarnel: note: the changed movie is not saved without --save\n");
        return WalkStatus(engine, path);
    }
    SaveTo(engine, saveTo); // a movie read in part is not saved
    return 0;
}

int RunSwf(const std::string& path, const std::string& kind, long index, const std::string& out, long spriteId) {
    static const struct {
        const char* name;
        int list;
    } kLists[] = {{"image", 1}, {"shape", 2},  {"morph", 3},  {"sound", 4},  {"video", 5}, {"font", 6},
                  {"text", 7},  {"button", 8}, {"sprite", 9}, {"frame", 11}, {"other", 12}};
    int list = -1;
    for (const auto& l : kLists)
        if (kind == l.name) list = l.list;
    if (list < 0)
        throw UsageError("unknown kind \"" + kind +
                         "\" (image, shape, morph, sound, video, font, text, "
                         "button, sprite, frame or other)");
    // Frames go by their number, as list and frames show them; items by index.
    const bool frame = list == 11;
    // Frames are numbered from 1 and items from 0. The frame number becomes a 0-based index after
    // the range checks, so frame 3 is requested as index 2 while what still says frame 3.
    if (frame ? index < 1 : index < 0)
        throw UsageError(frame ? "the frame number counts from 1" : "index must be 0 or more");
    // The upper bound keeps the later int32_t cast exact.
    if (index > 0x7FFFFFFF) throw UsageError("index too large");
    if (frame) --index;
    // A negative spriteId means none was given, and only a frame can be taken from a sprite.
    if (spriteId >= 0 && list != 11) throw UsageError("--sprite goes with the kind frame");
    if (spriteId > 0xffff) throw UsageError("--sprite must be a character id (0 to 65535)");
    const std::string what = frame ? "frame " + std::to_string(index + 1) : kind + " " + std::to_string(index);

    EngineClient engine;
    engine.Open(path);
    Bstr to = Bstr::FromUtf8(out);
    HRESULT hr = S_FALSE;
    if (spriteId >= 0) {
        ComPtr<IFlashSprite> sprite; // the last definition wins
        for (auto& s : Items(engine.Get(), &IFlashMain::get_FlashSpriteCount, &IFlashMain::get_FlashSpriteItem))
            if (Int(s.Get(), &IFlashCharacter::get_CharacterID) == spriteId) sprite = s;
        if (!sprite) throw CommandError{path + ": no sprite with id " + std::to_string(spriteId)};
        ComPtr<IFlashFrame> frame;
        // Here index is the sprite's own 0-based frame, and only get_SubFrameItem checks its
        // range.
        if (sprite->get_SubFrameItem(static_cast<int32_t>(index), frame.Put()) != S_OK || !frame)
            throw CommandError{path + ": sprite " + std::to_string(spriteId) + " has no " + what};
        // The output's parent folder is made before this export; a bare file name uses the current
        // folder.
        MakeOutputFolder(
            std::filesystem::path(out).has_parent_path() ? std::filesystem::path(out).parent_path().string() : ".");
        hr = frame->ExportSWF(to.Get());
    } else {
        // Without a sprite, the engine exports the item by list code and index.
        hr = engine.Ext()->ExportItemSWF(list, static_cast<int32_t>(index), to.Get());
    }
    engine.ThrowIfErrors(path + ": " + what);
    if (hr != S_OK) throw CommandError{path + ": " + what + ": no SWF could be made"};
    PrintWrote(
        out, "SWF of " + what + (spriteId >= 0 ? " of sprite " + std::to_string(spriteId) : "") + ", " + FileSize(out));
    return WalkStatus(engine, path);
}

int RunShapeSvg(const std::string& path, long index, const std::string& out) {
    EngineClient engine;
    engine.Open(path);
    auto shape =
        ItemAt(engine, path, "shape", index, &IFlashMain::get_FlashShapeCount, &IFlashMain::get_FlashShapeItem);
    // A shape whose tag type is 83 is refused before ExportShapeSVG is called, and the message
    // names its character id rather than its index.
    if (Int(shape.Get(), &IFlashCharacter::get_TagTypeID) == 83)
        throw CommandError{path + ": shape " + std::to_string(Int(shape.Get(), &IFlashCharacter::get_CharacterID)) +
                           " is a DefineShape4, which has no SVG form"};
    Bstr to = Bstr::FromUtf8(out);
    // The export takes the same 0-based index that ItemAt just checked.
    const HRESULT hr = engine.Ext()->ExportShapeSVG(static_cast<int32_t>(index), to.Get());
    engine.ThrowIfErrors(out);
    if (hr != S_OK) {
        std::error_code ec;
        // After a non-S_OK result, whether the file exists picks between the partial-write message
        // and the nothing-written message.
        if (std::filesystem::exists(out, ec))
            throw CommandError{out + ": the shape's records end early; what was read is written"};
        throw CommandError{out + ": the SVG could not be written"};
    }
    PrintWrote(out, "SVG, " + FileSize(out));
    return WalkStatus(engine, path);
}

} // namespace tarnel::cli
