// Registering the server writes its classes into the per-user registry,
// creation by ProgID then goes through it, and after unregistering creation
// falls back to the server beside the program.
#include "com/com_client.h"

#include <dlfcn.h>
#include <fstream>

#include "engine/com/tarnel_ids.h"
#include "platform/registry_file.h"
#include "platform/server_exports.h"
#include "platform/system_paths.h"

namespace tarnel::test {
namespace {

using namespace com;

// This loads libTarnel.so from the test program's folder and calls the named export. It returns
// E_FAIL when either the library or the symbol cannot be found.
HRESULT CallEntry(const char* name) {
    const std::string server = ExecutableFolder() + "/libTarnel.so";
    void* handle = dlopen(server.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return E_FAIL;
    auto fn = reinterpret_cast<DllRegisterServerFn>(dlsym(handle, name));
    return fn ? fn() : E_FAIL;
}

// A failed load is only a nonfatal expectation, and the RegistryFile is returned as Load left it.
RegistryFile ReadRegistry() {
    RegistryFile r;
    EXPECT_TRUE(r.Load(RegistryFile::DefaultPath(), nullptr));
    return r;
}

// This is true only when creation by ProgID succeeds, gives an object, and that object's Name is
// "Tarnel Component".
bool Creates() {
    ComPtr<IFlashMain> main;
    if (CreateInstanceByProgId("Tarnel.FlashMain", &main) != S_OK || !main) return false;
    Bstr name;
    main->get_Name(name.Put());
    return name.ToUtf8() == "Tarnel Component";
}

TEST(Registration, RoundTrip) {
    // The test program runs with a private configuration folder (see main).
    ASSERT_FALSE(RegistryFile::DefaultPath().empty());
    ASSERT_EQ(CoInitialize(), S_OK);
    ASSERT_EQ(CallEntry(kDllRegisterServer), S_OK);

    RegistryFile reg = ReadRegistry();
    const std::string clsid = "CLSID/" + FormatGuid(kClsidFlashMain);
    auto server = reg.Value(clsid, "InprocServer32");
    ASSERT_TRUE(server);
    EXPECT_EQ(*server, ExecutableFolder() + "/libTarnel.so");
    // This checks the class key's values, the ProgID's CurVer and CLSID, other classes, the AppID
    // in both directions and the type library.
    EXPECT_EQ(reg.Value(clsid, "ThreadingModel"), "Apartment");
    EXPECT_EQ(reg.Value(clsid, "@"), "FlashMain Class");
    EXPECT_EQ(reg.Value("Tarnel.FlashMain", "CurVer"), "Tarnel.FlashMain.1");
    EXPECT_EQ(reg.Value("Tarnel.FlashMain", "CLSID"), FormatGuid(kClsidFlashMain));
    EXPECT_EQ(reg.Value("Tarnel.Config.1", "@"), "Config Class");
    EXPECT_EQ(reg.Value("CLSID/" + FormatGuid(kClsidFlashOther), "@"), "FlashOther Class");
    EXPECT_EQ(reg.Value("AppID/" + FormatGuid(kAppId), "@"), "Tarnel");
    EXPECT_EQ(reg.Value("AppID/Tarnel.DLL", "AppID"), FormatGuid(kAppId));
    EXPECT_EQ(reg.Value("TypeLib/" + FormatGuid(kTypeLibId), "@"), "TarnelLib");
    EXPECT_TRUE(Creates());

    // After unregistering, the keys are gone from the file. Creates must still succeed even with
    // no registry entry left.
    ASSERT_EQ(CallEntry(kDllUnregisterServer), S_OK);
    RegistryFile after = ReadRegistry();
    EXPECT_FALSE(after.HasKey(clsid));
    EXPECT_FALSE(after.HasKey("Tarnel.FlashMain"));
    EXPECT_FALSE(after.HasKey("Tarnel.FlashImage.1"));
    EXPECT_FALSE(after.HasKey("TypeLib/" + FormatGuid(kTypeLibId)));
    EXPECT_TRUE(Creates());
    CoUninitialize();
}

// Asking for an item class such as FlashImage must give CLASS_E_CLASSNOTAVAILABLE, while FlashMain
// must be created.
TEST(Registration, OnlyFlashMainIsCreatable) {
    ASSERT_EQ(CoInitialize(), S_OK);
    ComPtr<IDispatch> item;
    EXPECT_EQ(CoCreateInstance(kClsidFlashImage, nullptr, IDispatch::kIid, item.PutVoid()), CLASS_E_CLASSNOTAVAILABLE);
    ComPtr<IDispatch> main;
    EXPECT_EQ(CoCreateInstance(kClsidFlashMain, nullptr, IDispatch::kIid, main.PutVoid()), S_OK);
    CoUninitialize();
}

} // namespace
} // namespace tarnel::test
