/*
 * Resolves member names and dispatches calls over a table of Member entries. Names are matched
 * without regard to ASCII case. A call is routed to the first entry whose id matches and whose
 * flag fits the kind of call.
 */
#include "engine/com/dispatch_table.h"

namespace tarnel::com {
namespace {

bool SameName(const char* ascii, const OLECHAR* name) {
    // Only A to Z are folded to lowercase, so non-ASCII letters must match exactly.
    auto lower = [](char32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    for (; *ascii && *name; ++ascii, ++name)
        if (lower(static_cast<unsigned char>(*ascii)) != lower(*name)) return false;
    // Both strings must end together, so "Image" does not match "ImageX".
    return *ascii == 0 && *name == 0;
}

} // namespace

HRESULT TableIdsOfNames(std::span<const Member> table, const OLECHAR* const* names, uint32_t count, DISPID* ids) {
    if (!names || !ids) return E_POINTER;
    // With no names, ids is left untouched and the call still succeeds.
    if (count == 0) return S_OK;
    for (uint32_t i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    // Only names[0], the member name, is looked up. Any further names stay DISPID_UNKNOWN, and the
    // call then reports DISP_E_UNKNOWNNAME even though ids[0] was filled in.
    if (!names[0]) return DISP_E_UNKNOWNNAME;
    for (const Member& m : table) {
        if (SameName(m.name, names[0])) {
            ids[0] = m.id;
            return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
        }
    }
    return DISP_E_UNKNOWNNAME;
}

HRESULT TableInvoke(std::span<const Member> table, IDispatch* self, DISPID id, uint16_t flags, DISPPARAMS* params,
                    VARIANT* result) {
    const bool put = (flags & DISPATCH_PROPERTYPUT) != 0;
    // An id can occur more than once, for example a getter and a setter of one property, so
    // entries that do not fit are skipped rather than ending the search.
    for (const Member& m : table) {
        if (m.id != id) continue;
        // Scripting clients call getters as methods and methods as getters.
        const bool fits = put ? m.flags == DISPATCH_PROPERTYPUT
                              : m.flags != DISPATCH_PROPERTYPUT && (flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET));
        if (fits) return m.call(self, params, result);
    }
    return DISP_E_MEMBERNOTFOUND;
}

} // namespace tarnel::com
