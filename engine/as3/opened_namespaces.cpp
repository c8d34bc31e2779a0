/*
 * Finds the user namespaces a method body opened by reading every multiname operand that carries a
 * namespace set. Each distinct set is read once. Sets of two or more namespaces add their user
 * namespaces that have a non-empty URI and are not the builtin one. Each URI appears once, in
 * order of first use, paired with the block's declaration for it.
 */
#include "engine/as3/opened_namespaces.h"

#include <algorithm>

namespace tarnel::as3 {

namespace {

constexpr const char* kBuiltinUri = "http://adobe.com/AS3/2006/builtin";

// Only these four kinds carry a namespace set; operands of any other kind are passed over.
bool HasNamespaceSet(const AbcMultiname& mn) {
    return mn.kind == mn_kind::Multiname || mn.kind == mn_kind::MultinameA || mn.kind == mn_kind::MultinameL ||
           mn.kind == mn_kind::MultinameLA;
}

} // namespace

std::vector<OpenedNamespace> OpenedNamespaces(const AbcBlock& abc, const std::vector<Instruction>& code) {
    std::vector<OpenedNamespace> out;
    std::vector<uint32_t> seenSets;
    for (const Instruction& ins : code) {
        for (uint8_t i = 0; i < ins.info->operandCount; ++i) {
            if (ins.info->operands[i] != Operand::Multiname) continue;
            const AbcMultiname& mn = abc.Multiname(ins.args[i]);
            // A set already read is skipped, so a set shared by many instructions is scanned once.
            if (!HasNamespaceSet(mn) || std::find(seenSets.begin(), seenSets.end(), mn.nsSet) != seenSets.end())
                continue;
            seenSets.push_back(mn.nsSet);
            // A set of one namespace is a qualified name (ns::[expr]), not the open namespaces.
            const AbcNamespaceSet& set = abc.NamespaceSet(mn.nsSet);
            if (set.namespaces.size() < 2) continue;
            for (uint32_t n : set.namespaces) {
                const AbcNamespace& ns = abc.Namespace(n);
                const std::string& uri = abc.String(ns.name);
                // Only namespaces of the user kind count, and the builtin URI is left out because
                // every body sees it.
                if (ns.kind != ns_kind::Namespace || uri.empty() || uri == kBuiltinUri) continue;
                auto same = [&](const OpenedNamespace& o) { return o.uri == uri; };
                if (std::none_of(out.begin(), out.end(), same)) out.push_back({uri, DeclaredNamespace(abc, uri)});
            }
        }
    }
    return out;
}

} // namespace tarnel::as3
