/*
 * Finds ActionScript 2 classes through main-timeline ExportAssets names that start with
 * "__Packages." and writes each class's DoInitAction text to a file named after the dotted class
 * name. PackageClasses scans the exports, and PackageClassName and IsPackageClassItem look a
 * sprite up among them. WritePackageClassFile gets its text from InitActionScriptText and appends
 * it through the output run.
 */
#include "engine/as2/script_files.h"

#include "engine/as2/script_text.h"

namespace tarnel::as2 {

std::vector<PackageClass> PackageClasses(const Catalog& catalog) {
    static constexpr std::string_view kPrefix = "__Packages.";
    std::vector<PackageClass> out;
    for (const RecordPtr& r : catalog.mainTags) {
        if (r->Code() != tag::ExportAssets) continue;
        const auto* list = r->As<AssetListRec>();
        if (!list) continue;
        for (const AssetEntry& a : list->assets) {
            // The size check skips a name that is exactly "__Packages.", so className is never
            // empty; "__Packages.a.b.C" gives "a.b.C".
            if (a.name.size() > kPrefix.size() && a.name.compare(0, kPrefix.size(), kPrefix) == 0)
                out.push_back({a.id, a.name.substr(kPrefix.size())});
        }
    }
    return out;
}

std::string PackageClassName(const Catalog& catalog, uint32_t spriteId) {
    // Exports are checked in order and the first match wins; the list is rebuilt on every call.
    for (const PackageClass& c : PackageClasses(catalog)) {
        if (c.characterId == spriteId) return c.className;
    }
    return {};
}

bool IsPackageClassItem(const Catalog& catalog, const ScriptItem& item, uint8_t swfVersion) {
    // True only for a sprite that has an init action and a class export, and whose own scripts
    // give no text.
    return item.ownerKind == KindSprite && item.initSpriteId != 0 && !PackageClassName(catalog, item.ownerId).empty() &&
           CharacterScriptText(catalog, item.ownerId, swfVersion).text.empty();
}

bool WritePackageClassFile(OutputFolderRun& run, const Catalog& catalog, const PackageClass& cls, uint8_t swfVersion,
                           std::string& error) {
    bool plain = true;
    const std::filesystem::path relative = SafeDottedNamePath(cls.className, ".as", plain);
    const ScriptText text = InitActionScriptText(catalog, cls.characterId, swfVersion);
    // An empty text writes no file and still counts as success.
    if (text.text.empty()) return true;
    return run.Append(relative, text.text, error);
}

} // namespace tarnel::as2
