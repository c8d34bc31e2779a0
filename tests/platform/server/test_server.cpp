// The test server: one dispatch class registered under two CLSIDs.
#include "test_server.h"

#include "platform/class_factory.h"
#include "platform/server_exports.h"
#include "platform/server_registration.h"

using namespace tarnel;
using namespace tarnel::test;

namespace {

// Counts the server's live objects: each Widget locks it when built and unlocks it when destroyed,
// and the class factory is handed it too, so DllCanUnloadNow answers S_FALSE while any of them is
// alive.
ServerLocks g_locks;

// Both entries register under their own CLSID and ProgID, but DllGetClassObject serves both with
// the same Widget factory, so creating either yields the same behaviour.
constexpr ClassRegistration kClasses[] = {
    {kClsidWidget, "TarnelTest.Widget", "Widget Class", "Apartment"},
    {kClsidGadget, "TarnelTest.Gadget", "Gadget Class", "Apartment"},
};
const ServerRegistration kServer{kTestTypeLib, "TarnelTestLib", kTestAppId, "TarnelTest", "TarnelTest.DLL", kClasses};

// Name-to-DISPID table consulted by GetIDsOfNames; the ids are the header's constants, so tests
// can call by name or by id and reach the same Invoke branch.
constexpr DispatchName kNames[] = {{"ModulePath", kDispModulePath}, {"Add", kDispAdd}};

// Dispatch-only object with two members: a read-only ModulePath property and an Add method.
class Widget final : public ComObject<IDispatch> {
public:
    Widget() { g_locks.Lock(); }
    HRESULT GetIDsOfNames(const OLECHAR* const* names, uint32_t count, DISPID* ids) override {
        return LookUpDispatchNames(kNames, names, count, ids);
    }
    HRESULT Invoke(DISPID id, uint16_t flags, DISPPARAMS* params, VARIANT* result) override {
        if (id == kDispModulePath && (flags & DISPATCH_PROPERTYGET)) {
            // The address of this library's own exported function is passed so the path found is
            // that of the module serving the object, not of the host process; a null result
            // pointer is accepted and simply skipped.
            if (result) Variant::Utf8(ModulePathOf(reinterpret_cast<const void*>(&DllGetClassObject))).DetachTo(result);
            return S_OK;
        }
        if (id == kDispAdd && (flags & DISPATCH_METHOD)) {
            Variant a, b;
            // Arguments at positions 0 and 1 are each coerced to VT_I4; the first failure is
            // returned unchanged and the result is left untouched.
            HRESULT hr = GetDispatchArg(params, 0, VT_I4, &a);
            if (SUCCEEDED(hr)) hr = GetDispatchArg(params, 1, VT_I4, &b);
            if (FAILED(hr)) return hr;
            // For example Add(2, 3) stores VT_I4 5; the sum uses plain int addition.
            if (result) Variant::I4(a.lVal + b.lVal).DetachTo(result);
            return S_OK;
        }
        // Reached for unknown ids and for known ids called the wrong way, such as Add fetched as a
        // property.
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    // Private, so a Widget cannot live on the stack or be deleted directly; it ends through its
    // reference count.
    ~Widget() override { g_locks.Unlock(); }
};

} // namespace

TARNEL_SERVER_EXPORT HRESULT DllGetClassObject(const CLSID* clsid, const IID* iid, void** out) {
    // The out pointer is cleared before the CLSID check, so every failure after this leaves the
    // caller with null.
    if (!clsid || !iid || !out) return E_POINTER;
    *out = nullptr;
    if (!(*clsid == kClsidWidget) && !(*clsid == kClsidGadget)) return CLASS_E_CLASSNOTAVAILABLE;
    // A fresh factory per call; its QueryInterface decides whether the requested iid is served and
    // fills out.
    return MakeObject<ClassFactory<Widget>>(g_locks)->QueryInterface(*iid, out);
}

TARNEL_SERVER_EXPORT HRESULT DllCanUnloadNow() { return g_locks.InUse() ? S_FALSE : S_OK; }

TARNEL_SERVER_EXPORT HRESULT DllRegisterServer() {
    // An address inside this library lets registration record the library's own path.
    return RegisterServerModule(kServer, reinterpret_cast<const void*>(&DllRegisterServer));
}

TARNEL_SERVER_EXPORT HRESULT DllUnregisterServer() { return UnregisterServer(kServer); }

TARNEL_SERVER_EXPORT const ServerRegistration* DllGetRegistrationTable() { return &kServer; }
