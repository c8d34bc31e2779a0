// Stand-in until the method-body decompiler lands.
#include "engine/as3/as3_decompile.h"
namespace tarnel::as3 { BodyText DecompileMethodBody(const AbcBlock&, uint32_t, int depth) { return {std::string(depth, '\t') + "// body\n", true}; } }
