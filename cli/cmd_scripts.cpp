// tarnel scripts / tarnel script: the script items of a movie and the
// decompiled text of one, through the engine object.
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

std::vector<ComPtr<IFlashScript>> ScriptItems(EngineClient& engine) {
    return Items(engine.Get(), &IFlashMain::get_FlashScriptCount, &IFlashMain::get_FlashScriptItem);
}

} // namespace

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
    const auto items = ScriptItems(engine);
    if (index < 0 || static_cast<size_t>(index) >= items.size())
        throw CommandError{path + ": no script at index " + std::to_string(index) + " (the movie has " +
                           std::to_string(items.size()) + ")"};
    IFlashScript* script = items[static_cast<size_t>(index)].Get();
    if (out.empty()) {
        Bstr text;
        const HRESULT hr = script->get_ScriptText(text.Put());
        engine.ThrowIfErrors(path);
        if (hr != S_OK) throw CommandError{path + ": the script's text could not be made"};
        const std::string utf8 = text.ToUtf8();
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

} // namespace tarnel::cli
