#pragma once
// ActionScript 2 class files: an ExportAssets name "__Packages.a.b.C" names
// the sprite whose DoInitAction defines class a.b.C; its text goes to the
// file a/b/C.as under the chosen folder.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/catalog.h"
#include "engine/core/output_files.h"

namespace tarnel::as2 {

struct PackageClass {
    uint32_t characterId = 0;
    std::string className; // the name after "__Packages."
};

// Every exported name of the main timeline that begins with "__Packages.".
std::vector<PackageClass> PackageClasses(const Catalog& catalog);

// The class a sprite's init action defines, by its first "__Packages."
// export; empty when it has none.
std::string PackageClassName(const Catalog& catalog, uint32_t spriteId);

// A script item that is only the init action of a package class (the sprite
// has no scripts of its own): its class file is all of it, and it goes by
// its class name.
bool IsPackageClassItem(const Catalog& catalog, const ScriptItem& item, uint8_t swfVersion);

// Appends the DoInitAction text of the class's sprite to its class file.
// False with the reason when the name cannot be a path or the file cannot
// be written; a sprite without a DoInitAction writes nothing and succeeds.
bool WritePackageClassFile(OutputFolderRun& run, const Catalog& catalog, const PackageClass& cls, uint8_t swfVersion,
                           std::string& error);

} // namespace tarnel::as2
