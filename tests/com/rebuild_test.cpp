// ExportFLA through the object model: refused without a movie or beside a
// running export, progress from 0 to 100 and the command script when it
// succeeds, error 22 without a command script when a script cannot be
// written, and the template and report of IFlashRebuild.
#include "com/com_client.h"

#include <filesystem>

#include "engine/com/rebuild_interfaces.h"

namespace tarnel::test {
namespace {

using namespace com;
namespace fs = std::filesystem;

class RebuildCalls : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(client_.main);
        WriteFileBytes(dir_ / "rich.swf", RichMovie());
        ASSERT_TRUE(
            SUCCEEDED(client_.main->QueryInterface(kIidFlashRebuild, reinterpret_cast<void**>(rebuild_.Put()))));
    }
    bool Run(const fs::path& out) {
        client_.ClearEvents();
        Bstr o = Bstr::FromUtf8(out.string());
        if (client_.main->ExportFLA(o.Get(), 1) != S_OK) return false;
        return client_.PumpUntil([&] { return ExportEnded(client_); });
    }
    std::string Report() {
        Bstr text;
        rebuild_->get_RebuildReport(text.Put());
        return text.ToUtf8();
    }

    TempDir dir_;
    EngineClient client_;
    ComPtr<IFlashRebuild> rebuild_;
};

TEST_F(RebuildCalls, RefusedWithoutAMovie) {
    Bstr out = Bstr::FromUtf8((dir_ / "out").string());
    EXPECT_EQ(client_.main->ExportFLA(out.Get(), 1), S_FALSE);
    client_.PumpBriefly();
    EXPECT_EQ(client_.Errors(), std::vector<uint32_t>{error_code::NoMovie});
    EXPECT_FALSE(fs::exists(dir_ / "out"));
}

TEST_F(RebuildCalls, WritesTheFolderWithProgressAndATemplate) {
    ASSERT_TRUE(client_.OpenAndParse((dir_ / "rich.swf").string()));
    WriteFileBytes(dir_ / "start.fla", {'S'});
    Bstr templ = Bstr::FromUtf8((dir_ / "start.fla").string());
    rebuild_->put_TemplateDocument(templ.Get());
    ASSERT_TRUE(Run(dir_ / "out"));
    const std::vector<uint32_t> p = ExportProgress(client_);
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.front(), 0u);
    EXPECT_EQ(p.back(), 100u);
    EXPECT_TRUE(client_.Errors().empty());
    EXPECT_TRUE(fs::exists(dir_ / "out/rebuildcommand.jsfl"));
    EXPECT_TRUE(fs::exists(dir_ / "out/rich_flash.fla"));
    EXPECT_EQ(Report().rfind("template\t", 0), 0u) << Report();
}

TEST_F(RebuildCalls, AScriptThatCannotBeWrittenIsError22) {
    ASSERT_TRUE(client_.OpenAndParse((dir_ / "rich.swf").string()));
    fs::create_directories(dir_ / "out/jsfl/import.jsfl"); // a folder where the script goes
    ASSERT_TRUE(Run(dir_ / "out"));
    EXPECT_EQ(client_.Errors(), std::vector<uint32_t>{error_code::LibraryNotPrepared});
    EXPECT_FALSE(fs::exists(dir_ / "out/rebuildcommand.jsfl"));
    EXPECT_NE(Report().find("error\t"), std::string::npos) << Report();
}

} // namespace
} // namespace tarnel::test
