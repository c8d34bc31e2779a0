#pragma once
// VARIANT: a tagged value crossing dispatch calls. Only the types the object
// model uses are supported; the others are refused with DISP_E_BADVARTYPE.
#include <cstdint>
#include <string_view>

#include "platform/bstr.h"
#include "platform/com_result.h"

namespace tarnel {

struct IUnknown;
struct IDispatch;

using VARTYPE = uint16_t;
using VARIANT_BOOL = int16_t;
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

enum : VARTYPE {
    VT_EMPTY = 0,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_BOOL = 11,
    VT_UNKNOWN = 13,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20, // addresses of in-memory data need 64 bits here
    VT_UI8 = 21,
};

struct VARIANT {
    VARTYPE vt;
    union {
        int16_t iVal;
        int32_t lVal;
        int64_t llVal;
        uint8_t bVal;
        uint16_t uiVal;
        uint32_t ulVal;
        uint64_t ullVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
    };
};

constexpr VARIANT_BOOL ToVariantBool(bool b) { return b ? VARIANT_TRUE : VARIANT_FALSE; }

void VariantInit(VARIANT* v);
// Frees the string or releases the interface held, and leaves VT_EMPTY.
HRESULT VariantClear(VARIANT* v);
// Deep copy: strings are duplicated, interfaces get a reference.
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);
// Converts between the numeric types and VT_BOOL (range-checked, fractions
// rounded to nearest even), and copies when the type already matches.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, VARTYPE vt);

// Owns one VARIANT; laid out exactly as VARIANT.
class Variant : public VARIANT {
public:
    Variant() { VariantInit(this); }
    Variant(const Variant& o) : Variant() { VariantCopy(this, &o); }
    Variant(Variant&& o) noexcept : VARIANT(o) { VariantInit(&o); }
    Variant& operator=(const Variant& o) {
        if (this != &o) VariantCopy(this, &o);
        return *this;
    }
    Variant& operator=(Variant&& o) noexcept;
    ~Variant() { VariantClear(this); }

    static Variant I2(int16_t v);
    static Variant I4(int32_t v);
    static Variant I8(int64_t v);
    static Variant UI1(uint8_t v);
    static Variant UI2(uint16_t v);
    static Variant UI4(uint32_t v);
    static Variant UI8(uint64_t v);
    static Variant R4(float v);
    static Variant R8(double v);
    static Variant Bool(bool v);
    static Variant String(std::u16string_view v);
    static Variant Utf8(std::string_view v);
    // Takes a new reference on p (null stays null).
    static Variant Unknown(IUnknown* p);
    static Variant Dispatch(IDispatch* p);

    // Hands the value to a caller-supplied VARIANT (which must be empty or initialised).
    void DetachTo(VARIANT* out);
};
static_assert(sizeof(Variant) == sizeof(VARIANT));

} // namespace tarnel
