// IFlashScriptEdit through the object model: a script item's source
// replaced and shown again, the movie marked modified, and source faults
// and bad indexes refused with the movie unchanged.
#include "com/com_client.h"

#include "engine/com/script_edit_interfaces.h"
#include "engine/core/movie_builder.h"
#include "engine/core/tag_record.h"

namespace tarnel::test {
namespace {

using namespace com;

// Each test gets a fresh temporary directory and a client holding one parsed movie with a single
// frame script, so item 0 is the only script item.
class ScriptEditCalls : public ::testing::Test {
protected:
    void SetUp() override {
        // Every later call goes through the main object, so the setup stops here if it is missing.
        ASSERT_TRUE(client_.main);
        // Frame 1: stop();
        WriteFileBytes(dir_ / "m.swf",
                       BuildMovie({}, {{tag::DoAction, {0x07, 0x00}}, {tag::ShowFrame, {}}, {tag::End, {}}}));
        ASSERT_TRUE(client_.OpenAndParse((dir_ / "m.swf").string()));
        // ReplaceScript and get_CompileError live on a separate interface obtained from the main
        // object, and edit_ holds it for the test.
        ASSERT_TRUE(
            SUCCEEDED(client_.main->QueryInterface(kIidFlashScriptEdit, reinterpret_cast<void**>(edit_.Put()))));
    }
    std::string Text() {
        ComPtr<IFlashScript> script;
        // An empty string stands for "no item 0", and no expected text equals it.
        if (client_.main->get_FlashScriptItem(0, script.Put()) != S_OK) return "";
        Bstr text;
        script->get_ScriptText(text.Put());
        return text.ToUtf8();
    }
    std::string LastError() {
        Bstr text;
        edit_->get_CompileError(text.Put());
        return text.ToUtf8();
    }
    bool Modified() {
        VARIANT_BOOL m = 0;
        client_.main->get_IsModified(&m);
        return m != 0;
    }

    TempDir dir_;
    EngineClient client_;
    ComPtr<IFlashScriptEdit> edit_;
};

TEST_F(ScriptEditCalls, ReplacesTheScriptAndMarksTheMovie) {
    ASSERT_EQ(Text(), "\n//frame 1 (DOACTION)\n\nstop();\n"); // the item object keeps the text it made
    Bstr source = Bstr::FromUtf8("//frame 1 (DOACTION)\ngotoAndPlay(2);\n");
    // If the call fails, the compile message is printed with the assertion.
    ASSERT_EQ(edit_->ReplaceScript(0, source.Get()), S_OK) << LastError();
    EXPECT_EQ(LastError(), "");
    // The shown text is rebuilt rather than echoed: it gains the same leading newline and blank
    // line as the text before the edit.
    EXPECT_EQ(Text(), "\n//frame 1 (DOACTION)\n\ngotoAndPlay(2);\n");
    EXPECT_TRUE(Modified());
}

TEST_F(ScriptEditCalls, FaultsAreRefusedAndChangeNothing) {
    const std::string before = Text();
    Bstr bad = Bstr::FromUtf8("//frame 1 (DOACTION)\nstop(\n");
    // A parse fault yields S_FALSE rather than a failing HRESULT. The message gives line:column,
    // here 3:1 because the source ends after two newlines.
    EXPECT_EQ(edit_->ReplaceScript(0, bad.Get()), S_FALSE);
    EXPECT_EQ(LastError(), "3:1: expected an expression but found the end of the script");
    Bstr good = Bstr::FromUtf8("play();");
    // Only item 0 exists, so index 5 is refused the same way, but its error goes to the client's
    // error list rather than to the compile error.
    EXPECT_EQ(edit_->ReplaceScript(5, good.Get()), S_FALSE);
    // The index error is delivered asynchronously and only shows in Errors() after pumping.
    client_.PumpBriefly();
    EXPECT_EQ(client_.Errors(), std::vector<uint32_t>{error_code::IndexOutOfRange});
    EXPECT_EQ(Text(), before);
    EXPECT_FALSE(Modified());
}

} // namespace
} // namespace tarnel::test
