#pragma once
// Entry points of the tarnel sub-commands; each returns the exit status.
#include <string>

namespace tarnel::cli {

int RunInfo(const std::string& path, bool json);
int RunTags(const std::string& path, bool json);

} // namespace tarnel::cli
