// The item objects of a parsed movie, through their vtables and by name
// through IDispatch.
#include "com/com_client.h"

namespace tarnel::test {
namespace {

using namespace com;

class ItemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // ASSERT_TRUE in SetUp stops SetUp, and gtest then skips the test body, so no test runs
        // against an engine object that could not be created.
        ASSERT_TRUE(client_.main);
        // Every test starts from RichMovie parsed whole, so the counts and values checked below
        // are those of that one movie.
        WriteFileBytes(dir_ / "rich.swf", RichMovie());
        ASSERT_TRUE(client_.OpenAndParse((dir_ / "rich.swf").string()));
    }
    // This returns the raw pointer without adding a reference, so it is valid only while client_
    // still holds main.
    IFlashMain* M() { return client_.main.Get(); }

    // A property by name, as a scripting client reads it.
    static Variant ByName(IDispatch* object, const char* name, std::initializer_list<Variant> args = {}) {
        Bstr n = Bstr::FromUtf8(name);
        const OLECHAR* names[] = {n.Get()};
        DISPID id = DISPID_UNKNOWN;
        Variant v;
        EXPECT_EQ(object->GetIDsOfNames(names, 1, &id), S_OK) << name;
        DispatchCall(object, id, DISPATCH_PROPERTYGET, args, &v);
        return v;
    }

    TempDir dir_;
    EngineClient client_;
};

// Each getter is a member pointer in a table, so one loop checks all twelve lists: one shape, one
// font, two texts, one sprite, two frames and one script, with the other lists empty.
TEST_F(ItemsTest, ListsHaveTheMovie) {
    struct Count {
        HRESULT (IFlashMain::*get)(int32_t*);
        int32_t expected;
    };
    const Count counts[] = {
        {&IFlashMain::get_FlashImageCount, 0},  {&IFlashMain::get_FlashShapeCount, 1},
        {&IFlashMain::get_FlashMorphCount, 0},  {&IFlashMain::get_FlashSoundCount, 0},
        {&IFlashMain::get_FlashVideoCount, 0},  {&IFlashMain::get_FlashFontCount, 1},
        {&IFlashMain::get_FlashTextCount, 2},   {&IFlashMain::get_FlashButtonCount, 0},
        {&IFlashMain::get_FlashSpriteCount, 1}, {&IFlashMain::get_FlashFrameCount, 2},
        {&IFlashMain::get_FlashScriptCount, 1}, {&IFlashMain::get_FlashOtherCount, 0},
    };
    for (const Count& c : counts) {
        // n starts at -1, so a getter that returns S_OK without writing its output still fails the
        // value check.
        int32_t n = -1;
        EXPECT_EQ((M()->*c.get)(&n), S_OK);
        EXPECT_EQ(n, c.expected);
    }
}

// Asking twice for the same index must give the same object pointer, and that shape object must
// refuse IFlashImage.
TEST_F(ItemsTest, OneIndexGivesOneObject) {
    ComPtr<IFlashShape> a, b;
    ASSERT_EQ(M()->get_FlashShapeItem(0, a.Put()), S_OK);
    ASSERT_EQ(M()->get_FlashShapeItem(0, b.Put()), S_OK);
    EXPECT_EQ(a.Get(), b.Get());
    ComPtr<IFlashImage> wrong;
    EXPECT_EQ(a.As(&wrong), E_NOINTERFACE);
}

TEST_F(ItemsTest, ShapeCommonProperties) {
    ComPtr<IFlashShape> shape;
    ASSERT_EQ(M()->get_FlashShapeItem(0, shape.Put()), S_OK);
    Bstr name;
    int32_t code = 0, xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    uint32_t id = 0, offset = 0, size = 0;
    shape->get_TagTypeName(name.Put());
    shape->get_TagTypeID(&code);
    shape->get_CharacterID(&id);
    shape->get_DataOffset(&offset);
    shape->get_DataSize(&size);
    shape->get_BoundXmin(&xmin);
    shape->get_BoundXmax(&xmax);
    shape->get_BoundYmin(&ymin);
    shape->get_BoundYmax(&ymax);
    EXPECT_EQ(name.ToUtf8(), "DefineShape");
    EXPECT_EQ(code, 2);
    EXPECT_EQ(id, 4u);
    const Bytes movie = RichMovie();
    // This guard makes sure two header bytes can be read at offset before they are indexed.
    ASSERT_LT(offset + 2, movie.size());
    // The 16-bit little-endian record header keeps the tag code above its low 6 bits. For example,
    // bytes 0x85 0x00 give 0x0085 >> 6 = 2.
    EXPECT_EQ((movie[offset] | movie[offset + 1] << 8) >> 6, 2); // the record header of DefineShape
    EXPECT_GT(size, 2u);
    EXPECT_EQ(xmin, -20);
    EXPECT_EQ(xmax, 400);
    EXPECT_EQ(ymin, -40);
    EXPECT_EQ(ymax, 800);
    // The same through IDispatch.
    EXPECT_EQ(Utf8FromBstr(ByName(shape.Get(), "tagtypename").bstrVal), "DefineShape");
    EXPECT_EQ(ByName(shape.Get(), "BoundYmax").lVal, 800);
}

TEST_F(ItemsTest, FontProperties) {
    ComPtr<IFlashFont> font;
    ASSERT_EQ(M()->get_FlashFontItem(0, font.Put()), S_OK);
    Bstr name;
    // Each start value is the opposite of the expected one (language 9, italic -1, bold 0), so the
    // checks prove that the getters wrote their outputs.
    uint8_t encoding = 0, language = 9;
    VARIANT_BOOL bold = 0, italic = -1;
    font->get_FontName(name.Put());
    font->get_Encoding(&encoding);
    font->get_LanguageCode(&language);
    font->get_IsBold(&bold);
    font->get_IsItalic(&italic);
    EXPECT_EQ(name.ToUtf8(), "Verdana");
    EXPECT_EQ(encoding, 1);
    EXPECT_EQ(language, 0);
    EXPECT_EQ(bold, VARIANT_TRUE);
    EXPECT_EQ(italic, VARIANT_FALSE);
}

// Text item 0 carries every optional field and item 1 carries none of them. Both are read in the
// same test.
TEST_F(ItemsTest, EditTextWithEveryFieldAndWithout) {
    ComPtr<IFlashText> full, bare;
    ASSERT_EQ(M()->get_FlashTextItem(0, full.Put()), S_OK);
    ASSERT_EQ(M()->get_FlashTextItem(1, bare.Put()), S_OK);

    Bstr font, text, variable;
    EXPECT_EQ(full->get_UsingFontName(font.Put()), S_OK);
    EXPECT_EQ(font.ToUtf8(), "Verdana");
    EXPECT_EQ(full->get_TextString(text.Put()), S_OK);
    // View compares the UTF-16 units directly, so é has to come back as the single unit U+00E9.
    EXPECT_EQ(text.View(), u"h\u00E9llo");
    EXPECT_EQ(full->get_VariableName(variable.Put()), S_OK);
    EXPECT_EQ(variable.ToUtf8(), "score");
    uint32_t fontId = 0;
    uint8_t r = 0, g = 0, b = 0, a = 0;
    int32_t height = 0, left = 0, right = 0, indent = 0, leading = 0;
    EXPECT_EQ(full->get_UsingFontID(&fontId), S_OK);
    // The comma operator only puts these calls in sequence. Their HRESULTs are ignored and just
    // the values are checked.
    full->get_ColorR(&r), full->get_ColorG(&g), full->get_ColorB(&b), full->get_ColorA(&a);
    full->get_UsingFontHeight(&height), full->get_LeftMargin(&left), full->get_RightMargin(&right);
    full->get_Indent(&indent), full->get_Leading(&leading);
    EXPECT_EQ(fontId, 1u);
    // The bytes are widened to int, so a mismatch prints as numbers and not as characters.
    EXPECT_EQ((std::vector<int>{r, g, b, a}), (std::vector<int>{10, 20, 30, 40}));
    EXPECT_EQ((std::vector<int>{height, left, right, indent, leading}), (std::vector<int>{240, 5, 6, 7, -2}));
    struct Flag {
        HRESULT (IFlashText::*get)(VARIANT_BOOL*);
        bool set;
    };
    for (const Flag& f : {Flag{&IFlashText::get_IsWordWrap, true}, Flag{&IFlashText::get_IsMultiline, true},
                          Flag{&IFlashText::get_IsPassword, false}, Flag{&IFlashText::get_IsReadOnly, false},
                          Flag{&IFlashText::get_IsAutoSize, true}}) {
        // v starts at 5, which is neither VARIANT_TRUE nor VARIANT_FALSE. The check counts any
        // value other than VARIANT_FALSE as set.
        VARIANT_BOOL v = 5;
        EXPECT_EQ((full.Get()->*f.get)(&v), S_OK);
        EXPECT_EQ(v != VARIANT_FALSE, f.set);
    }

    // Without colour, font or text, those answer S_FALSE with empty values.
    Bstr none;
    EXPECT_EQ(bare->get_UsingFontName(none.Put()), S_FALSE);
    EXPECT_EQ(none.ToUtf8(), "");
    EXPECT_EQ(bare->get_TextString(none.Put()), S_FALSE);
    EXPECT_EQ(bare->get_UsingFontID(&fontId), S_FALSE);
    EXPECT_EQ(fontId, 0u);
    EXPECT_EQ(bare->get_ColorA(&a), S_FALSE);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(bare->get_VariableName(none.Put()), S_OK); // an edit text always has one, maybe empty
    // Pumping lets any error event raised by the S_FALSE calls above reach Errors before it is
    // checked.
    client_.PumpBriefly();
    EXPECT_TRUE(client_.Errors().empty()); // no events for these
}

TEST_F(ItemsTest, FramesListPlacedObjects) {
    ComPtr<IFlashFrame> first, second;
    ASSERT_EQ(M()->get_FlashFrameItem(0, first.Put()), S_OK);
    ASSERT_EQ(M()->get_FlashFrameItem(1, second.Put()), S_OK);
    int32_t index = 0, count = 0;
    first->get_FrameIndex(&index);
    first->get_ItemCount(&count);
    // The frame at list index 0 reports FrameIndex 1, so FrameIndex counts from 1 while the list
    // index counts from 0.
    EXPECT_EQ(index, 1);
    ASSERT_EQ(count, 1);
    int32_t depth = 0, type = 0, x = 0, y = 0;
    uint32_t id = 0;
    float sx = 0;
    Bstr name, cx;
    EXPECT_EQ(first->get_Depth(0, &depth), S_OK);
    first->get_CharacterType(0, &type);
    first->get_CharacterID(0, &id);
    first->get_CharacterName(0, name.Put());
    first->get_TranslateX(0, &x);
    first->get_TranslateY(0, &y);
    first->get_ScaleX(0, &sx);
    first->get_ColorTransform(0, cx.Put());
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(type, 2);
    EXPECT_EQ(id, 4u);
    EXPECT_EQ(name.ToUtf8(), "inst");
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 200);
    EXPECT_FLOAT_EQ(sx, 1.0f);
    // A placement without a colour transform reports an empty string.
    EXPECT_EQ(cx.ToUtf8(), "");
    second->get_ItemCount(&count);
    EXPECT_EQ(count, 2);

    // Past the rows: zero, empty and S_FALSE, without an event.
    EXPECT_EQ(first->get_Depth(1, &depth), S_FALSE);
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(first->get_CharacterName(-1, name.Put()), S_FALSE);
    EXPECT_EQ(name.ToUtf8(), "");
    // The row index goes in as an I4 argument of the property get, so the IDispatch path gives the
    // same 200 as get_TranslateY(0).
    EXPECT_EQ(ByName(first.Get(), "TranslateY", {Variant::I4(0)}).lVal, 200);
    client_.PumpBriefly();
    EXPECT_TRUE(client_.Errors().empty());
}

// Sub-frame index 1 is the sprite's second frame, which reports FrameIndex 2. Index 2 equals the
// count of 2, so it is past the end. Unlike the frame-row getters, that call raises an
// IndexOutOfRange event.
TEST_F(ItemsTest, SpriteSubFrames) {
    ComPtr<IFlashSprite> sprite;
    ASSERT_EQ(M()->get_FlashSpriteItem(0, sprite.Put()), S_OK);
    int32_t frames = 0;
    sprite->get_SubFrameCount(&frames);
    ASSERT_EQ(frames, 2);
    ComPtr<IFlashFrame> frame;
    ASSERT_EQ(sprite->get_SubFrameItem(1, frame.Put()), S_OK);
    int32_t index = 0, count = 0;
    frame->get_FrameIndex(&index);
    frame->get_ItemCount(&count);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(sprite->get_SubFrameItem(2, frame.Put()), S_FALSE);
    // The failed call leaves frame null, and this includes the pointer that the earlier successful
    // call had filled.
    EXPECT_FALSE(frame);
    // The error event comes through the message pump, so the test waits up to five seconds for it.
    client_.PumpUntil([&] { return !client_.Errors().empty(); }, std::chrono::seconds(5));
    EXPECT_EQ(client_.Errors(), std::vector<uint32_t>{error_code::IndexOutOfRange});
}

TEST_F(ItemsTest, FrameScriptOfTheMainTimeline) {
    ComPtr<IFlashScript> script;
    ASSERT_EQ(M()->get_FlashScriptItem(0, script.Put()), S_OK);
    int32_t type = 0;
    uint32_t owner = 9;
    Bstr name;
    script->get_OwnerType(&type);
    script->get_OwnerID(&owner);
    script->get_ScriptName(name.Put());
    EXPECT_EQ(type, 12);
    EXPECT_EQ(owner, 0u);
    EXPECT_EQ(name.ToUtf8(), "MainMovie");
}

TEST_F(ItemsTest, ScriptTextLineCountAndExportAS) {
    ComPtr<IFlashScript> script;
    ASSERT_EQ(M()->get_FlashScriptItem(0, script.Put()), S_OK);
    Bstr text;
    int32_t lines = 0;
    ASSERT_EQ(script->get_ScriptText(text.Put()), S_OK);
    ASSERT_EQ(script->get_LineCount(&lines), S_OK);
    // The movie's one DoAction is empty: its frame header alone.
    EXPECT_EQ(text.ToUtf8(), "\n//frame 1 (DOACTION)\n\n");
    // The text holds three newlines, which split it into four lines, counting the empty first and
    // last ones.
    EXPECT_EQ(lines, 4);
    EXPECT_EQ(Utf8FromBstr(ByName(script.Get(), "ScriptText").bstrVal), text.ToUtf8());

    Bstr to = Bstr::FromUtf8((dir_ / "main.as").string());
    ASSERT_EQ(script->ExportAS(to.Get()), S_OK);
    const Bytes written = ReadFileBytes(dir_ / "main.as");
    // The exported file must equal the script text byte for byte as UTF-8.
    EXPECT_EQ(std::string(written.begin(), written.end()), text.ToUtf8());

    // Clearing the events leaves only the error from the next export to be checked.
    client_.ClearEvents();
    Bstr missing = Bstr::FromUtf8((dir_ / "no" / "main.as").string());
    // The folder "no" does not exist, so the export answers S_FALSE and raises FolderMissing, and
    // it does not create the folder.
    EXPECT_EQ(script->ExportAS(missing.Get()), S_FALSE);
    client_.PumpUntil([&] { return !client_.Errors().empty(); }, std::chrono::seconds(5));
    EXPECT_EQ(client_.Errors(), std::vector<uint32_t>{error_code::FolderMissing});
    EXPECT_FALSE(std::filesystem::exists(dir_ / "no"));
}

// The text item keeps its data after CloseFile. The main object, now without a movie, answers
// S_FALSE and a count of 0.
TEST_F(ItemsTest, AnItemOutlivesCloseFile) {
    ComPtr<IFlashText> text;
    ASSERT_EQ(M()->get_FlashTextItem(0, text.Put()), S_OK);
    ASSERT_EQ(M()->CloseFile(), S_OK);
    Bstr font;
    EXPECT_EQ(text->get_UsingFontName(font.Put()), S_OK);
    EXPECT_EQ(font.ToUtf8(), "Verdana");
    int32_t n = -1;
    EXPECT_EQ(M()->get_FlashTextCount(&n), S_FALSE);
    EXPECT_EQ(n, 0);
}

} // namespace
} // namespace tarnel::test
