/*
 * Exports one text item of a movie's catalog to a file, or replaces its text and color and can
 * then save the movie. RunText picks the mode from its argument list, checks the argument count,
 * and turns the index into a character id. In replace mode it checks the numeric arguments with
 * Number before calling ReplaceText, then SaveMovie when --out names a file.
 */
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "cli/catalog_load.h"
#include "cli/cli_common.h"
#include "cli/commands.h"
#include "engine/core/movie_save.h"
#include "engine/export/text_export.h"
#include "engine/export/text_replace.h"

namespace tarnel::cli {
namespace {

// A whole number within [0, max], decimal or with a 0x prefix.
uint32_t Number(const std::string& what, const std::string& text, uint32_t max) {
    // errno is cleared so that ERANGE can only come from this call.
    errno = 0;
    char* end = nullptr;
    // Base 0 accepts decimal, a 0x prefix for hex, and a leading 0 for octal: "010" reads as 8.
    const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    // The empty test matters because strtoull sets end at the start of "", which then passes as 0;
    // the '-' test refuses input that strtoull would negate.
    if (text.empty() || text[0] == '-' || *end != '\0' || errno == ERANGE || v > max)
        throw CommandError{what + " must be a number from 0 to " + std::to_string(max) + ", not \"" + text + "\""};
    return static_cast<uint32_t>(v);
}

} // namespace

int RunText(const std::string& path, long index, const std::vector<std::string>& args, const std::string& savedPath) {
    // Replace mode needs exactly five arguments, export mode exactly one.
    const bool replace = !args.empty() && args[0] == "ReplaceText";
    if (replace ? args.size() != 5 : args.size() != 1)
        throw CommandError{"usage: tarnel text FILE INDEX OUT, or tarnel text FILE INDEX ReplaceText TEXT FONTID "
                           "COLOR ALPHA --out SAVED"};
    auto doc = LoadCatalog(path);
    const auto& texts = doc->parser->catalog.texts;
    if (index < 0 || static_cast<size_t>(index) >= texts.size())
        throw CommandError{path + ": no text at index " + std::to_string(index) + " (the movie has " +
                           std::to_string(texts.size()) + ")"};
    const uint32_t id = texts[static_cast<size_t>(index)].characterId;

    if (!replace) {
        if (ImageOpResult r = ExportTextFile(*doc->parser, id, args[0]); !r)
            throw CommandError{r.message};
        return 0;
    }
    // The font id is accepted for the engine method's sake; the text keeps its font.
    Number("FONTID", args[2], 0xFFFF);
    const uint32_t color = Number("COLOR (0x00BBGGRR)", args[3], 0xFFFFFF);
    const uint32_t alpha = Number("ALPHA", args[4], 255);
    // Color bytes are taken low to high into the first three fields, with alpha last: COLOR
    // 0x0000FF gives 255 in the first field and 0 in the other two.
    const Rgba rgba{uint8_t(color), uint8_t(color >> 8), uint8_t(color >> 16), uint8_t(alpha)};
    if (ImageOpResult r = ReplaceText(*doc, args[1], id, rgba); !r)
        throw CommandError{r.message};
    // Without --out the replacement exists only in memory and is dropped when the command returns
    // 0.
    if (savedPath.empty()) {
        std::fprintf(stderr, "tarnel: note: the changed movie is not saved without --out\n");
        return 0;
    }
    if (SaveStatus st = SaveMovie(*doc, savedPath, false); !st)
        throw CommandError{savedPath + ": save failed: " + st.reason};
    return 0;
}

} // namespace tarnel::cli
