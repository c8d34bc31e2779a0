#pragma once
// Export writers create the folders of their output path before opening it.
#include <string>

namespace tarnel {

// Creates every missing folder above the file named by path. Returns false
// when one cannot be created; a path without folders needs none.
bool CreateMissingFolders(const std::string& path);

} // namespace tarnel
