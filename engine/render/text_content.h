#pragma once
// The visible characters of an edit text: HTML markup reduced to its text
// and line breaks, UTF-8 decoded to code points, one vector per line.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tarnel::render {

std::vector<std::u32string> EditTextLines(const std::string& text, bool html);

// Lines broken between words so that each fits `width` as `widthOf`
// measures it; a word wider than the line stands alone.
std::vector<std::u32string> WrapLines(const std::vector<std::u32string>& lines, double width,
                                      const std::function<double(const std::u32string&)>& widthOf);

} // namespace tarnel::render
