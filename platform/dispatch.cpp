/*
 * Server and client helpers for late-bound dispatch. LookUpDispatchNames answers GetIDsOfNames
 * from a name table. GetDispatchArg reads an argument by its call-order position from the reversed
 * DISPPARAMS array. DispatchCall builds that reversed array and adds the DISPID_PROPERTYPUT name
 * for puts before calling Invoke.
 */
#include "platform/dispatch.h"

#include <vector>

namespace tarnel {
namespace {

char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c; }

// Folds only A-Z, and each byte goes through unsigned char so values above 127 are not
// sign-extended. "Count" matches u"COUNT" but not u"Counts", because both strings must end at the
// same index.
bool SameName(const char* ascii, const OLECHAR* name) {
    size_t i = 0;
    for (; ascii[i] && name[i]; ++i)
        if (LowerAscii(static_cast<unsigned char>(ascii[i])) != LowerAscii(name[i])) return false;
    return ascii[i] == 0 && name[i] == 0;
}

} // namespace

HRESULT LookUpDispatchNames(std::span<const DispatchName> table, const OLECHAR* const* names, uint32_t count,
                            DISPID* ids) {
    if (count == 0) return S_OK;
    if (!names || !ids) return E_POINTER;
    HRESULT hr = S_OK;
    // Every id starts as DISPID_UNKNOWN, so with count 3 the result is DISP_E_UNKNOWNNAME even
    // when ids[0] receives the member's id. The first matching table entry wins.
    for (uint32_t i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    if (names[0]) {
        for (const DispatchName& entry : table) {
            if (SameName(entry.name, names[0])) {
                ids[0] = entry.id;
                break;
            }
        }
    }
    for (uint32_t i = 0; i < count; ++i)
        if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
    return hr;
}

HRESULT GetDispatchArg(const DISPPARAMS* params, uint32_t position, VARTYPE vt, VARIANT* out) {
    if (!params || !out) return E_POINTER;
    if (position >= params->cArgs || !params->rgvarg) return DISP_E_PARAMNOTOPTIONAL;
    // Arguments are stored last-first: with cArgs 3, position 0 reads rgvarg[2].
    return VariantChangeType(out, &params->rgvarg[params->cArgs - 1 - position], vt);
}

HRESULT DispatchCall(IDispatch* target, DISPID id, uint16_t flags, std::span<const VARIANT> args, VARIANT* result) {
    if (!target) return E_POINTER;
    // Shallow copies: the caller keeps owning the values.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params;
    params.rgvarg = reversed.empty() ? nullptr : reversed.data();
    params.cArgs = static_cast<uint32_t>(reversed.size());
    // The name marks rgvarg[0], which after the reversal is the last call-order argument, the new
    // value. `named` outlives the Invoke call that reads it.
    if ((flags & DISPATCH_PROPERTYPUT) && params.cArgs > 0) {
        params.rgdispidNamedArgs = &named;
        params.cNamedArgs = 1;
    }
    if (result) VariantClear(result);
    return target->Invoke(id, flags, &params, result);
}

HRESULT DispatchCall(IDispatch* target, DISPID id, uint16_t flags, std::initializer_list<Variant> args,
                     VARIANT* result) {
    std::vector<VARIANT> plain(args.begin(), args.end()); // shallow, as above
    return DispatchCall(target, id, flags, std::span<const VARIANT>(plain), result);
}

} // namespace tarnel
