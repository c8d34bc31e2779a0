/*
 * Implements the VARIANT functions and the owning Variant wrapper. Each function checks the tag
 * against the supported set before reading any field. A numeric conversion turns the source into a
 * long double through AsNumber. StoreNumber then range-checks that value and writes it into a
 * scratch VARIANT, replacing the destination only on success. VariantClear and VariantCopy hold
 * the ownership rules for strings and interfaces, and the makers, move assignment and DetachTo
 * build on them so each string or reference has exactly one owner.
 */
#include "platform/variant.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/dispatch.h"

namespace tarnel {
namespace {

// Tags these functions accept; a VARIANT with any other tag is refused with DISP_E_BADVARTYPE
// before its fields are read.
bool Supported(VARTYPE vt) {
    switch (vt) {
        case VT_EMPTY:
        case VT_I2:
        case VT_I4:
        case VT_R4:
        case VT_R8:
        case VT_BSTR:
        case VT_DISPATCH:
        case VT_BOOL:
        case VT_UNKNOWN:
        case VT_UI1:
        case VT_UI2:
        case VT_UI4:
        case VT_I8:
        case VT_UI8: return true;
        default: return false;
    }
}

// VT_BOOL counts as numeric, so booleans convert to and from the number types; VT_EMPTY, strings
// and interfaces do not.
bool IsNumeric(VARTYPE vt) {
    switch (vt) {
        case VT_I2:
        case VT_I4:
        case VT_R4:
        case VT_R8:
        case VT_BOOL:
        case VT_UI1:
        case VT_UI2:
        case VT_UI4:
        case VT_I8:
        case VT_UI8: return true;
        default: return false;
    }
}

bool IsInteger(VARTYPE vt) { return IsNumeric(vt) && vt != VT_R4 && vt != VT_R8; }

// Integers travel as long double too: it holds every 64-bit value exactly on
// this platform, which keeps the range checks below simple.
long double AsNumber(const VARIANT& v) {
    switch (v.vt) {
        case VT_I2: return v.iVal;
        case VT_I4: return v.lVal;
        case VT_I8: return static_cast<long double>(v.llVal);
        case VT_UI1: return v.bVal;
        case VT_UI2: return v.uiVal;
        case VT_UI4: return v.ulVal;
        case VT_UI8: return static_cast<long double>(v.ullVal);
        case VT_R4: return v.fltVal;
        case VT_R8: return v.dblVal;
        // True becomes -1, as VARIANT_TRUE is, so converting true to VT_UI1 overflows while
        // converting it to VT_I2 gives -1.
        case VT_BOOL: return v.boolVal ? -1 : 0;
        default: return 0;
    }
}

template <class T>
bool Fits(long double x) {
    return x >= static_cast<long double>(std::numeric_limits<T>::lowest()) &&
           x <= static_cast<long double>(std::numeric_limits<T>::max());
}

HRESULT StoreNumber(VARIANT* out, long double x, VARTYPE vt, bool integral) {
    // NaN can only land in a float type; the integer targets and VT_BOOL refuse it.
    if (std::isnan(x) && vt != VT_R4 && vt != VT_R8) return DISP_E_OVERFLOW;
    // Fractions are rounded in the current rounding mode, by default to nearest even, so 2.5 gives
    // 2 and 3.5 gives 4. VT_BOOL is not rounded, so 0.4 becomes true.
    if (!integral && vt != VT_R4 && vt != VT_R8 && vt != VT_BOOL) x = std::nearbyint(x);
    VARIANT r;
    std::memset(&r, 0, sizeof r);
    r.vt = vt;
    switch (vt) {
        case VT_I2:
            if (!Fits<int16_t>(x)) return DISP_E_OVERFLOW;
            r.iVal = static_cast<int16_t>(x);
            break;
        case VT_I4:
            if (!Fits<int32_t>(x)) return DISP_E_OVERFLOW;
            r.lVal = static_cast<int32_t>(x);
            break;
        case VT_I8:
            if (!Fits<int64_t>(x)) return DISP_E_OVERFLOW;
            r.llVal = static_cast<int64_t>(x);
            break;
        case VT_UI1:
            if (!Fits<uint8_t>(x)) return DISP_E_OVERFLOW;
            r.bVal = static_cast<uint8_t>(x);
            break;
        case VT_UI2:
            if (!Fits<uint16_t>(x)) return DISP_E_OVERFLOW;
            r.uiVal = static_cast<uint16_t>(x);
            break;
        case VT_UI4:
            if (!Fits<uint32_t>(x)) return DISP_E_OVERFLOW;
            r.ulVal = static_cast<uint32_t>(x);
            break;
        case VT_UI8:
            if (!Fits<uint64_t>(x)) return DISP_E_OVERFLOW;
            r.ullVal = static_cast<uint64_t>(x);
            break;
        case VT_R4:
            // Infinities pass through, but a finite value beyond float's range, such as 1e39,
            // overflows.
            if (std::isfinite(x) && !Fits<float>(x)) return DISP_E_OVERFLOW;
            r.fltVal = static_cast<float>(x);
            break;
        case VT_R8: r.dblVal = static_cast<double>(x); break;
        case VT_BOOL: r.boolVal = ToVariantBool(x != 0); break;
        default: return DISP_E_TYPEMISMATCH;
    }
    // The destination is cleared only once the value has fitted, so a failed conversion leaves it
    // untouched.
    VariantClear(out);
    *out = r;
    return S_OK;
}

} // namespace

void VariantInit(VARIANT* v) {
    std::memset(v, 0, sizeof *v);
    v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* v) {
    if (!v) return E_POINTER;
    if (!Supported(v->vt)) return DISP_E_BADVARTYPE;
    if (v->vt == VT_BSTR) SysFreeString(v->bstrVal);
    if ((v->vt == VT_UNKNOWN || v->vt == VT_DISPATCH) && v->punkVal) {
        // Release through the pointer of the type actually stored.
        if (v->vt == VT_DISPATCH) v->pdispVal->Release();
        else v->punkVal->Release();
    }
    VariantInit(v);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) {
    if (!dest || !src) return E_POINTER;
    if (!Supported(src->vt)) return DISP_E_BADVARTYPE;
    if (dest == src) return S_OK;
    VARIANT copy = *src;
    // A null BSTR is copied as null without allocating.
    if (src->vt == VT_BSTR && src->bstrVal) {
        copy.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
        if (!copy.bstrVal) return E_OUTOFMEMORY;
    } else if (src->vt == VT_DISPATCH && src->pdispVal) {
        // References are taken before the destination is cleared, so a dest already holding the
        // same interface never drops to zero in between.
        src->pdispVal->AddRef();
    } else if (src->vt == VT_UNKNOWN && src->punkVal) {
        src->punkVal->AddRef();
    }
    VariantClear(dest);
    *dest = copy;
    return S_OK;
}

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, VARTYPE vt) {
    if (!dest || !src) return E_POINTER;
    if (!Supported(src->vt) || !Supported(vt)) return DISP_E_BADVARTYPE;
    // With the same tag this is a plain deep copy. Every other change is numeric, so VT_BSTR to
    // VT_I4, for example, gives DISP_E_TYPEMISMATCH.
    if (src->vt == vt) return VariantCopy(dest, src);
    if (!IsNumeric(src->vt) || !IsNumeric(vt)) return DISP_E_TYPEMISMATCH;
    // Integer and bool sources skip rounding because they are already whole.
    return StoreNumber(dest, AsNumber(*src), vt, IsInteger(src->vt));
}

Variant& Variant::operator=(Variant&& o) noexcept {
    if (this != &o) {
        // The old value is released, the bits are taken over, and o is emptied so that its
        // destructor releases nothing a second time.
        VariantClear(this);
        static_cast<VARIANT&>(*this) = o;
        VariantInit(&o);
    }
    return *this;
}

// Each generated maker starts from an empty Variant and sets the tag and one union field; no
// ownership is involved.
#define TARNEL_VARIANT_MAKER(Name, Type, Tag, Field) \
    Variant Variant::Name(Type v) {                  \
        Variant r;                                   \
        r.vt = Tag;                                  \
        r.Field = v;                                 \
        return r;                                    \
    }
TARNEL_VARIANT_MAKER(I2, int16_t, VT_I2, iVal)
TARNEL_VARIANT_MAKER(I4, int32_t, VT_I4, lVal)
TARNEL_VARIANT_MAKER(I8, int64_t, VT_I8, llVal)
TARNEL_VARIANT_MAKER(UI1, uint8_t, VT_UI1, bVal)
TARNEL_VARIANT_MAKER(UI2, uint16_t, VT_UI2, uiVal)
TARNEL_VARIANT_MAKER(UI4, uint32_t, VT_UI4, ulVal)
TARNEL_VARIANT_MAKER(UI8, uint64_t, VT_UI8, ullVal)
TARNEL_VARIANT_MAKER(R4, float, VT_R4, fltVal)
TARNEL_VARIANT_MAKER(R8, double, VT_R8, dblVal)
#undef TARNEL_VARIANT_MAKER

Variant Variant::Bool(bool v) {
    Variant r;
    r.vt = VT_BOOL;
    r.boolVal = ToVariantBool(v);
    return r;
}

Variant Variant::String(std::u16string_view v) {
    Variant r;
    r.vt = VT_BSTR;
    // The temporary Bstr gives up its string, which this Variant then owns and frees when it is
    // cleared.
    r.bstrVal = Bstr(v).Detach();
    return r;
}

Variant Variant::Utf8(std::string_view v) {
    Variant r;
    r.vt = VT_BSTR;
    r.bstrVal = SysAllocStringUtf8(v);
    return r;
}

Variant Variant::Unknown(IUnknown* p) {
    Variant r;
    r.vt = VT_UNKNOWN;
    r.punkVal = p;
    // This reference is the one that the Variant's destructor later releases.
    if (p) p->AddRef();
    return r;
}

Variant Variant::Dispatch(IDispatch* p) {
    Variant r;
    r.vt = VT_DISPATCH;
    r.pdispVal = p;
    if (p) p->AddRef();
    return r;
}

void Variant::DetachTo(VARIANT* out) {
    // Whatever out held is released first. The bits then move over and this is emptied, so the
    // caller alone owns the value.
    VariantClear(out);
    *out = static_cast<VARIANT&>(*this);
    VariantInit(this);
}

} // namespace tarnel
