/*
 * Writes every script of a loaded movie into one folder through one OutputFolderRun. Items of
 * owner kind 13 go through the class printer into package files. Items the ActionScript 2 side
 * treats as package classes are skipped in the first pass and written afterwards from the
 * catalog's package class list. All other items go to main movie, sprite or button files. A failed
 * write is recorded for its item and the run goes on; any text that carries a marker sets
 * incomplete.
 */
#include "engine/as3/script_files.h"

#include "engine/as2/script_files.h"
#include "engine/as2/script_text.h"
#include "engine/as2/value_text.h"
#include "engine/as3/script_items.h"

namespace tarnel::as3 {
namespace {

std::string PlainScriptName(const ScriptItem& item) {
    switch (item.ownerKind) {
        case KindButton: return "button" + std::to_string(item.ownerId) + ".as";
        case KindSprite: return "sprite" + std::to_string(item.ownerId) + ".as";
        default: return "MainMovie.as";
    }
}

} // namespace

bool WriteClassFile(OutputFolderRun& run, const ScriptItem& item, std::filesystem::path& written, bool& complete,
                    std::string& error) {
    bool plain = true;
    // plain is set to false when the dotted name could not be used as it stands for the path.
    const std::filesystem::path relative = SafeDottedNamePath(item.name, ".as", plain);
    as2::ScriptText text = ClassItemText(item);
    // complete is reported whether or not the write succeeds.
    complete = text.complete;
    // The file name says less than the name: the file says the rest.
    if (!plain)
        text.text = "// " + QuotedString(item.name) + " is no file name: the file is named after it\n" + text.text;
    return run.WriteUnique(relative, text.text, written, error);
}

ScriptFilesResult WriteScriptFiles(const MovieDocument& doc, const std::filesystem::path& folder) {
    ScriptFilesResult result;
    const Catalog& catalog = doc.parser->catalog;
    const uint8_t version = doc.parser->image.version;
    OutputFolderRun run(folder);
    for (const ScriptItem& item : catalog.scripts) {
        std::filesystem::path written;
        std::string error;
        bool ok = false;
        // This owner kind is written through WriteClassFile; its completeness comes from the class
        // printer.
        if (item.ownerKind == 13) {
            bool complete = true;
            ok = WriteClassFile(run, item, written, complete, error);
            result.incomplete = result.incomplete || !complete;
        } else if (as2::IsPackageClassItem(catalog, item, version)) {
            continue; // its class file below is all of it
        } else {
            const as2::ScriptText text = as2::ScriptItemText(catalog, item, version);
            result.incomplete = result.incomplete || !text.complete;
            ok = run.WriteUnique(PlainScriptName(item), text.text, written, error);
        }
        // An item without a name is reported under the file name it would have had.
        if (ok) result.written.push_back(written);
        else
            result.errors.push_back(item.name.empty() ? PlainScriptName(item) + ": " + error
                                                      : item.name + ": " + error);
    }
    // Package classes are written after all items; a failure is reported under the class name.
    for (const as2::PackageClass& cls : as2::PackageClasses(catalog)) {
        std::string error;
        if (!as2::WritePackageClassFile(run, catalog, cls, version, error))
            result.errors.push_back(cls.className + ": " + error);
    }
    return result;
}

} // namespace tarnel::as3
