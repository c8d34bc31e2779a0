#include "engine/as3/abc_names.h"

namespace tarnel::as3 {

std::string NameText(const AbcBlock&, uint32_t) { return {}; }
std::string NamespaceText(const AbcBlock&, uint32_t) { return {}; }
std::string QualifiedName(const AbcBlock&, uint32_t) { return {}; }
std::string TypeText(const AbcBlock&, uint32_t) { return "*"; }
std::string AccessWord(const AbcBlock&, uint32_t) { return {}; }
std::string TraitKindWord(uint8_t) { return {}; }
std::string ValueText(const AbcBlock&, const AbcValue&) { return {}; }
std::string MetadataText(const AbcBlock&, uint32_t) { return {}; }

}  // namespace tarnel::as3
