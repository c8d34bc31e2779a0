#include "engine/as3/script_items.h"

#include "engine/as3/abc_reader.h"
#include "engine/as3/as3_decompile.h"
#include "engine/as3/class_printer.h"

namespace tarnel::as3 {
namespace {

// The parsed block, kept by every item of its record.
struct AbcModel final : AbcModelHandle {
    AbcBlock block;
};

} // namespace

AbcListing ListAbcScriptItems(const DoAbcRec& rec) {
    AbcListing out;
    auto model = std::make_shared<AbcModel>();
    // A parse failure without a message still gets one, so a failed listing always states a
    // reason.
    if (!ParseAbc(rec.abc, model->block, out.error)) {
        if (out.error.empty()) out.error = "the ABC block does not parse";
        return out;
    }
    out.names = ScriptTraitNames(model->block);
    out.model = std::move(model);
    return out;
}

as2::ScriptText ClassItemText(const ScriptItem& item) {
    const auto* model = dynamic_cast<const AbcModel*>(item.abcModel.get());
    // An item whose model is missing or of another type gets a marker line, with complete set to
    // false.
    if (!model) return {"// [the class's ABC block could not be read]\n", false};
    ClassText printed = PrintScriptTrait(model->block, item.abcTrait, DecompileMethodBody);
    return {std::move(printed.text), printed.complete};
}

} // namespace tarnel::as3
