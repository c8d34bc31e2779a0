#pragma once
// tarnel rebuild: the rebuild folder of a movie for an authoring tool.
#include <string>

namespace tarnel::cli {

// Writes the library files and the JSFL scripts into OUTDIR through the
// engine's ExportFLA; templateDoc, when given, is the starting document.
int RunRebuild(const std::string& path, const std::string& outDir, const std::string& templateDoc);

} // namespace tarnel::cli
