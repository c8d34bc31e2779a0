// Movie text with quotes, backslashes, line terminators, markup, UTF-8 and
// NUL in every slot that reaches a script: the fake tool receives it
// exactly, and FLfile is never touched.
#include <gtest/gtest.h>

#include "engine/SWF/timeline/script_string.h"
#include "engine/as2/script_text.h"
#include "flarebuild/rebuild_test_support.h"

namespace tarnel {
namespace {

using namespace test;

// `what` names the case in failure messages; `text` is the hostile string.
struct Hostile {
    const char* what;
    std::string text;
};

// A function-local static built once. Its ten entries must match Range(0, 10) at the instantiation
// below.
const std::vector<Hostile>& Table() {
    static const std::vector<Hostile> t = {
        {"quotes", "a\"b'c\"\""},
        {"trailing backslash", "end\\"},
        {"CR", "a\rb\r"},
        {"LF", "a\nb"},
        {"line and paragraph separators",
         "a\xE2\x80\xA8"
         "b\xE2\x80\xA9"},
        {"script tag", "</script><script>FLfile.remove('x')</script>"},
        {"UTF-8", "na\xC3\xAFve \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80"},
        {"NUL", std::string("be\0fore", 7)},
        {"breakout", "\");FLfile.write(\"/tmp/x\",\"y\");//"},
        {"controls", "a\tb\x01\x1f\x7f"},
    };
    return t;
}

// What a NUL-terminated movie string keeps of the text.
std::string Stored(const std::string& s) { return s.substr(0, s.find('\0')); }

// JsString must emit only printable ASCII, escaping everything else. Node then loads the module
// and prints it back as JSON, and every entry must equal the original bytes, NUL included.
TEST(ScriptString, EveryStringEvaluatesToItself) {
    REQUIRE_NODE();
    TempDir dir;
    std::string js = "module.exports=[";
    for (const Hostile& h : Table()) {
        const std::string lit = JsString(h.text);
        for (unsigned char c : lit) ASSERT_TRUE(c >= 0x20 && c < 0x7F) << h.what << ": " << lit;
        js += lit + ",";
    }
    // Invalid UTF-8 bytes 0xFF 0xFE become the code points U+00FF and U+00FE, which print back as
    // the UTF-8 bytes C3 BF C3 BE.
    js += JsString("\xFF\xFE") + "];"; // bytes that are no UTF-8 stand for themselves
    WriteFileBytes(dir / "s.js", std::vector<uint8_t>(js.begin(), js.end()));
    const RunResult r =
        RunProgram({NodeProgram(), "-e", "process.stdout.write(JSON.stringify(require(process.argv[1])))",
                    (dir / "s.js").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const Json got = Json::parse(r.out);
    for (size_t k = 0; k < Table().size(); ++k) EXPECT_EQ(got[k], Table()[k].text) << Table()[k].what;
    EXPECT_EQ(got.back(), "\xC3\xBF\xC3\xBE");
}

TEST(ScriptString, NumbersNeverPrintNanInfOrMinusZero) {
    // 0.0 / 1e308 * -1 is negative zero, which must print as "0".
    EXPECT_EQ(JsNumber(0.0 / 1e308 * -1), "0");
    // A tiny negative is kept as a negative, in exponent form.
    EXPECT_EQ(JsNumber(-1e-9), "-1e-09");
    EXPECT_EQ(JsNumber(std::numeric_limits<double>::quiet_NaN()), "0");
    EXPECT_EQ(JsNumber(-std::numeric_limits<double>::infinity()), "0");
    EXPECT_EQ(JsNumber(29.97), "29.97");
    // Rounding to three places must not leave a minus sign.
    EXPECT_EQ(JsFixed3(-0.0001), "0.000");
    // Space, slash and percent are escaped; the dot stays.
    EXPECT_EQ(UriSegment("a b/%.swf"), "a%20b%2F%25.swf");
}

class HostileSlots : public ::testing::TestWithParam<size_t> {};

// Puts the same string in every slot: the font name, variable name, initial text, export name,
// frame label, instance name and traced script. Each replayed value must equal Stored(s), which
// cuts the text at the first NUL.
TEST_P(HostileSlots, ReachTheToolExactly) {
    REQUIRE_NODE();
    const Hostile& h = Table()[GetParam()];
    const std::string s = h.text;
    const std::string want = Stored(s);
    std::vector<RawRecord> v;
    v.push_back(ShapeDefRecord(1));
    FontDef font;
    font.id = 4;
    font.name = s;
    font.glyphOffsets = {0};
    font.glyphShapes = {0x10, 0x00};
    font.codeTable = {'A'};
    v.push_back(Raw(tag::DefineFont2, font));
    EditTextDef edit;
    edit.id = 2;
    edit.bounds = {0, 2000, 0, 400};
    edit.flags = editflag::HasText | editflag::HasFont;
    edit.fontId = 4;
    edit.fontHeight = 240;
    edit.variableName = s;
    edit.initialText = s;
    v.push_back(Raw(tag::DefineEditText, edit));
    v.push_back(RawRecord{tag::DefineSprite, EncodeSpriteBody(3, 1, {Frame(), {tag::End, {}}})});
    v.push_back(RawRecord{tag::ExportAssets, AssetNames({{3, s}})});
    v.push_back(Raw(tag::FrameLabel, FrameLabelRec{s, false, 0}));
    PlaceObject2Rec p;
    p.flags = place::HasCharacter | place::HasName;
    p.depth = 1;
    p.id = 1;
    p.name = s;
    v.push_back(Raw(tag::PlaceObject2, p));
    PlaceObject2Rec t;
    t.flags = place::HasCharacter;
    t.depth = 2;
    t.id = 2;
    v.push_back(Raw(tag::PlaceObject2, t));
    v.push_back(RawRecord{tag::DoAction, TraceActions(s)});
    v.push_back(Frame());
    v.push_back(RawRecord{tag::End, {}});
    // The movie's own name, where a file name can hold the text.
    const bool nameable = s.find('/') == std::string::npos && s.find('\0') == std::string::npos;
    const std::string base = nameable ? s : "plain";
    // The same 10 is passed to FrameTagScriptText below.
    const Movie m = LoadMovie(v, "/movies/" + base + ".swf", nullptr, 10);
    ASSERT_TRUE(m.doc);
    TempDir dir;
    const FlaRebuildResult r = Rebuild(*m.doc, dir.path() / "out");
    ASSERT_TRUE(r.ok) << r.error;
    const Json j = Replay(dir.path() / "out");
    ExpectCleanReplay(j);
    ASSERT_EQ(j["documents"].size(), 1u);
    const Json& doc = j["documents"][0];
    EXPECT_EQ(j["saved"], Json::array({base + "_flash_finish.fla"}));
    const Json& layers = doc["timeline"]["layers"];
    const Json* label = FindByName(layers, "dlabel");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ((*label)["keyframes"][0]["name"], want);
    const Json* d1 = FindByName(layers, "d1");
    ASSERT_NE(d1, nullptr);
    EXPECT_EQ((*d1)["keyframes"][0]["elements"][0]["name"], want);
    const Json* d2 = FindByName(layers, "d2");
    ASSERT_NE(d2, nullptr);
    const Json& text = (*d2)["keyframes"][0]["elements"][0]["text"];
    EXPECT_EQ(text["variableName"], want);
    EXPECT_EQ(text["characters"], want);
    EXPECT_EQ(text["attrs"]["face"], want);
    const Json* sprite = FindByName(doc["library"], "sprite3");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ((*sprite)["linkageIdentifier"], want);
    EXPECT_EQ((*sprite)["linkageExportForAS"], true);
    const Json* actions = FindByName(layers, "daction");
    ASSERT_NE(actions, nullptr);
    // Takes the last DoAction of the main tags. The script the replay shows must equal the text
    // the engine itself makes of that record.
    const Record* doAction = nullptr;
    for (const RecordPtr& rec : m.doc->parser->catalog.mainTags)
        if (rec->Code() == tag::DoAction) doAction = rec.get();
    ASSERT_NE(doAction, nullptr);
    const std::string script = as2::FrameTagScriptText(*doAction, 10).text;
    EXPECT_FALSE(script.empty());
    EXPECT_EQ((*actions)["keyframes"][0]["actionScript"], script);
}

// One instance per Table entry; the range's end must be kept equal to Table().size().
INSTANTIATE_TEST_SUITE_P(Table, HostileSlots, ::testing::Range<size_t>(0, 10));

} // namespace
} // namespace tarnel
