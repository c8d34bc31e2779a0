/*
 * Tests the dispatch helpers through Probe, an IDispatch object that resolves names from a fixed
 * table and records what each Invoke call receives. GetIDsOfNames forwards to LookUpDispatchNames.
 * DispatchCall is checked on how it orders arguments in rgvarg and how it marks a property put
 * with a named argument. GetDispatchArg is checked on fetching arguments by position and
 * converting them.
 */
#include "platform/dispatch.h"

#include <gtest/gtest.h>

#include "platform/com_ptr.h"

namespace tarnel {
namespace {

// Stores what the last Invoke received.
class Probe final : public ComObject<IDispatch> {
public:
    // Each entry pairs a name with the DISPID that GetIDsOfNames returns for it.
    static constexpr DispatchName kNames[] = {{"FrameRate", 12}, {"OpenFileFromSWF", 18}};
    HRESULT GetIDsOfNames(const OLECHAR* const* names, uint32_t count, DISPID* ids) override {
        return LookUpDispatchNames(kNames, names, count, ids);
    }
    HRESULT Invoke(DISPID id, uint16_t flags, DISPPARAMS* params, VARIANT* result) override {
        lastId = id;
        lastFlags = flags;
        // Records the named DISPID only when exactly one is passed, else 0, so a plain method call
        // reads as 0.
        named = params->cNamedArgs == 1 ? params->rgdispidNamedArgs[0] : 0;
        count = params->cArgs;
        // first is reset on every call, so a call with no arguments leaves it empty rather than
        // holding the previous call's value.
        first = Variant();
        if (params->cArgs > 0) VariantCopy(&first, &params->rgvarg[params->cArgs - 1]);
        // Any result slot receives the integer 99, so a test can see that its result pointer
        // reached Invoke.
        if (result) Variant::I4(99).DetachTo(result);
        return S_OK;
    }
    DISPID lastId = 0, named = 0;
    uint16_t lastFlags = 0;
    uint32_t count = 0;
    Variant first;
};

TEST(Dispatch, NamesAreFoundWithoutRegardToCase) {
    auto probe = MakeObject<Probe>();
    const OLECHAR* names[] = {u"framerate"};
    DISPID id = 0;
    EXPECT_EQ(probe->GetIDsOfNames(names, 1, &id), S_OK);
    EXPECT_EQ(id, 12);

    // Both names miss, "FrameRat" only because it is one letter short, so a prefix is not a match.
    // Every slot of ids is overwritten with DISPID_UNKNOWN even though both started at 5.
    const OLECHAR* unknown[] = {u"FrameRat", u"arg"};
    DISPID ids[2] = {5, 5};
    EXPECT_EQ(probe->GetIDsOfNames(unknown, 2, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], DISPID_UNKNOWN);
    EXPECT_EQ(ids[1], DISPID_UNKNOWN);
}

TEST(Dispatch, CallsPassArgumentsInReverseAndPutsAsNamedValue) {
    auto probe = MakeObject<Probe>();
    Variant result;
    ASSERT_EQ(DispatchCall(probe.Get(), 18, DISPATCH_METHOD, {Variant::Utf8("a.swf"), Variant::UI1(3)}, &result), S_OK);
    EXPECT_EQ(probe->lastId, 18);
    EXPECT_EQ(probe->count, 2u);
    EXPECT_EQ(probe->first.vt, VT_BSTR); // first in call order is last in rgvarg
    EXPECT_EQ(probe->named, 0);
    EXPECT_EQ(result.lVal, 99);

    // The only argument of a property put must arrive named DISPID_PROPERTYPUT.
    ASSERT_EQ(DispatchCall(probe.Get(), 12, DISPATCH_PROPERTYPUT, {Variant::R4(24.0f)}), S_OK);
    EXPECT_EQ(probe->lastFlags, DISPATCH_PROPERTYPUT);
    EXPECT_EQ(probe->named, DISPID_PROPERTYPUT);
    EXPECT_EQ(probe->first.fltVal, 24.0f);
}

TEST(Dispatch, ArgumentsAreFetchedByPositionAndConverted) {
    Variant args[] = {Variant::UI1(7), Variant::I2(-2)}; // reverse order: -2 is the first argument
    DISPPARAMS params{args, nullptr, 2, 0};
    Variant v;
    ASSERT_EQ(GetDispatchArg(&params, 0, VT_I4, &v), S_OK);
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, -2);
    ASSERT_EQ(GetDispatchArg(&params, 1, VT_UI4, &v), S_OK);
    EXPECT_EQ(v.ulVal, 7u);
    // -2 cannot be held by VT_UI1, so the conversion overflows. Position 2 is past the two
    // arguments, so it reads as a missing required parameter.
    EXPECT_EQ(GetDispatchArg(&params, 0, VT_UI1, &v), DISP_E_OVERFLOW);
    EXPECT_EQ(GetDispatchArg(&params, 2, VT_I4, &v), DISP_E_PARAMNOTOPTIONAL);
}

} // namespace
} // namespace tarnel
