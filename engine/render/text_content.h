#pragma once
// The visible characters of an edit text: HTML markup reduced to its text
// and line breaks, UTF-8 decoded to code points, one vector per line.
#include <cstdint>
#include <string>
#include <vector>

namespace tarnel::render {

std::vector<std::u32string> EditTextLines(const std::string& text, bool html);

} // namespace tarnel::render
