#include "engine/as3/class_printer.h"

namespace tarnel::as3 {

ClassText PrintScriptTrait(const AbcBlock&, size_t, const BodyPrinter&) { return {{}, {}, false}; }

std::string MethodSignature(const AbcBlock&, uint32_t) { return "()"; }

}  // namespace tarnel::as3
