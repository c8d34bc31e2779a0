#pragma once
// The entry points an in-process server library exports. The layer finds them
// with dlsym after loading the library; a server defines them with
// TARNEL_SERVER_EXPORT so that they stay visible.
#include "platform/com_result.h"
#include "platform/guid.h"

#define TARNEL_SERVER_EXPORT extern "C" __attribute__((visibility("default")))

namespace tarnel {
struct ServerRegistration;
}

extern "C" {
// The class object (usually an IClassFactory) of one class.
using DllGetClassObjectFn = tarnel::HRESULT (*)(const tarnel::CLSID* clsid, const tarnel::IID* iid, void** out);
// S_OK when no object and no lock is alive, else S_FALSE.
using DllCanUnloadNowFn = tarnel::HRESULT (*)();
// Write or remove the server's entries in the per-user registry.
using DllRegisterServerFn = tarnel::HRESULT (*)();
using DllUnregisterServerFn = tarnel::HRESULT (*)();
// The server's registration table; lets a program use a server that was
// never registered (see object_creation.h).
using DllGetRegistrationTableFn = const tarnel::ServerRegistration* (*)();
}

// What a server defines (with TARNEL_SERVER_EXPORT). Programs never call
// these directly: the layer looks them up in the loaded library.
TARNEL_SERVER_EXPORT tarnel::HRESULT DllGetClassObject(const tarnel::CLSID* clsid, const tarnel::IID* iid, void** out);
TARNEL_SERVER_EXPORT tarnel::HRESULT DllCanUnloadNow();
TARNEL_SERVER_EXPORT tarnel::HRESULT DllRegisterServer();
TARNEL_SERVER_EXPORT tarnel::HRESULT DllUnregisterServer();
TARNEL_SERVER_EXPORT const tarnel::ServerRegistration* DllGetRegistrationTable();

namespace tarnel {
inline constexpr const char* kDllGetClassObject = "DllGetClassObject";
inline constexpr const char* kDllCanUnloadNow = "DllCanUnloadNow";
inline constexpr const char* kDllRegisterServer = "DllRegisterServer";
inline constexpr const char* kDllUnregisterServer = "DllUnregisterServer";
inline constexpr const char* kDllGetRegistrationTable = "DllGetRegistrationTable";
} // namespace tarnel
