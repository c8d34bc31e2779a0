/*
 * Registers or unregisters the server library that sits beside the executable: it loads
 * libTarnel.so with dlopen, looks up the chosen entry point by name, calls it and prints the
 * outcome, throwing CommandError at the first step that fails.
 */
#include <cstdio>
#include <dlfcn.h>

#include "cli/cli_common.h"
#include "cli/commands.h"
#include "platform/server_exports.h"
#include "platform/system_paths.h"

namespace tarnel::cli {

int RunRegister(bool unregister) {
    const std::string folder = ExecutableFolder();
    if (folder.empty()) throw CommandError{"cannot find the folder of the program"};
    const std::string server = folder + "/libTarnel.so";
    // RTLD_NOW resolves every symbol at load time, so a library with missing dependencies fails
    // here.
    void* handle = dlopen(server.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) throw CommandError{server + ": cannot load the server"};
    const char* entry = unregister ? kDllUnregisterServer : kDllRegisterServer;
    auto fn = reinterpret_cast<DllRegisterServerFn>(dlsym(handle, entry));
    if (!fn) throw CommandError{server + ": no " + std::string(entry)};
    const HRESULT hr = fn();
    // The library stays loaded: the layer may hold on to it.
    if (FAILED(hr)) {
        char code[16];
        // The HRESULT is printed as its unsigned bits in eight hex digits; for example, -1 prints
        // as 0xFFFFFFFF.
        std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
        throw CommandError{server + ": " + entry + " failed (" + code + ")"};
    }
    std::printf("%s %s for this user\n", unregister ? "unregistered" : "registered", server.c_str());
    return 0;
}

} // namespace tarnel::cli
