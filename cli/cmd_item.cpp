// tarnel item: calls one member of an item object by name through IDispatch,
// so members added to the item classes work here without changes.
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "cli/cli_common.h"
#include "cli/commands.h"
#include "cli/engine_client.h"
#include "cli/media_output.h"
#include "cli/record_walk.h"
#include <filesystem>

namespace tarnel::cli {
namespace {

// Numbers go as numbers, everything else as text; the object converts.
Variant ArgumentOf(const std::string& text) {
    // Integers that fit 32 bits become I4, anything else strtod reads in full becomes R8, and the
    // rest goes as UTF-8 text. For example, "42" gives I4 42. "1.5" stops strtoll at the dot and
    // gives R8 1.5. "3000000000" is outside the I4 range and gives R8. "abc" and the empty string
    // go as text.
    if (!text.empty()) {
        errno = 0;
        char* end = nullptr;
        const long long n = std::strtoll(text.c_str(), &end, 10);
        if (*end == 0 && errno == 0 && n >= INT32_MIN && n <= INT32_MAX) return Variant::I4(static_cast<int32_t>(n));
        const double d = std::strtod(text.c_str(), &end);
        if (*end == 0 && errno == 0) return Variant::R8(d);
    }
    return Variant::Utf8(text);
}

std::string Show(const VARIANT& v) {
    char buf[64];
    // Maps the result's variant type to one line of text. Objects and unlisted types print a
    // placeholder rather than their contents, and VT_EMPTY gives an empty string.
    switch (v.vt) {
        case VT_EMPTY: return "";
        case VT_BSTR: return Utf8FromBstr(v.bstrVal);
        case VT_BOOL: return v.boolVal ? "true" : "false";
        case VT_I2: return std::to_string(v.iVal);
        case VT_I4: return std::to_string(v.lVal);
        case VT_I8: return std::to_string(v.llVal);
        case VT_UI1: return std::to_string(v.bVal);
        case VT_UI2: return std::to_string(v.uiVal);
        case VT_UI4: return std::to_string(v.ulVal);
        case VT_UI8: return std::to_string(v.ullVal);
        case VT_R4: std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v.fltVal)); return buf;
        case VT_R8: std::snprintf(buf, sizeof buf, "%g", v.dblVal); return buf;
        case VT_DISPATCH:
        case VT_UNKNOWN: return "(object)";
        default: return "(value)";
    }
}

} // namespace

int RunItem(const std::string& path, const std::string& kind, long index, const std::string& member,
            const std::vector<std::string>& args, const std::string& saveTo) {
    static const char* const kLists[] = {"image", "shape",  "morph",  "sound", "video",  "font",
                                         "text",  "button", "sprite", "frame", "script", "other"};
    // kItemMembers must stay in the same order as kLists: the position found for the kind picks
    // the main object's member that returns that list's item.
    static const char* const kItemMembers[] = {
        "FlashImageItem", "FlashShapeItem",  "FlashMorphItem",  "FlashSoundItem", "FlashVideoItem",  "FlashFontItem",
        "FlashTextItem",  "FlashButtonItem", "FlashSpriteItem", "FlashFrameItem", "FlashScriptItem", "FlashOtherItem"};
    int list = -1;
    for (int i = 0; i < 12; ++i)
        if (kind == kLists[i]) list = i;
    if (list < 0) throw UsageError("unknown kind \"" + kind + "\" (image, shape, ..., other)");
    // The index is passed later as a 32-bit I4, hence the upper bound.
    if (index < 0 || index > INT32_MAX) throw UsageError("index must be 0 or more");
    // Image and sound exports write the format the file name asks for.
    const bool imageExport = kind == "image" && (member == "ExportImage" || member == "ExportBitmap");
    const bool soundExport = kind == "sound" && member == "ExportSound";
    if ((imageExport || soundExport) && args.size() != 1)
        throw UsageError(member + " takes one argument: the file to write");
    // The object's ExportSVG writes nothing (SVG files come from the batch
    // export); the command writes the shape's SVG itself.
    if (kind == "shape" && member == "ExportSVG") {
        if (args.size() != 1) throw CommandError{"ExportSVG takes one argument: the SVG file to write"};
        // This route returns before the engine is opened here; RunShapeSvg opens the movie itself.
        return RunShapeSvg(path, index, args[0]);
    }

    EngineClient engine;
    engine.Open(path);

    // The item, fetched by name too, as a scripting client would.
    IDispatch* main = engine.Get();
    Bstr itemName = Bstr::FromUtf8(kItemMembers[list]);
    const OLECHAR* names[] = {itemName.Get()};
    DISPID itemId = DISPID_UNKNOWN;
    Variant item;
    // Three failures end the same way: an unknown member name, a failed property get, or a result
    // that is not a live object. ThrowIfErrors runs first, so an engine error event is reported in
    // place of the generic message.
    if (FAILED(main->GetIDsOfNames(names, 1, &itemId)) ||
        DispatchCall(main, itemId, DISPATCH_PROPERTYGET, {Variant::I4(static_cast<int32_t>(index))}, &item) != S_OK ||
        item.vt != VT_DISPATCH || !item.pdispVal) {
        engine.ThrowIfErrors(path);
        throw CommandError{path + ": no " + kind + " at index " + std::to_string(index)};
    }

    if (imageExport || soundExport) {
        ComPtr<com::IFlashImage> image;
        ComPtr<com::IFlashSound> sound;
        const std::string what = kind + " " + std::to_string(index);
        // The typed interfaces are queried so the export can go through WriteImageAs or
        // WriteSoundAs. An item that lacks the needed interface ends in CommandError.
        if (imageExport && SUCCEEDED(item.pdispVal->QueryInterface(com::IFlashImage::kIid, image.PutVoid())) && image)
            PrintWrote(args[0], WriteImageAs(engine, image.Get(), what, member, args[0]));
        else if (soundExport && SUCCEEDED(item.pdispVal->QueryInterface(com::IFlashSound::kIid, sound.PutVoid())) &&
                 sound)
            PrintWrote(args[0], WriteSoundAs(engine, sound.Get(), what, args[0]));
        else throw CommandError{path + ": " + what + " has no " + member};
        return WalkStatus(engine, path);
    }

    Bstr memberName = Bstr::FromUtf8(member);
    names[0] = memberName.Get();
    DISPID id = DISPID_UNKNOWN;
    if (FAILED(item.pdispVal->GetIDsOfNames(names, 1, &id)))
        throw CommandError{kind + " items have no member \"" + member + "\""};
    std::vector<Variant> values;
    for (const std::string& a : args) values.push_back(ArgumentOf(a));
    std::vector<VARIANT> plain(values.begin(), values.end()); // shallow: values keep ownership
    Variant result;
    // Asking for a method or a property get lets one call reach both methods and readable
    // properties by name. The arguments are the strings converted by ArgumentOf.
    const HRESULT hr = DispatchCall(item.pdispVal, id, DISPATCH_METHOD | DISPATCH_PROPERTYGET, plain, &result);
    if (FAILED(hr)) {
        char code[16];
        // The failed HRESULT is shown as 0x followed by eight upper-case hex digits.
        std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
        throw CommandError{member + ": call failed (" + code + ")"};
    }
    engine.ThrowIfErrors(member);
    // The result is printed before the S_OK check, so a call that returned S_FALSE still shows its
    // value and then fails.
    if (result.vt != VT_EMPTY) std::printf("%s\n", Show(result).c_str());
    if (hr != S_OK) throw CommandError{member + " failed"};
    // An export member's first argument is the file it wrote.
    std::error_code ec;
    // rfind at position 0 can only match at the start, so this is a prefix test. The size is
    // printed only when the first argument names a regular file after the call.
    if (member.rfind("Export", 0) == 0 && !args.empty() && std::filesystem::is_regular_file(args[0], ec))
        PrintWrote(args[0], SizeText(std::filesystem::file_size(args[0], ec)));
    if (!saveTo.empty()) {
        // Replacements change the movie in this process only: save it here.
        Bstr target = Bstr::FromUtf8(saveTo);
        // Only a case-sensitive .exe ending picks the projector form; any other name is saved as
        // an uncompressed SWF.
        const bool exe = saveTo.size() >= 4 && saveTo.compare(saveTo.size() - 4, 4, ".exe") == 0;
        const HRESULT saved = exe ? engine->SaveFileAsEXE(target.Get(), 0) : engine->SaveFileAsSWF(target.Get(), 0);
        engine->CloseFile(); // waits for the save worker
        engine.ThrowIfErrors(saveTo);
        if (saved != S_OK) throw CommandError{saveTo + ": save failed"};
        PrintWrote(saveTo, std::string(exe ? "projector" : "SWF, uncompressed") + ", " +
                               SizeText(std::filesystem::file_size(saveTo, ec)));
    }
    return WalkStatus(engine, path);
}

} // namespace tarnel::cli
