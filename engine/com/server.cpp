// The Tarnel server's entry points and registration data.
#include "engine/com/flash_main.h"
#include "engine/com/server_locks.h"
#include "platform/server_exports.h"
#include "platform/server_registration.h"

namespace tarnel::com {

// A function-local static, so one lock counter exists from first use and is shared by the class
// factory and DllCanUnloadNow.
tarnel::ServerLocks& TarnelLocks() {
    static tarnel::ServerLocks locks;
    return locks;
}

namespace {

// Every class here registers as apartment-threaded; the table feeds kServer for both registration
// and unregistration.
constexpr ClassRegistration kClasses[] = {
    {kClsidFlashMain, "Tarnel.FlashMain", "FlashMain Class", "Apartment"},
    {kClsidFlashImage, "Tarnel.FlashImage", "FlashImage Class", "Apartment"},
    {kClsidFlashShape, "Tarnel.FlashShape", "FlashShape Class", "Apartment"},
    {kClsidFlashMorph, "Tarnel.FlashMorph", "FlashMorph Class", "Apartment"},
    {kClsidFlashSound, "Tarnel.FlashSound", "FlashSound Class", "Apartment"},
    {kClsidFlashVideo, "Tarnel.FlashVideo", "FlashVideo Class", "Apartment"},
    {kClsidFlashFont, "Tarnel.FlashFont", "FlashFont Class", "Apartment"},
    {kClsidFlashText, "Tarnel.FlashText", "FlashText Class", "Apartment"},
    {kClsidFlashButton, "Tarnel.FlashButton", "FlashButton Class", "Apartment"},
    {kClsidFlashSprite, "Tarnel.FlashSprite", "FlashSprite Class", "Apartment"},
    {kClsidFlashScript, "Tarnel.FlashScript", "FlashScript Class", "Apartment"},
    {kClsidFlashFrame, "Tarnel.FlashFrame", "FlashFrame Class", "Apartment"},
    {kClsidFlashOther, "Tarnel.FlashOther", "FlashOther Class", "Apartment"},
    {kClsidConfig, "Tarnel.Config", "Config Class", "Apartment"},
};

const ServerRegistration kServer{kTypeLibId, "TarnelLib", kAppId, "Tarnel", "Tarnel.DLL", kClasses};

} // namespace
} // namespace tarnel::com

using namespace tarnel;

// Only FlashMain is created by clients; the item classes and Config are
// registered for their identities and handed out by FlashMain.
TARNEL_SERVER_EXPORT HRESULT DllGetClassObject(const CLSID* clsid, const IID* iid, void** out) {
    // All three pointers are required, and *out is cleared before the class check, so a refused
    // CLSID leaves it null.
    if (!clsid || !iid || !out) return E_POINTER;
    *out = nullptr;
    if (!(*clsid == com::kClsidFlashMain)) return CLASS_E_CLASSNOTAVAILABLE;
    // A new factory is made per request, bound to the server's lock counter, then asked for the
    // requested interface.
    return MakeObject<ClassFactory<com::FlashMain>>(com::TarnelLocks())->QueryInterface(*iid, out);
}

// Unloading is allowed only while the lock counter reports nothing in use.
TARNEL_SERVER_EXPORT HRESULT DllCanUnloadNow() { return com::TarnelLocks().InUse() ? S_FALSE : S_OK; }

TARNEL_SERVER_EXPORT HRESULT DllRegisterServer() {
    // Passes this function's own address, a location inside the server module, along with the
    // registration data.
    return RegisterServerModule(com::kServer, reinterpret_cast<const void*>(&DllRegisterServer));
}

TARNEL_SERVER_EXPORT HRESULT DllUnregisterServer() { return UnregisterServer(com::kServer); }

// Exposes the same registration data to callers without registering anything.
TARNEL_SERVER_EXPORT const ServerRegistration* DllGetRegistrationTable() { return &com::kServer; }
