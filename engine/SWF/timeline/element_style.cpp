/*
 * Builds the script lines that give the selected element its colour transform and its blend mode,
 * each line ended with the caller's lineEnd.
 */
#include "engine/SWF/timeline/element_style.h"

#include <iterator>

#include "engine/SWF/timeline/script_string.h"

namespace tarnel {

std::string ColorTransformLines(const CxForm& t, const char* lineEnd) {
    std::string out = std::string("newSel[0].colorMode=\"advanced\";") + lineEnd;
    const char* names[] = {"Red", "Green", "Blue", "Alpha"};
    const int32_t mult[] = {t.multR, t.multG, t.multB, t.multA};
    const int32_t add[] = {t.addR, t.addG, t.addB, t.addA};
    for (int k = 0; k < 4; ++k) {
        out += std::string("newSel[0].color") + names[k] +
               "Percent=" + JsNumber(t.hasMult ? mult[k] * 100.0 / 256.0 : 100.0) + ";" + lineEnd;
        // Add terms are written as their raw integers.
        out += std::string("newSel[0].color") + names[k] + "Amount=" + std::to_string(t.hasAdd ? add[k] : 0) + ";" +
               lineEnd;
    }
    return out;
}

std::string BlendModeLine(uint8_t mode, const char* lineEnd) {
    static const char* const modes[] = {"normal",  "normal", "layer", "multiply", "screen",
                                        "lighten", "darken", "add",   "subtract", "difference",
                                        "invert",  "alpha",  "erase", "overlay",  "hardlight"};
    // Modes 0 and 1 both map to normal. Values of 15 and above return an empty string, so no line
    // is emitted.
    if (mode >= std::size(modes)) return {};
    return std::string("doc.setBlendMode(\"") + modes[mode] + "\");" + lineEnd;
}

} // namespace tarnel
