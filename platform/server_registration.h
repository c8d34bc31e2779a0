#pragma once
// What a server registers, as a plain table it passes in, and the functions
// its DllRegisterServer / DllUnregisterServer call.
//
// For each class the registry gets:
//   [CLSID/{clsid}]   @=description, InprocServer32=<server path>,
//                     ThreadingModel, ProgID=<ProgID>.1,
//                     VersionIndependentProgID=<ProgID>, AppID, TypeLib
//   [<ProgID>]        @=description, CLSID, CurVer=<ProgID>.1
//   [<ProgID>.1]      @=description, CLSID
// and for the server:
//   [AppID/{appId}]   @=appName
//   [AppID/<module>]  AppID={appId}
//   [TypeLib/{typeLibId}] @=typeLibName
#include <span>
#include <string>

#include "platform/com_result.h"
#include "platform/guid.h"

namespace tarnel {

struct ClassRegistration {
    CLSID clsid;
    const char* progId;         // version-independent, e.g. "Tarnel.FlashMain"
    const char* description;    // e.g. "FlashMain Class"
    const char* threadingModel; // e.g. "Apartment"
};

struct ServerRegistration {
    GUID typeLibId;
    const char* typeLibName; // e.g. "TarnelLib"
    GUID appId;
    const char* appName;    // e.g. "Tarnel"
    const char* moduleName; // e.g. "Tarnel.DLL"
    std::span<const ClassRegistration> classes;
};

// Writes the table into the per-user registry with `serverPath` (absolute)
// as the library to load. Replaces earlier entries of the same keys.
HRESULT RegisterServer(const ServerRegistration& server, const std::string& serverPath);
// The same, for the library that contains `addressInServer` (pass the
// address of one of the server's own functions).
HRESULT RegisterServerModule(const ServerRegistration& server, const void* addressInServer);
// Removes what RegisterServer wrote for this table; ProgID and module keys are
// left alone when they now name another server's class or AppID.
HRESULT UnregisterServer(const ServerRegistration& server);

// Absolute path of the loaded library containing `address`, or "".
std::string ModulePathOf(const void* address);

} // namespace tarnel
