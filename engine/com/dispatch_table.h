/*
 * Builds IDispatch member tables from typed member-function pointers. VarType gives each C++ type
 * its VARTYPE and its conversions from and to a VARIANT. Signature splits a member-function type
 * into its class, its input arguments and an optional trailing out pointer. Thunk fetches each
 * input with GetDispatchArg, calls the method, and wraps the out value into the result. Get, Put
 * and Call pair a name and an id with that thunk. TableIdsOfNames and TableInvoke, defined in the
 * matching source file, then search such tables.
 */
#pragma once
// IDispatch over a table of members: each entry names a member, its dispatch
// id, how it is invoked, and a thunk that converts the VARIANT arguments to
// the typed vtable method and its out value back to a VARIANT.
#include <array>
#include <span>
#include <tuple>
#include <type_traits>

#include "platform/dispatch.h"

namespace tarnel::com {

// How a C++ parameter type travels in a VARIANT.
template <class T, class = void>
struct VarType;
template <>
struct VarType<int32_t> {
    static constexpr VARTYPE vt = VT_I4;
    // From reads the union member for vt without checking vt; CallWith supplies only Variants that
    // GetDispatchArg fetched with that same vt.
    static int32_t From(const VARIANT& v) { return v.lVal; }
    static void To(int32_t x, VARIANT* o) { Variant::I4(x).DetachTo(o); }
};
template <>
struct VarType<uint8_t> {
    static constexpr VARTYPE vt = VT_UI1;
    static uint8_t From(const VARIANT& v) { return v.bVal; }
    static void To(uint8_t x, VARIANT* o) { Variant::UI1(x).DetachTo(o); }
};
template <>
struct VarType<uint32_t> {
    static constexpr VARTYPE vt = VT_UI4;
    static uint32_t From(const VARIANT& v) { return v.ulVal; }
    static void To(uint32_t x, VARIANT* o) { Variant::UI4(x).DetachTo(o); }
};
template <>
struct VarType<int64_t> {
    static constexpr VARTYPE vt = VT_I8;
    static int64_t From(const VARIANT& v) { return v.llVal; }
    static void To(int64_t x, VARIANT* o) { Variant::I8(x).DetachTo(o); }
};
template <>
struct VarType<float> {
    static constexpr VARTYPE vt = VT_R4;
    static float From(const VARIANT& v) { return v.fltVal; }
    static void To(float x, VARIANT* o) { Variant::R4(x).DetachTo(o); }
};
template <>
struct VarType<double> {
    static constexpr VARTYPE vt = VT_R8;
    static double From(const VARIANT& v) { return v.dblVal; }
    static void To(double x, VARIANT* o) { Variant::R8(x).DetachTo(o); }
};
// VARIANT_BOOL (the only 16-bit type of the surface).
template <>
struct VarType<int16_t> {
    static constexpr VARTYPE vt = VT_BOOL;
    static VARIANT_BOOL From(const VARIANT& v) { return v.boolVal; }
    // Any nonzero VARIANT_BOOL, not only VARIANT_TRUE, becomes true.
    static void To(VARIANT_BOOL x, VARIANT* o) { Variant::Bool(x != VARIANT_FALSE).DetachTo(o); }
};
template <>
struct VarType<BSTR> {
    static constexpr VARTYPE vt = VT_BSTR;
    static BSTR From(const VARIANT& v) { return v.bstrVal; } // borrowed for the call
    static void To(BSTR x, VARIANT* o) {                     // adopts the string
        VariantClear(o);
        o->vt = VT_BSTR;
        o->bstrVal = x;
    }
};
// Interface pointers have only To and no vt, so they can appear as out values but never as
// in-arguments.
template <class I>
struct VarType<I*, std::enable_if_t<std::is_base_of_v<IDispatch, I>>> {
    static void To(I* x, VARIANT* o) { // adopts the reference
        VariantClear(o);
        o->vt = VT_DISPATCH;
        o->pdispVal = x;
    }
};

using MemberThunk = HRESULT (*)(IDispatch* self, DISPPARAMS* params, VARIANT* result);

struct Member {
    const char* name;
    DISPID id;
    uint16_t flags; // DISPATCH_PROPERTYGET, DISPATCH_PROPERTYPUT or DISPATCH_METHOD
    MemberThunk call;
};

namespace dispatch_detail {

// BSTR is itself a pointer type, so it is excluded here to count as an in-string. BSTR* still
// counts as an out pointer.
template <class T>
constexpr bool IsOut = std::is_pointer_v<T> && !std::is_same_v<T, BSTR>;

template <class F>
struct Signature;
template <class C, class... A>
struct Signature<HRESULT (C::*)(A...)> {
    using Class = C;
    using Args = std::tuple<A...>;
    static constexpr size_t kCount = sizeof...(A);
    // The extra int keeps the tuple index valid when there are no arguments. Example: for HRESULT
    // (C::*)(int32_t, BSTR*), kCount is 2, the last argument is an out pointer, and kIns is 1.
    static constexpr bool kHasOut =
        kCount > 0 && IsOut<std::tuple_element_t<(kCount > 0 ? kCount - 1 : 0), std::tuple<A..., int>>>;
    static constexpr size_t kIns = kHasOut ? kCount - 1 : kCount;
};

template <auto Fn, size_t... I>
HRESULT CallWith(IDispatch* self, DISPPARAMS* params, VARIANT* result, std::index_sequence<I...>) {
    using Sig = Signature<decltype(Fn)>;
    using Args = typename Sig::Args;
    const uint32_t given = params ? params->cArgs : 0;
    // Only too many arguments are rejected here; a missing one is left to GetDispatchArg for its
    // index.
    if (given > Sig::kIns) return DISP_E_BADPARAMCOUNT;
    std::array<Variant, Sig::kIns> in;
    HRESULT hr = S_OK;
    ((SUCCEEDED(hr) ? (hr = GetDispatchArg(params, I, VarType<std::tuple_element_t<I, Args>>::vt, &in[I])) : hr), ...);
    if (FAILED(hr)) return hr;
    // self must really be the class that Fn belongs to; the static_cast does not check this.
    auto* object = static_cast<typename Sig::Class*>(self);
    if constexpr (Sig::kHasOut) {
        using OutPtr = std::tuple_element_t<Sig::kCount - 1, Args>;
        using Out = std::remove_pointer_t<OutPtr>;
        // The out value starts at zero or null, so a method that fails without setting it hands
        // back that value.
        Out value{};
        hr = (object->*Fn)(VarType<std::tuple_element_t<I, Args>>::From(in[I])..., &value);
        // The out value is converted before hr is examined, so the result is filled in even when
        // the call failed.
        Variant held;
        VarType<Out>::To(value, &held);
        if (result) held.DetachTo(result);
        return hr;
    } else {
        // Methods without an out value leave the result empty.
        if (result) VariantClear(result);
        return (object->*Fn)(VarType<std::tuple_element_t<I, Args>>::From(in[I])...);
    }
}

template <auto Fn>
HRESULT Thunk(IDispatch* self, DISPPARAMS* params, VARIANT* result) {
    // The index sequence covers only the inputs, so the out pointer is never read from params.
    return CallWith<Fn>(self, params, result, std::make_index_sequence<Signature<decltype(Fn)>::kIns>{});
}

} // namespace dispatch_detail

// Get, Put and Call differ only in the flag, which TableInvoke uses to choose among entries that
// share an id.
template <auto Fn>
constexpr Member Get(const char* name, DISPID id) {
    return {name, id, DISPATCH_PROPERTYGET, &dispatch_detail::Thunk<Fn>};
}
template <auto Fn>
constexpr Member Put(const char* name, DISPID id) {
    return {name, id, DISPATCH_PROPERTYPUT, &dispatch_detail::Thunk<Fn>};
}
template <auto Fn>
constexpr Member Call(const char* name, DISPID id) {
    return {name, id, DISPATCH_METHOD, &dispatch_detail::Thunk<Fn>};
}

// GetIDsOfNames and Invoke over a member table.
HRESULT TableIdsOfNames(std::span<const Member> table, const OLECHAR* const* names, uint32_t count, DISPID* ids);
HRESULT TableInvoke(std::span<const Member> table, IDispatch* self, DISPID id, uint16_t flags, DISPPARAMS* params,
                    VARIANT* result);

} // namespace tarnel::com
