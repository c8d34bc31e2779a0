// Registration round trip through the test server library
// (tests/platform/server), which is built beside this program.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "platform/apartment.h"
#include "platform/object_creation.h"
#include "platform/registry_file.h"
#include "platform/server_exports.h"
#include "platform/server/test_server.h"
#include "platform/system_paths.h"
#include "support/test_support.h"

namespace tarnel {
namespace {

namespace fs = std::filesystem;

// Points XDG_CONFIG_HOME at a fresh folder for the test's lifetime.
class ScopedConfigHome {
public:
    // dir_ is already created when the body runs; the old value is kept so the destructor can
    // restore it.
    ScopedConfigHome() {
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) old_ = old;
        setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
    }
    // Unsets the variable if it had no value before.
    ~ScopedConfigHome() {
        if (old_) setenv("XDG_CONFIG_HOME", old_->c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
    }
    // The registry file location that these tests expect under the config home.
    fs::path RegistryPath() const { return dir_.path() / "tarnel" / "registry.ini"; }

private:
    test::TempDir dir_;
    std::optional<std::string> old_;
};

// Gives an empty string when the file cannot be opened.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

fs::path ServerBesideProgram() { return fs::path(ExecutableFolder()) / TARNEL_TEST_SERVER_NAME; }

// A non-fatal check; a result that is not a BSTR gives an empty path.
std::string ModulePathOfObject(IDispatch* object) {
    Variant path;
    EXPECT_EQ(DispatchCall(object, test::kDispModulePath, DISPATCH_PROPERTYGET, {}, &path), S_OK);
    return path.vt == VT_BSTR ? Utf8FromBstr(path.bstrVal) : std::string();
}

// home_ is constructed before SetUp and destroyed after TearDown, so every COM call in a test sees
// the temporary config home.
class Registration : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CoInitialize(), S_OK); }
    void TearDown() override { CoUninitialize(); }
    ScopedConfigHome home_;
};

// Registers an installed copy, creates objects through it, unregisters, and then checks that
// creation falls back to the server beside the test program.
TEST_F(Registration, RegisterCreateByProgIdUnregisterThenFallBack) {
    ASSERT_TRUE(fs::exists(ServerBesideProgram())) << ServerBesideProgram();
    // A copy of the server elsewhere, registered by its own entry point.
    test::TempDir installDir;
    const fs::path installed = installDir / TARNEL_TEST_SERVER_NAME;
    fs::copy_file(ServerBesideProgram(), installed);
    void* handle = dlopen(installed.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto reg = reinterpret_cast<DllRegisterServerFn>(dlsym(handle, kDllRegisterServer));
    auto unreg = reinterpret_cast<DllUnregisterServerFn>(dlsym(handle, kDllUnregisterServer));
    ASSERT_TRUE(reg && unreg);

    // Another program's entry must survive our register and unregister.
    fs::create_directories(home_.RegistryPath().parent_path());
    // A foreign entry written before registration, to check that registering merges rather than
    // replaces.
    std::ofstream(home_.RegistryPath()) << "[Other.Thing]\nCLSID={11111111-2222-3333-4444-555555555555}\n";
    ASSERT_EQ(reg(), S_OK);

    RegistryFile file;
    ASSERT_TRUE(file.Load(home_.RegistryPath(), nullptr));
    const std::string widgetKey = "CLSID/" + FormatGuid(test::kClsidWidget);
    // The registered module path is the canonical path of the installed copy.
    EXPECT_EQ(file.Value(widgetKey, "InprocServer32"), fs::canonical(installed).string());
    EXPECT_EQ(file.Value(widgetKey, "ThreadingModel"), "Apartment");
    EXPECT_EQ(file.Value(widgetKey, "@"), "Widget Class");
    EXPECT_EQ(file.Value(widgetKey, "ProgID"), "TarnelTest.Widget.1");
    EXPECT_EQ(file.Value(widgetKey, "TypeLib"), FormatGuid(test::kTestTypeLib));
    EXPECT_EQ(file.Value("TarnelTest.Widget", "CurVer"), "TarnelTest.Widget.1");
    EXPECT_EQ(file.Value("TarnelTest.Gadget.1", "CLSID"), FormatGuid(test::kClsidGadget));
    EXPECT_EQ(file.Value("AppID/" + FormatGuid(test::kTestAppId), "@"), "TarnelTest");
    EXPECT_EQ(file.Value("AppID/TarnelTest.DLL", "AppID"), FormatGuid(test::kTestAppId));
    EXPECT_EQ(file.Value("TypeLib/" + FormatGuid(test::kTestTypeLib), "@"), "TarnelTestLib");

    // Created by ProgID (any letter case) from the registered copy.
    ComPtr<IDispatch> widget;
    ASSERT_EQ(CreateInstanceByProgId("tarneltest.widget", &widget), S_OK);
    EXPECT_EQ(ModulePathOfObject(widget.Get()), fs::canonical(installed).string());
    Variant sum;
    // Arguments of two different variant types, 2 as I4 and 40 as UI1, must add to 42.
    ASSERT_EQ(DispatchCall(widget.Get(), test::kDispAdd, DISPATCH_METHOD, {Variant::I4(2), Variant::UI1(40)}, &sum),
              S_OK);
    EXPECT_EQ(sum.lVal, 42);

    ASSERT_EQ(unreg(), S_OK);
    // Unregistering must remove every TarnelTest entry, checked as a plain substring over the
    // whole file.
    EXPECT_EQ(ReadText(home_.RegistryPath()).find("TarnelTest"), std::string::npos);
    ASSERT_TRUE(file.Load(home_.RegistryPath(), nullptr));
    EXPECT_EQ(file.Value("Other.Thing", "CLSID"), "{11111111-2222-3333-4444-555555555555}");

    // Nothing registered now: the server beside the program serves.
    ComPtr<IDispatch> fallback;
    ASSERT_EQ(CreateInstanceByProgId("TarnelTest.Widget", &fallback), S_OK);
    EXPECT_EQ(ModulePathOfObject(fallback.Get()), fs::canonical(ServerBesideProgram()).string());
    ComPtr<IDispatch> byClsid;
    // Creation by CLSID falls back the same way as creation by ProgID.
    ASSERT_EQ(CoCreateInstance(test::kClsidGadget, nullptr, IDispatch::kIid, byClsid.PutVoid()), S_OK);
    EXPECT_EQ(ModulePathOfObject(byClsid.Get()), fs::canonical(ServerBesideProgram()).string());

    // No stray temporary files beside the registry.
    for (const auto& e : fs::directory_iterator(home_.RegistryPath().parent_path()))
        EXPECT_TRUE(e.path().filename() == "registry.ini" || e.path().extension() == ".lock") << e.path();
}

// Registering twice must be idempotent. Unregistering the only server deletes the file, and a
// second unregister still returns S_OK.
TEST_F(Registration, UnregisterOfTheLastServerRemovesTheFile) {
    void* handle = dlopen(ServerBesideProgram().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr);
    auto reg = reinterpret_cast<DllRegisterServerFn>(dlsym(handle, kDllRegisterServer));
    auto unreg = reinterpret_cast<DllUnregisterServerFn>(dlsym(handle, kDllUnregisterServer));
    ASSERT_EQ(reg(), S_OK);
    ASSERT_EQ(reg(), S_OK); // again: same entries, nothing doubled
    EXPECT_TRUE(fs::exists(home_.RegistryPath()));
    ASSERT_EQ(unreg(), S_OK);
    EXPECT_FALSE(fs::exists(home_.RegistryPath()));
    EXPECT_EQ(unreg(), S_OK); // nothing left to remove is fine
}

// A registry that fails to parse makes registration fail and is left byte for byte.
TEST_F(Registration, UnreadableRegistryIsNeverOverwritten) {
    fs::create_directories(home_.RegistryPath().parent_path());
    const std::string garbage = "this is not\na registry\n";
    std::ofstream(home_.RegistryPath()) << garbage;
    void* handle = dlopen(ServerBesideProgram().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr);
    auto reg = reinterpret_cast<DllRegisterServerFn>(dlsym(handle, kDllRegisterServer));
    EXPECT_TRUE(FAILED(reg()));
    EXPECT_EQ(ReadText(home_.RegistryPath()), garbage);
    // Creation still works from beside the program.
    ComPtr<IDispatch> widget;
    EXPECT_EQ(CreateInstanceByProgId("TarnelTest.Widget", &widget), S_OK);
}

// A registered path that does not exist falls back to the server beside the program. Unknown
// ProgIDs, including path-like ones, and unknown CLSIDs give REGDB_E_CLASSNOTREG.
TEST_F(Registration, StaleRegistrationFallsBackAndUnknownClassesFail) {
    RegistryFile file;
    const std::string key = "CLSID/" + FormatGuid(test::kClsidWidget);
    ASSERT_TRUE(file.SetValue(key, "InprocServer32", "/nonexistent/libTarnelTest.so"));
    ASSERT_TRUE(file.Save(home_.RegistryPath(), nullptr));
    ComPtr<IDispatch> widget;
    EXPECT_EQ(CoCreateInstance(test::kClsidWidget, nullptr, IDispatch::kIid, widget.PutVoid()), S_OK);

    CLSID clsid;
    EXPECT_EQ(CLSIDFromProgID("NoSuchServer.Thing", &clsid), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CLSIDFromProgID("../../etc/x.Thing", &clsid), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CLSIDFromProgID("TarnelTest.NoSuchClass", &clsid), REGDB_E_CLASSNOTREG);
    constexpr CLSID kUnknown = GuidLiteral("{00000000-1111-2222-3333-444444444444}");
    EXPECT_EQ(CoCreateInstance(kUnknown, nullptr, IDispatch::kIid, widget.PutVoid()), REGDB_E_CLASSNOTREG);
}

// Not in the Registration fixture, so CoInitialize is never called on this thread.
TEST(ObjectCreation, NeedsAnInitialisedThread) {
    ComPtr<IDispatch> widget;
    EXPECT_EQ(CoCreateInstance(test::kClsidWidget, nullptr, IDispatch::kIid, widget.PutVoid()), CO_E_NOTINITIALIZED);
}

// Backslashes, line breaks and carriage returns in values must survive a save and load, and key
// and name lookups ignore case. Keys with line breaks or brackets, and names that are empty or
// contain '=', are rejected and leave nothing behind.
TEST(RegistryFile, ValuesRoundTripWithEscapesAndCaseInsensitiveNames) {
    test::TempDir dir;
    const std::string path = (dir / "sub" / "registry.ini").string();
    RegistryFile out;
    ASSERT_TRUE(out.SetValue("CLSID/{A}", "InprocServer32", "/odd\\path\nwith break\r"));
    ASSERT_TRUE(out.SetValue("Key", "@", ""));
    EXPECT_FALSE(out.SetValue("bad\nkey", "x", "y"));
    EXPECT_FALSE(out.SetValue("[bad]", "x", "y"));
    EXPECT_FALSE(out.SetValue("k", "a=b", "y"));
    EXPECT_FALSE(out.SetValue("k", "", "y"));
    ASSERT_TRUE(out.Save(path, nullptr));

    RegistryFile in;
    std::string error;
    ASSERT_TRUE(in.Load(path, &error)) << error;
    EXPECT_EQ(in.Value("clsid/{a}", "INPROCSERVER32"), "/odd\\path\nwith break\r");
    EXPECT_EQ(in.Value("Key", "@"), "");
    EXPECT_FALSE(in.Value("Key", "missing"));
    EXPECT_FALSE(in.HasKey("k"));
}

// A missing file loads as an empty registry. Each malformed line fails with "malformed line" and
// leaves the registry empty, and a folder path fails to load.
TEST(RegistryFile, MalformedFilesAreReportedAndMissingOnesAreEmpty) {
    test::TempDir dir;
    RegistryFile r;
    std::string error;
    EXPECT_TRUE(r.Load((dir / "none.ini").string(), &error));
    EXPECT_TRUE(r.Empty());
    for (const char* bad : {"name=value before any key\n", "[k]\nno equals sign\n", "[k]\nx=bad escape \\q\n"}) {
        std::ofstream(dir / "bad.ini") << bad;
        EXPECT_FALSE(r.Load((dir / "bad.ini").string(), &error)) << bad;
        EXPECT_NE(error.find("malformed line"), std::string::npos);
        EXPECT_TRUE(r.Empty());
    }
    EXPECT_FALSE(r.Load(dir.path().string(), &error)); // a folder
}

} // namespace
} // namespace tarnel
