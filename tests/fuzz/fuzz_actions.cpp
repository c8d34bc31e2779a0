// ActionScript 1/2: the first byte picks the reader, the second is the SWF
// version, the rest its bytes: 0 one action list, 1 DefineButton2 conditions,
// 2 a clip-actions block, 3 a record stream whose scripts are printed as the
// script items show them.
#include "engine/core/button_conditions.h"
#include "engine/core/clip_actions.h"
#include "engine/as2/action_decompiler.h"
#include "engine/as2/script_text.h"
#include "fuzz/fuzz_support.h"

using namespace tarnel;

namespace {

void Decompile(std::span<const uint8_t> actions, uint8_t version) {
    as2::DecompileOptions options;
    options.swfVersion = version;
    (void)as2::DecompileActions(actions, options);
}

void PrintScripts(std::span<const uint8_t> input) {
    auto doc = fuzz::LoadRecordInput(input);
    if (!doc) return;
    const Catalog& c = doc->parser->catalog;
    const uint8_t version = doc->parser->image.version;
    (void)as2::MovieScriptText(c, version);
    for (const ScriptItem& item : c.scripts)
        if (!item.abcRecord) (void)as2::ScriptItemText(c, item, version);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t mode = data[0] & 3, version = data[1];
    const std::span<const uint8_t> bytes(data + 2, size - 2);
    std::string error;
    switch (mode) {
        case 0: Decompile(bytes, version); break;
        case 1: {
            std::vector<ButtonCondition> conditions;
            (void)ReadButtonConditions(bytes, conditions, error);
            for (const auto& cond : conditions) Decompile(cond.actions, version);
            (void)WriteButtonConditions(conditions);
            break;
        }
        case 2: {
            ClipActionsBlock block;
            if (ReadClipActionsBlock(bytes, version, block, error)) {
                for (const auto& event : block.events) Decompile(event.actions, version);
                (void)WriteClipActions(block, version);
            }
            std::vector<ClipEvent> events;
            (void)ReadClipActions(bytes, version, events, error);
            break;
        }
        default: PrintScripts(fuzz::Bytes(data + 1, size - 1)); break;
    }
    return 0;
}
