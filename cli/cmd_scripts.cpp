// tarnel scripts / tarnel script: the script items of a movie and the
// decompiled text of one, through the engine object.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <utility>
#include <nlohmann/json.hpp>

#include "cli/cli_common.h"
#include "cli/commands.h"
#include "cli/engine_client.h"
#include "cli/item_lists.h"
#include "cli/record_walk.h"
#include "engine/com/script_edit_interfaces.h"

namespace tarnel::cli {
namespace {

using nlohmann::json;
using namespace tarnel::com;

// The engine's script count and item getters give the list, so a vector position here is the
// listing index that RunScripts prints and that ScriptAt and RunScriptReplace accept.
std::vector<ComPtr<IFlashScript>> ScriptItems(EngineClient& engine) {
    return Items(engine.Get(), &IFlashMain::get_FlashScriptCount, &IFlashMain::get_FlashScriptItem);
}

// The script item at a listing index, or a usage-style error naming the count.
ComPtr<IFlashScript> ScriptAt(EngineClient& engine, const std::string& path, long index) {
    auto items = ScriptItems(engine);
    // The negative test runs before the cast, so a negative long is refused instead of wrapping to
    // a huge size_t; with 3 items, index 3 fails and the message says the movie has 3.
    if (index < 0 || static_cast<size_t>(index) >= items.size())
        throw CommandError{path + ": no script at index " + std::to_string(index) + " (the movie has " +
                           std::to_string(items.size()) + ")"};
    // The vector is local and dropped on return, so its element can be moved out.
    return std::move(items[static_cast<size_t>(index)]);
}

} // namespace

// Builds the JSON list first for both outputs, so the table reads exactly the fields that --json
// prints; either way the exit status comes from WalkStatus.
int RunScripts(const std::string& path, bool asJson) {
    EngineClient engine;
    engine.Open(path);
    json list = json::array();
    const auto items = ScriptItems(engine);
    for (size_t i = 0; i < items.size(); ++i) {
        IFlashScript* s = items[i].Get();
        list.push_back({{"index", i},
                        {"name", Str(s, &IFlashScript::get_ScriptName)},
                        {"ownerType", Int(s, &IFlashScript::get_OwnerType)},
                        {"ownerId", Int(s, &IFlashScript::get_OwnerID)}});
    }
    if (asJson) {
        std::printf("%s\n", list.dump(2).c_str());
        return WalkStatus(engine, path);
    }
    std::printf("scripts (%zu)\n", list.size());
    std::printf("  %5s  %-40s %s\n", "INDEX", "name", "owner (type code in brackets)");
    for (const json& j : list) {
        const int type = j["ownerType"].get<int>();
        // Codes 8 and 9 show the owner id, 13 shows none, and every other code, unlisted ones
        // included, reads as main timeline; the raw code still follows in brackets, so type 9 with
        // id 12 prints "sprite 12 [9]".
        const std::string owner = type == 8    ? "button " + std::to_string(j["ownerId"].get<int>())
                                  : type == 9  ? "sprite " + std::to_string(j["ownerId"].get<int>())
                                  : type == 13 ? "ActionScript 3 class"
                                               : "main timeline";
        std::printf("  %5d  %-40s %s [%d]\n", j["index"].get<int>(), Printable(j["name"].get<std::string>()).c_str(),
                    owner.c_str(), type);
    }
    return WalkStatus(engine, path);
}

int RunScript(const std::string& path, long index, const std::string& out) {
    EngineClient engine;
    engine.Open(path);
    const ComPtr<IFlashScript> item = ScriptAt(engine, path, index);
    IFlashScript* script = item.Get();
    if (out.empty()) {
        Bstr text;
        const HRESULT hr = script->get_ScriptText(text.Put());
        // Engine error events are checked before hr, so a numbered engine error wins over the
        // generic message below.
        engine.ThrowIfErrors(path);
        if (hr != S_OK) throw CommandError{path + ": the script's text could not be made"};
        const std::string utf8 = text.ToUtf8();
        // fwrite writes the UTF-8 bytes as they are, with no newline added and no format parsing.
        std::fwrite(utf8.data(), 1, utf8.size(), stdout);
        return WalkStatus(engine, path);
    }
    Bstr target = Bstr::FromUtf8(out);
    const HRESULT hr = script->ExportAS(target.Get());
    engine.ThrowIfErrors(out);
    if (hr != S_OK) throw CommandError{out + ": the script could not be written"};
    PrintWrote(out, "ActionScript source");
    return WalkStatus(engine, path);
}

// The source is read before the engine starts, so an unreadable file fails without opening the
// movie.
int RunScriptReplace(const std::string& path, long index, const std::string& sourcePath, const std::string& saveTo) {
    std::ifstream in(sourcePath, std::ios::binary);
    if (!in) throw CommandError{sourcePath + ": the source file cannot be read"};
    // Reads the whole file as raw bytes, then passes them to the engine as UTF-8.
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EngineClient engine;
    engine.Open(path);
    ScriptAt(engine, path, index); // a wrong index is refused before anything compiles
    ComPtr<IFlashScriptEdit> edit;
    // A failed query and a success that leaves the pointer null both mean the engine cannot
    // replace scripts.
    if (FAILED(engine.Get()->QueryInterface(kIidFlashScriptEdit, reinterpret_cast<void**>(edit.Put()))) || !edit)
        throw CommandError{path + ": the engine cannot replace scripts"};
    Bstr text = Bstr::FromUtf8(source);
    // The index passed the range check in ScriptAt, so narrowing it to int32_t keeps its value.
    const HRESULT hr = edit->ReplaceScript(static_cast<int32_t>(index), text.Get());
    engine.ThrowIfErrors(path);
    // On a compile failure the engine's error text follows the source path and a colon, and
    // nothing is saved.
    if (hr != S_OK) {
        Bstr error;
        edit->get_CompileError(error.Put());
        // Faults of the source read as compiler messages: SOURCE.as:LINE:COL: message.
        std::fprintf(stderr, "%s:%s\n", sourcePath.c_str(), error.ToUtf8().c_str());
        return exit_status::kError;
    }
    // Without --save the change lives only in the engine object, and the EngineClient destructor
    // closes that file.
    if (saveTo.empty()) {
        std::fprintf(stderr, "tarnel: note: the changed movie is not saved without --save\n");
        return WalkStatus(engine, path);
    }
    // A successful save returns 0 directly and does not call WalkStatus.
    SaveTo(engine, saveTo);
    return 0;
}

} // namespace tarnel::cli
