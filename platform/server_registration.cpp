/*
 * Writes and removes a server's class, ProgID, AppID and TypeLib entries in the per-user registry,
 * taking them from a ServerRegistration table. RegisterServer and UnregisterServer both check the
 * table and then pass an edit to EditRegistry, which locks the registry, loads it, applies the
 * edit and saves it. Because of the lock, two registrations at once keep each other's entries.
 * ModulePathOf finds the library that holds a given address, and RegisterServerModule uses that as
 * the server path.
 */
#include "platform/server_registration.h"

#include <climits>
#include <cstdlib>

#include <dlfcn.h>

#include "platform/registry_file.h"

namespace tarnel {
namespace {

// Makes the versioned ProgID: "Tarnel.FlashMain" becomes "Tarnel.FlashMain.1".
constexpr const char* kVersionSuffix = ".1";

// Allows only letters, digits, '.' and '_', so a ProgID is always a key that RegistryFile can
// store.
bool ValidProgId(const char* progId) {
    if (!progId || !*progId) return false;
    for (const char* p = progId; *p; ++p) {
        char c = *p;
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_';
        if (!ok) return false;
    }
    return true;
}

bool ValidTable(const ServerRegistration& s) {
    // Refuses null strings before any of them is turned into a std::string.
    if (!s.typeLibName || !s.appName || !s.moduleName) return false;
    for (const ClassRegistration& c : s.classes)
        if (!ValidProgId(c.progId) || !c.description || !c.threadingModel) return false;
    return true;
}

// True only when the value exists and parses to g. Unregistering uses it to leave alone keys that
// another server has taken over.
bool NamesGuid(const std::optional<std::string>& value, const GUID& g) { return value && ParseGuid(*value) == g; }

std::string ClassKey(const CLSID& clsid) { return "CLSID/" + FormatGuid(clsid); }

// Loads, edits and saves the registry under its lock.
template <class Edit>
HRESULT EditRegistry(Edit edit) {
    const std::string path = RegistryFile::DefaultPath();
    if (path.empty()) return E_FAIL;
    RegistryLock lock(path);
    if (!lock.Held()) return E_ACCESSDENIED;
    RegistryFile registry;
    if (!registry.Load(path, nullptr)) return E_FAIL; // never overwrite what we cannot read
    // An edit returns false when SetValue refused a key or name; nothing is saved then, so the
    // file keeps its earlier content.
    if (!edit(registry)) return E_INVALIDARG;
    return registry.Save(path, nullptr) ? S_OK : E_ACCESSDENIED;
}

} // namespace

HRESULT RegisterServer(const ServerRegistration& server, const std::string& serverPath) {
    if (!ValidTable(server) || serverPath.empty() || serverPath[0] != '/') return E_INVALIDARG;
    return EditRegistry([&](RegistryFile& r) {
        const std::string appId = FormatGuid(server.appId);
        const std::string typeLib = FormatGuid(server.typeLibId);
        bool ok = true;
        for (const ClassRegistration& c : server.classes) {
            const std::string key = ClassKey(c.clsid), clsid = FormatGuid(c.clsid);
            const std::string progId = c.progId, versioned = progId + kVersionSuffix;
            // Removing the old keys first means no value from an earlier registration, such as a
            // different library path, stays beside the new ones.
            for (const std::string& k : {key, progId, versioned}) r.RemoveKey(k);
            // The ok chain short-circuits, so after the first refusal no further SetValue runs for
            // any class and the edit is not saved.
            ok = ok && r.SetValue(key, "@", c.description) && r.SetValue(key, "InprocServer32", serverPath) &&
                 r.SetValue(key, "ThreadingModel", c.threadingModel) && r.SetValue(key, "ProgID", versioned) &&
                 r.SetValue(key, "VersionIndependentProgID", progId) && r.SetValue(key, "AppID", appId) &&
                 r.SetValue(key, "TypeLib", typeLib);
            ok = ok && r.SetValue(progId, "@", c.description) && r.SetValue(progId, "CLSID", clsid) &&
                 r.SetValue(progId, "CurVer", versioned);
            ok = ok && r.SetValue(versioned, "@", c.description) && r.SetValue(versioned, "CLSID", clsid);
        }
        // The module key maps the module name to the AppID, for example "AppID/Tarnel.DLL" holding
        // AppID={appId}.
        ok = ok && r.SetValue("AppID/" + appId, "@", server.appName) &&
             r.SetValue(std::string("AppID/") + server.moduleName, "AppID", appId) &&
             r.SetValue("TypeLib/" + typeLib, "@", server.typeLibName);
        return ok;
    });
}

HRESULT RegisterServerModule(const ServerRegistration& server, const void* addressInServer) {
    std::string path = ModulePathOf(addressInServer);
    // An address that maps to no loaded file gives E_FAIL before the registry is touched.
    if (path.empty()) return E_FAIL;
    return RegisterServer(server, path);
}

HRESULT UnregisterServer(const ServerRegistration& server) {
    if (!ValidTable(server)) return E_INVALIDARG;
    return EditRegistry([&](RegistryFile& r) {
        const std::string appId = FormatGuid(server.appId);
        for (const ClassRegistration& c : server.classes) {
            r.RemoveKey(ClassKey(c.clsid));
            // A ProgID key is removed only while its CLSID still names this class, so a ProgID
            // re-registered by another server survives.
            for (std::string k : {std::string(c.progId), std::string(c.progId) + kVersionSuffix})
                if (NamesGuid(r.Value(k, "CLSID"), c.clsid)) r.RemoveKey(k);
        }
        r.RemoveKey("AppID/" + appId);
        const std::string moduleKey = std::string("AppID/") + server.moduleName;
        if (NamesGuid(r.Value(moduleKey, "AppID"), server.appId)) r.RemoveKey(moduleKey);
        r.RemoveKey("TypeLib/" + FormatGuid(server.typeLibId));
        // Keys that are already absent are ignored, so unregistering twice still succeeds.
        return true;
    });
}

std::string ModulePathOf(const void* address) {
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname || !*info.dli_fname) return {};
    char resolved[PATH_MAX];
    // realpath turns the loader's file name into an absolute path with symlinks resolved, which
    // satisfies the absolute-path check in RegisterServer.
    if (!realpath(info.dli_fname, resolved)) return {};
    return resolved;
}

} // namespace tarnel
