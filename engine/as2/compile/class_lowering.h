#pragma once
// ActionScript 2 classes and interfaces as the statements that build them:
// the package objects under _global, the constructor, its prototype's
// members, extends and implements, properties with get/set accessors, and the
// prototype's members hidden from enumeration.
#include <string>
#include <vector>

#include "engine/as2/compile/ast.h"

namespace tarnel::as2::compile {

struct ClassMember {
    enum class Kind : uint8_t { Var, Method, Getter, Setter } kind = Kind::Var;
    std::string name;
    bool isStatic = false;
    NodePtr init;                          // Var
    std::shared_ptr<FunctionDef> function; // the others
    SourcePos pos;
};

struct ClassDef {
    bool isInterface = false;
    std::vector<std::string> path;                    // a.b.C as {"a", "b", "C"}
    std::vector<std::string> superPath;               // extends (for an interface: its first base)
    std::vector<std::vector<std::string>> interfaces; // implements (for an interface: its other bases)
    std::shared_ptr<FunctionDef> constructor;
    std::vector<ClassMember> members;
    SourcePos pos;
};

// The statements of one class or interface, appended to out.
void LowerClass(ClassDef& cls, StmtList& out);

} // namespace tarnel::as2::compile
