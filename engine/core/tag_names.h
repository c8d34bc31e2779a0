#pragma once
// The name every record and item reports for its tag code.
#include <cstdint>
#include <string>

namespace tarnel {

// Names of codes 0-84 as the catalog reports them (codes without a name are
// their decimal number); above 84, the published format's names where it
// defines one, else the decimal number.
std::string TagName(uint16_t code);

} // namespace tarnel
