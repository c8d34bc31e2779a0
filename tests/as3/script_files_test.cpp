// Script files of a whole movie: names from the movie stay inside the chosen
// folder, colliding class names get a suffix, every class of every block is
// written.
#include "engine/as3/script_files.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "core/catalog_helpers.h"
#include "support/test_support.h"

namespace tarnel::as3 {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Class names come from the first byte of each block: a stand-in for the ABC
// reader that lets names be anything a hostile movie could hold.
AbcListing HostileNames(const DoAbcRec& abc) {
    AbcListing out;
    if (abc.abc.empty()) return out;
    if (abc.abc[0] == 1) out.names = {"com.acme.Widget", "com.acme.widget", "../../escape", "a/..\\..:b.C", "a/b:c.D"};
    if (abc.abc[0] == 2) out.names = {"Other", ".hidden", "com..Empty"};
    return out;
}

Bytes ExportNames(const std::vector<std::pair<uint16_t, std::string>>& names) {
    return test::Body([&](BitWriter& w) {
        w.UI16(static_cast<uint16_t>(names.size()));
        for (const auto& [id, name] : names) {
            w.UI16(id);
            w.Bytes(Bytes(name.begin(), name.end()));
            w.UI8(0);
        }
    });
}

std::vector<std::string> FilesBelow(const fs::path& root) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (e.is_regular_file()) out.push_back(fs::relative(e.path(), root).generic_string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(ScriptFiles, EveryScriptAndClassInsideTheFolder) {
    const Bytes init = {7, 0, 0x07, 0x00};
    const std::vector<RawRecord> records = {
        {tag::DoAction, {0x06, 0x00}},
        {tag::DefineSprite, EncodeSpriteBody(7, 1, {{tag::ShowFrame, {}}, {tag::End, {}}})},
        {tag::ExportAssets,
         ExportNames({{7, "__Packages.com.acme.Tool"}, {7, "__Packages.../../x"}, {7, "plainName"}})},
        {tag::DoInitAction, init},
        {tag::DoABCDefine, {1}},
        {tag::DoABCDefine, {2}},
        {tag::ShowFrame, {}},
        {tag::End, {}},
    };
    auto doc = CreateDocument("m.swf", SourceKind::Swf);
    const Bytes movie = BuildMovie(MovieLayout{}, records);
    ASSERT_TRUE(LoadDocumentFrom(*doc, MemorySource(movie.data(), movie.size()), nullptr, HostileNames));

    test::TempDir outside;
    const fs::path folder = outside / "out";
    fs::create_directory(folder);
    const ScriptFilesResult result = WriteScriptFiles(*doc, folder);

    // Names that are no file names become safe ones inside the folder: none is refused.
    EXPECT_EQ(FilesBelow(outside.path()),
              (std::vector<std::string>{"out/MainMovie.as", "out/Other.as", "out/a_b/C.as", "out/a_b_c/D.as",
                                        "out/com/Empty.as", "out/com/acme/Tool.as", "out/com/acme/Widget.as",
                                        "out/com/acme/widget_2.as", "out/escape.as", "out/hidden.as", "out/x.as"}));
    // The sprite that is only a class has no file of its own: its class file is it.
    EXPECT_TRUE(result.errors.empty()) << result.errors.front();
    // The file of a made-up name says which name it stands for.
    const Bytes escape = test::ReadFileBytes(folder / "escape.as");
    EXPECT_EQ(std::string(escape.begin(), escape.end()).rfind("// \"../../escape\" is no file name", 0), 0u);
    const Bytes tool = test::ReadFileBytes(folder / "com/acme/Tool.as");
    EXPECT_NE(std::string(tool.begin(), tool.end()).find("(DOINITACTION)"), std::string::npos);

    // A second export into the same folder gives the same files, not doubled ones.
    const Bytes before = test::ReadFileBytes(folder / "com/acme/Tool.as");
    WriteScriptFiles(*doc, folder);
    EXPECT_EQ(test::ReadFileBytes(folder / "com/acme/Tool.as"), before);
    EXPECT_EQ(FilesBelow(outside.path()).size(), 11u);
}

} // namespace
} // namespace tarnel::as3

#include "as3/abc_builder.h"
#include "engine/as3/script_items.h"

namespace tarnel::as3 {
namespace {

// Two real DoABC blocks, one class each under the same package: both class
// files are written, each with its own class.
TEST(ScriptFiles, EveryDoAbcBlockExportsItsClasses) {
    auto block = [](const std::string& name) {
        test::AbcBuilder b;
        b.ScriptForClass(b.Class(b.Public("com.acme", name), b.Public("", "Object")));
        return b.Bytes();
    };
    auto doAbc = [](const Bytes& abc) {
        return tarnel::test::Body([&](BitWriter& w) {
            w.UI32(1);
            w.UI8(0); // empty name
            w.Bytes(abc);
        });
    };
    const Bytes movie = BuildMovie(MovieLayout{}, {{tag::DoABC, doAbc(block("First"))},
                                                   {tag::DoABC, doAbc(block("Second"))},
                                                   {tag::ShowFrame, {}},
                                                   {tag::End, {}}});
    auto doc = CreateDocument("m.swf", SourceKind::Swf);
    ASSERT_TRUE(LoadDocumentFrom(*doc, MemorySource(movie.data(), movie.size()), nullptr, ListAbcScriptItems));
    ASSERT_EQ(doc->parser->catalog.scripts.size(), 2u);

    tarnel::test::TempDir dir;
    const ScriptFilesResult result = WriteScriptFiles(*doc, dir.path());
    EXPECT_TRUE(result.errors.empty());
    EXPECT_FALSE(result.incomplete);
    EXPECT_EQ(FilesBelow(dir.path()), (std::vector<std::string>{"com/acme/First.as", "com/acme/Second.as"}));
    for (const char* name : {"First", "Second"}) {
        const Bytes text = tarnel::test::ReadFileBytes(dir / (std::string("com/acme/") + name + ".as"));
        EXPECT_NE(std::string(text.begin(), text.end()).find(std::string("public class ") + name), std::string::npos);
    }
}

} // namespace
} // namespace tarnel::as3

namespace tarnel::as3 {
namespace {

// A corpus movie whose classes live in file-private namespaces named after
// source paths ("<#internal ../src/debug.l0>.public"): every class is written.
TEST(ScriptFiles, EveryClassOfAMovieWithPathNamedNamespacesIsWritten) {
    const fs::path movie = tarnel::test::CorpusDir() / "from_shumway/esc/test.swf";
    if (tarnel::test::CorpusDir().empty() || !fs::exists(movie)) GTEST_SKIP() << "corpus not present";
    const Bytes bytes = tarnel::test::ReadFileBytes(movie);
    auto doc = CreateDocument("test.swf", SourceKind::Swf);
    ASSERT_TRUE(LoadDocumentFrom(*doc, MemorySource(bytes.data(), bytes.size()), nullptr, ListAbcScriptItems));
    size_t classes = 0;
    for (const ScriptItem& item : doc->parser->catalog.scripts) classes += item.ownerKind == 13 ? 1 : 0;
    EXPECT_EQ(classes, 995u);

    tarnel::test::TempDir dir;
    const ScriptFilesResult result = WriteScriptFiles(*doc, dir.path());
    EXPECT_TRUE(result.errors.empty()) << result.errors.size() << " refused, first: " << result.errors.front();
    size_t written = 0;
    for (const fs::path& p : result.written) written += p.extension() == ".as" && p.filename() != "MainMovie.as";
    EXPECT_EQ(written, 995u);
    EXPECT_EQ(FilesBelow(dir.path()).size(), result.written.size());
}

} // namespace
} // namespace tarnel::as3
