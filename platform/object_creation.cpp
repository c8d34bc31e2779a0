/*
 * Turns program ids and class ids into server libraries and objects. CLSIDFromProgID and
 * CoGetClassObject first ask the registry file, then fall back to libraries in the executable's
 * folder, whose exported registration tables list their classes. LoadServer caches every path it
 * tries in one process-wide map behind a mutex, so each library is opened at most once and the
 * libraries kept stay loaded. CoCreateInstance needs CoIsInitialized to hold; it gets the class
 * factory through CoGetClassObject and asks it for the instance.
 */
#include "platform/object_creation.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include "platform/apartment.h"
#include "platform/registry_file.h"
#include "platform/server_exports.h"
#include "platform/server_registration.h"
#include "platform/system_paths.h"

namespace tarnel {
namespace {

// A null getClassObject marks a path that was tried and failed.
struct Server {
    DllGetClassObjectFn getClassObject = nullptr;
    DllGetRegistrationTableFn table = nullptr;
};

// Folds only A-Z to lower case; every other byte must match exactly.
bool SameAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Loads a server library once; null for a library that is missing or is no
// server (those are not kept loaded).
const Server* LoadServer(const std::string& path) {
    // Failures are cached too, so a missing library is not opened again. Map nodes never move, so
    // the returned pointer stays valid after the lock is released.
    static std::mutex mutex;
    static std::map<std::string, Server> loaded;
    std::lock_guard lock(mutex);
    auto it = loaded.find(path);
    if (it == loaded.end()) {
        Server server;
        if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            server.getClassObject = reinterpret_cast<DllGetClassObjectFn>(dlsym(handle, kDllGetClassObject));
            server.table = reinterpret_cast<DllGetRegistrationTableFn>(dlsym(handle, kDllGetRegistrationTable));
            // A library without the class-object export is closed, even if it has a table.
            if (!server.getClassObject) {
                dlclose(handle);
                server = {};
            }
        }
        it = loaded.emplace(path, server).first;
    }
    return it->second.getClassObject ? &it->second : nullptr;
}

// Gives null when the library exports no table or its table function returns null; otherwise gives
// the first match in table order.
const ClassRegistration* FindClass(const Server& server, auto&& matches) {
    const ServerRegistration* table = server.table ? server.table() : nullptr;
    if (!table) return nullptr;
    for (const ClassRegistration& c : table->classes)
        if (matches(c)) return &c;
    return nullptr;
}

// A registered "Paint.Canvas" matches "paint.canvas" and "Paint.Canvas.1".
bool MatchesProgId(const ClassRegistration& c, std::string_view progId) {
    return SameAscii(c.progId, progId) || SameAscii(std::string(c.progId) + ".1", progId);
}

std::vector<std::string> ServerLibrariesBesideProgram() {
    std::vector<std::string> paths;
    const std::string folder = ExecutableFolder();
    DIR* dir = folder.empty() ? nullptr : opendir(folder.c_str());
    if (!dir) return paths;
    while (dirent* e = readdir(dir)) {
        std::string_view name = e->d_name;
        // "lib" plus ".so" is six characters, so the length test requires a non-empty stem. The
        // paths are sorted below so the search order does not depend on directory order.
        if (name.size() > 6 && name.starts_with("lib") && name.ends_with(".so")) {
            std::string path = folder + "/" + std::string(name);
            struct stat st;
            if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) paths.push_back(path);
        }
    }
    closedir(dir);
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Loads the file afresh on every call. It gives nullopt when there is no default path or loading
// fails.
std::optional<RegistryFile> ReadRegistry() {
    RegistryFile registry;
    const std::string path = RegistryFile::DefaultPath();
    if (path.empty() || !registry.Load(path, nullptr)) return std::nullopt;
    return registry;
}

} // namespace

HRESULT CLSIDFromProgID(std::string_view progId, CLSID* clsid) {
    if (!clsid) return E_POINTER;
    *clsid = GUID_NULL;
    if (progId.empty()) return E_INVALIDARG;
    if (auto registry = ReadRegistry()) {
        if (auto text = registry->Value(progId, "CLSID")) {
            if (auto g = ParseGuid(*text)) {
                *clsid = *g;
                return S_OK;
            }
        }
    }
    // Fallback: the text before the first dot names lib<name>.so beside the program, so
    // "Paint.Canvas.1" looks in libPaint.so. Rejecting '/' keeps the lookup inside that folder.
    const size_t dot = progId.find('.');
    const std::string folder = ExecutableFolder();
    if (dot == std::string_view::npos || dot == 0 || folder.empty()) return REGDB_E_CLASSNOTREG;
    const std::string_view serverName = progId.substr(0, dot);
    if (serverName.find('/') != std::string_view::npos) return REGDB_E_CLASSNOTREG;
    if (const Server* server = LoadServer(folder + "/lib" + std::string(serverName) + ".so")) {
        if (auto* c = FindClass(*server, [&](const ClassRegistration& c) { return MatchesProgId(c, progId); })) {
            *clsid = c->clsid;
            return S_OK;
        }
    }
    return REGDB_E_CLASSNOTREG;
}

HRESULT CoGetClassObject(const CLSID& clsid, const IID& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (auto registry = ReadRegistry()) {
        auto path = registry->Value("CLSID/" + FormatGuid(clsid), "InprocServer32");
        // Only an absolute registered path is tried. A failure there falls through to the folder
        // scan.
        if (path && !path->empty() && (*path)[0] == '/') {
            if (const Server* server = LoadServer(*path)) {
                HRESULT hr = server->getClassObject(&clsid, &iid, out);
                if (SUCCEEDED(hr)) return hr;
            }
        }
    }
    // The first library, in sorted order, whose table lists the class decides the result, even if
    // the call fails.
    for (const std::string& path : ServerLibrariesBesideProgram()) {
        const Server* server = LoadServer(path);
        if (!server || !FindClass(*server, [&](const ClassRegistration& c) { return c.clsid == clsid; })) continue;
        return server->getClassObject(&clsid, &iid, out);
    }
    return REGDB_E_CLASSNOTREG;
}

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, const IID& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!CoIsInitialized()) return CO_E_NOTINITIALIZED;
    ComPtr<IClassFactory> factory;
    HRESULT hr = CoGetClassObject(clsid, IClassFactory::kIid, factory.PutVoid());
    if (FAILED(hr)) return hr;
    // The factory reference is released when the ComPtr goes out of scope.
    return factory->CreateInstance(outer, iid, out);
}

} // namespace tarnel
