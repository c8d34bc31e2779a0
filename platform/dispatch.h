#pragma once
// IDispatch: late-bound calls by dispatch id, as scripting clients and event
// sinks use them.
//
// Arguments travel in DISPPARAMS in reverse order (rgvarg[0] is the last
// argument). A property put passes the new value as rgvarg[0], named
// DISPID_PROPERTYPUT. There are no type libraries: GetIDsOfNames answers from
// the object's own name table.
#include <cstdint>
#include <initializer_list>
#include <span>

#include "platform/unknown.h"
#include "platform/variant.h"

namespace tarnel {

using DISPID = int32_t;
constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_PROPERTYPUT = -3;

constexpr uint16_t DISPATCH_METHOD = 0x1;
constexpr uint16_t DISPATCH_PROPERTYGET = 0x2;
constexpr uint16_t DISPATCH_PROPERTYPUT = 0x4;

struct DISPPARAMS {
    VARIANT* rgvarg = nullptr;
    DISPID* rgdispidNamedArgs = nullptr;
    uint32_t cArgs = 0;
    uint32_t cNamedArgs = 0;
};

struct IDispatch : IUnknown {
    static constexpr IID kIid = GuidLiteral("{00020400-0000-0000-C000-000000000046}");
    using Base = IUnknown;
    // Names are matched without regard to ASCII letter case. Only names[0]
    // (the member) is looked up; further names get DISPID_UNKNOWN.
    virtual HRESULT GetIDsOfNames(const OLECHAR* const* names, uint32_t count, DISPID* ids) = 0;
    // `result` may be null when the caller wants no value back.
    virtual HRESULT Invoke(DISPID id, uint16_t flags, DISPPARAMS* params, VARIANT* result) = 0;
};

// One member of an object's name table.
struct DispatchName {
    const char* name; // ASCII
    DISPID id;
};

// GetIDsOfNames over a name table.
HRESULT LookUpDispatchNames(std::span<const DispatchName> table, const OLECHAR* const* names, uint32_t count,
                            DISPID* ids);

// The argument at `position` in call order (0 = first), converted to `vt`
// into *out. DISP_E_PARAMNOTOPTIONAL when it is missing.
HRESULT GetDispatchArg(const DISPPARAMS* params, uint32_t position, VARTYPE vt, VARIANT* out);

// Client side: calls `id` with arguments in call order. For a property put
// the single argument is the new value.
HRESULT DispatchCall(IDispatch* target, DISPID id, uint16_t flags, std::span<const VARIANT> args,
                     VARIANT* result = nullptr);
HRESULT DispatchCall(IDispatch* target, DISPID id, uint16_t flags, std::initializer_list<Variant> args,
                     VARIANT* result = nullptr);

} // namespace tarnel
