/*
 * Tests the Variant wrapper and the VariantCopy, VariantClear and VariantChangeType functions.
 * String copies get their own BSTR; interface copies add a reference that clearing or destruction
 * releases; moves and DetachTo leave the source VT_EMPTY; and unsupported types are refused. The
 * conversion table checks overflow, rounding and bool results by reading every success back as
 * VT_R8.
 */
#include "platform/variant.h"

#include <atomic>
#include <cmath>

#include <gtest/gtest.h>

#include "platform/com_ptr.h"
#include "com_fixtures.h"

namespace tarnel {
namespace {

TEST(Variant, CopyOfStringIsDeepAndClearFrees) {
    Variant a = Variant::Utf8("movie.swf");
    // The two BSTR pointers must differ, and b stays readable after a is cleared.
    Variant b = a;
    ASSERT_EQ(b.vt, VT_BSTR);
    EXPECT_NE(a.bstrVal, b.bstrVal);
    EXPECT_EQ(Utf8FromBstr(b.bstrVal), "movie.swf");
    EXPECT_EQ(VariantClear(&a), S_OK);
    EXPECT_EQ(a.vt, VT_EMPTY);
    EXPECT_EQ(Utf8FromBstr(b.bstrVal), "movie.swf");
}

TEST(Variant, InterfacesAreReferencedAndReleased) {
    std::atomic<int> destroyed{0};
    // The counter goes up when the object is destroyed, showing when the last reference goes.
    ComPtr<test::Thing> thing = MakeObject<test::Thing>(&destroyed);
    {
        Variant a = Variant::Unknown(thing->GetUnknown());
        Variant b = a;
        Variant c = std::move(b);
        // A move leaves the source empty without adding a reference.
        EXPECT_EQ(b.vt, VT_EMPTY);
        VARIANT raw;
        VariantInit(&raw);
        // Copying into a raw VARIANT adds a reference that must be cleared by hand, as a raw
        // VARIANT has no destructor.
        EXPECT_EQ(VariantCopy(&raw, &c), S_OK);
        EXPECT_EQ(raw.punkVal, thing->GetUnknown());
        VariantClear(&raw);
        // Only the test's own pointer is dropped here; a and c still hold references, so
        // destruction waits for the end of the scope.
        thing.Reset();
        EXPECT_EQ(destroyed.load(), 0); // the variants still hold it
    }
    EXPECT_EQ(destroyed.load(), 1);
}

TEST(Variant, SelfCopyAndDetachKeepOneOwner) {
    Variant a = Variant::String(u"x");
    Variant& same = a; // through a reference: clang warns on a = a
    // Self-assignment must not free the string before copying it.
    a = same;
    EXPECT_EQ(Utf8FromBstr(a.bstrVal), "x");
    VARIANT out;
    VariantInit(&out);
    // DetachTo moves ownership to out, so only out's clear frees the string.
    a.DetachTo(&out);
    EXPECT_EQ(a.vt, VT_EMPTY);
    EXPECT_EQ(out.vt, VT_BSTR);
    VariantClear(&out);
}

TEST(Variant, UnsupportedTypesAreRefused) {
    VARIANT v;
    VariantInit(&v);
    v.vt = 0x4000 | VT_I4; // by reference: not supported
    EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE);
    Variant copy;
    // Copying from the unsupported type fails the same way as clearing it.
    EXPECT_EQ(VariantCopy(&copy, &v), DISP_E_BADVARTYPE);
}

TEST(Variant, ChangeTypeTable) {
    struct Case {
        const char* label;
        Variant from;
        VARTYPE to;
        HRESULT hr;
        double expect;
    };
    // Expected values are doubles: 2.5 rounds to 2 and -3.6 to -4, and true reads back as -1.
    const Case cases[] = {
        {"I4 to UI1", Variant::I4(200), VT_UI1, S_OK, 200},
        {"I4 to UI1 too big", Variant::I4(256), VT_UI1, DISP_E_OVERFLOW, 0},
        {"negative to UI4", Variant::I4(-1), VT_UI4, DISP_E_OVERFLOW, 0},
        {"UI4 max to I4", Variant::UI4(0xFFFFFFFF), VT_I4, DISP_E_OVERFLOW, 0},
        {"UI4 max to I8", Variant::UI4(0xFFFFFFFF), VT_I8, S_OK, 4294967295.0},
        {"R8 rounds half to even", Variant::R8(2.5), VT_I4, S_OK, 2},
        {"R8 rounds", Variant::R8(-3.6), VT_I2, S_OK, -4},
        {"R8 NaN to int", Variant::R8(NAN), VT_I4, DISP_E_OVERFLOW, 0},
        {"R8 huge to R4", Variant::R8(1e300), VT_R4, DISP_E_OVERFLOW, 0},
        {"true to I4", Variant::Bool(true), VT_I4, S_OK, -1},
        {"fraction to bool", Variant::R8(0.25), VT_BOOL, S_OK, -1},
        {"zero to bool", Variant::I4(0), VT_BOOL, S_OK, 0},
        {"string to I4", Variant::Utf8("12"), VT_I4, DISP_E_TYPEMISMATCH, 0},
        {"I4 to string", Variant::I4(12), VT_BSTR, DISP_E_TYPEMISMATCH, 0},
    };
    for (const Case& c : cases) {
        Variant out;
        EXPECT_EQ(VariantChangeType(&out, &c.from, c.to), c.hr) << c.label;
        if (c.hr != S_OK) {
            // A failed conversion must leave the destination VT_EMPTY.
            EXPECT_EQ(out.vt, VT_EMPTY) << c.label;
            continue;
        }
        EXPECT_EQ(out.vt, c.to) << c.label;
        Variant asDouble;
        // Reading back through VT_R8 lets one double column check every target type.
        ASSERT_EQ(VariantChangeType(&asDouble, &out, VT_R8), S_OK) << c.label;
        EXPECT_EQ(asDouble.dblVal, c.expect) << c.label;
    }
}

} // namespace
} // namespace tarnel
