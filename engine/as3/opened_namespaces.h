#pragma once
// The user namespaces a method's code looks names up in besides the ones every
// body sees: the compiler puts a namespace into the sets of a body's names when
// `use namespace` opened it there. Printed back as `use namespace ns;`, else a
// lookup such as xml.hello silently loses the namespace it matched in.
#include <string>
#include <vector>

#include "engine/as3/abc_model.h"
#include "engine/as3/abc_names.h"
#include "engine/as3/abc_opcodes.h"

namespace tarnel::as3 {

struct OpenedNamespace {
    std::string uri;
    NamespaceDecl decl; // empty name when the block declares no constant of the namespace
};

// Each namespace once, in order of first use; never AS3, which is open everywhere.
std::vector<OpenedNamespace> OpenedNamespaces(const AbcBlock& abc, const std::vector<Instruction>& code);

} // namespace tarnel::as3
