#pragma once
// Opening a folder, file or web page in the desktop shell (xdg-open).
#include <string>

namespace tarnel {

// Accepts an existing file or folder (a relative path is made absolute) or an
// http, https, mailto or file URL; anything else is refused. Starts the
// desktop's opener with the target as its single argument, no shell involved,
// and does not wait for it. False when refused or the opener cannot start.
bool OpenInDesktopShell(const std::string& target);

} // namespace tarnel
