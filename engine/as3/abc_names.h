#pragma once
// Texts of names, types, constants and metadata of an ABC block, as
// ActionScript source writes them. Every helper is safe for any index.
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/as3/abc_model.h"

namespace tarnel::as3 {

// The name string of a multiname ("" for runtime names; for TypeName the
// text of TypeText).
std::string NameText(const AbcBlock& abc, uint32_t multiname);

// "" without a namespace; the namespace's name for one; "[a,b]" for a set.
std::string NamespaceText(const AbcBlock& abc, uint32_t multiname);

// Namespace text, "." when it is not empty, and the name text.
std::string QualifiedName(const AbcBlock& abc, uint32_t multiname);

// A type as source writes it: "*" for index 0, the plain name for a QName
// (int, Number, String, Sprite, ...), "Vector.<T>" for TypeName (nested
// parameters included, 0 parameter as *).
std::string TypeText(const AbcBlock& abc, uint32_t multiname);

// Access word of a multiname's first namespace: "public " (package or user
// namespace with empty name), "private ", "protected " (also static
// protected), "internal " for package-internal; "" otherwise.
std::string AccessWord(const AbcBlock& abc, uint32_t multiname);

// How source names the namespace of a URI: a namespace constant of the
// block ("ruffle" of namespace ruffle = "uri") or one of the player's own
// (AS3, flash_proxy, object_proxy, mx_internal). Empty name when neither
// names it; import is "pkg.name" when a file must import it, else "".
struct NamespaceDecl {
    std::string name;
    std::string import;
};
NamespaceDecl DeclaredNamespace(const AbcBlock& abc, const std::string& uri);

// The namespace constants of the block's scripts and classes, in order:
// (URI, multiname of the constant).
std::vector<std::pair<std::string, uint32_t>> NamespaceConstants(const AbcBlock& abc);

// Local names the block names in more than one package (avmplus.describeType
// and flash.utils.describeType): source imports both, so a bare use would be
// ambiguous and the code writes such a name with its package.
std::set<std::string> NamesOfSeveralPackages(const AbcBlock& abc);

// By the low four bits of a trait kind: "var", "function", "function get",
// "function set", "class", "function", "const"; "" beyond.
std::string TraitKindWord(uint8_t traitKind);

// A constant in source form: undefined, "text" (escaped), integers, the
// shortest double text, namespace names quoted, false, true, null.
std::string ValueText(const AbcBlock& abc, const AbcValue& value);

// [Name(key="value",...)] ; keyless items print their value alone.
std::string MetadataText(const AbcBlock& abc, uint32_t metadata);

} // namespace tarnel::as3
