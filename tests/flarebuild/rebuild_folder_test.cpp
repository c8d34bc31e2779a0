// The rebuild folder: names from the movie stay inside it, a script folder
// that cannot be written leaves no command script, template documents are
// found, copied without overwriting and never through a link.
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "flarebuild/rebuild_test_support.h"

namespace tarnel {
namespace {

using namespace test;

// Class names by the first byte of each ABC block, standing in for the reader.
AbcListing Classes(const DoAbcRec& abc) {
    // Only a block whose first byte is 3 yields names. Those names climb with .., mix separators
    // or carry a colon, so the file names the rebuild makes from them must stay inside the folder.
    AbcListing out;
    if (!abc.abc.empty() && abc.abc[0] == 3) out.names = {"../../escape", "a/..\\..:b.C", "ok.Fine"};
    return out;
}

// The movie is shape 1, then any extra records, then one placement of shape 1 at depth 1, one
// frame and End. The extra records come after the shape so that they may refer to it.
std::vector<RawRecord> SmallMovie(std::vector<RawRecord> extra = {}) {
    std::vector<RawRecord> v;
    v.push_back(ShapeDefRecord(1));
    for (RawRecord& r : extra) v.push_back(std::move(r));
    PlaceObject2Rec p;
    p.flags = place::HasCharacter;
    p.depth = 1;
    p.id = 1;
    v.push_back(Raw(tag::PlaceObject2, p));
    v.push_back(Frame());
    v.push_back(RawRecord{tag::End, {}});
    return v;
}

// Reads a whole file as a string, for comparing the small files written by the test or by the
// rebuild.
std::string ReadText(const fs::path& p) {
    const std::vector<uint8_t> b = ReadFileBytes(p);
    return std::string(b.begin(), b.end());
}

// Export names under __Packages and an ABC block both supply class names that try to escape. After
// the rebuild, only out may exist in the temporary folder.
TEST(RebuildFolder, HostilePackageAndClassNamesStayInside) {
    std::vector<RawRecord> extra;
    extra.push_back(RawRecord{tag::DefineSprite, EncodeSpriteBody(3, 1, {Frame(), {tag::End, {}}})});
    extra.push_back(RawRecord{tag::ExportAssets, AssetNames({{3, "__Packages.../../evil"},
                                                             {3, "__Packages.a.b.C"},
                                                             {3, "__Packages./abs.D"},
                                                             {3, "__Packages.x\\..\\..\\y"}})});
    // These are init actions for sprite 3: its id written low byte first, followed by two action
    // bytes. They tie actions to the sprite that the names are exported for.
    extra.push_back(RawRecord{tag::DoInitAction, {3, 0, 0x07, 0x00}});
    // The ABC data is the single byte 3, which makes Classes return its hostile list.
    extra.push_back(Raw(tag::DoABC, DoAbcRec{1, "block", {3}, true}));
    // Classes is handed in as the ABC lister, and version 10 replaces the default 8.
    const Movie m = LoadMovie(SmallMovie(std::move(extra)), "/movies/names.swf", Classes, 10);
    ASSERT_TRUE(m.doc);
    TempDir dir;
    const FlaRebuildResult r = Rebuild(*m.doc, dir.path() / "out");
    ASSERT_TRUE(r.ok) << r.error;
    // Nothing beside the rebuild folder, nothing below it that climbs out.
    std::vector<std::string> top;
    for (const auto& e : fs::directory_iterator(dir.path())) top.push_back(e.path().filename().string());
    EXPECT_EQ(top, std::vector<std::string>{"out"});
    // No relative path below out may contain .. or be a link, whatever name it came from.
    for (const std::string& f : FilesBelow(dir.path() / "out")) {
        EXPECT_EQ(f.find(".."), std::string::npos) << f;
        EXPECT_FALSE(fs::is_symlink(dir.path() / "out" / f)) << f;
    }
    // The well-formed name a.b.C becomes the nested folders a/b holding C.as.
    EXPECT_TRUE(fs::exists(dir.path() / "out/a/b/C.as"));
    EXPECT_TRUE(fs::is_directory(dir.path() / "out/jsfl"));
    // Scripts go into the lowercase jsfl folder only.
    EXPECT_FALSE(fs::exists(dir.path() / "out/JSFL"));
    // Linkage comes before the main timeline: four parts.
    EXPECT_EQ(r.partCount, 4);
    // Parts are numbered from 1, so four parts end with rebuildpart4.jsfl.
    EXPECT_TRUE(fs::exists(dir.path() / "out/jsfl/rebuildpart4.jsfl"));
    // The replay is optional here. The file checks above stand on their own when Node is missing.
    if (!NodeProgram().empty()) ExpectCleanReplay(Replay(dir.path() / "out"));
}

// The template name depends on the movie version and on whether a FileAttributes record is
// present, and with which flags, as the table lists.
TEST(RebuildFolder, TemplateNameByVersionAndActionScript) {
    struct Case {
        uint8_t version;
        bool attributes;
        uint32_t flags;
        const char* name;
    } cases[] = {{8, true, 0x08, "astemp82.dat"},
                 {10, false, 0, "astemp82.dat"},
                 {10, true, 0, "astemp92.dat"},
                 {9, true, 0x08, "astemp93.dat"}};
    for (const Case& c : cases) {
        std::vector<RawRecord> extra;
        if (c.attributes) extra.push_back(Raw(tag::FileAttributes, FileAttributesRec{c.flags}));
        std::vector<RawRecord> v = SmallMovie();
        // FileAttributes is put in front of every other record, ahead of the shape.
        v.insert(v.begin(), extra.begin(), extra.end());
        const Movie m = LoadMovie(v, "/m.swf", nullptr, c.version);
        ASSERT_TRUE(m.doc);
        // Only the name is checked, through the parser. Nothing is written.
        EXPECT_EQ(TemplateFileName(*m.doc->parser), c.name) << int(c.version);
    }
}

// A template found in the search folders is copied beside the scripts, under a name taken from the
// movie, and the import script opens it. A second rebuild must not overwrite that copy.
TEST(RebuildFolder, TemplateIsCopiedOnceAndOpened) {
    const Movie m = LoadMovie(SmallMovie(), "/movies/tpl.swf");
    ASSERT_TRUE(m.doc);
    TempDir dir;
    fs::create_directories(dir.path() / "data/tarnel/templates");
    WriteFileBytes(dir.path() / "data/tarnel/templates/astemp82.dat", {'T', '1'});
    // The folders are tried in order. The first does not exist and must be passed over without an
    // error.
    const std::vector<fs::path> folders = {dir.path() / "none", dir.path() / "data/tarnel/templates"};
    FlaRebuildResult r = Rebuild(*m.doc, dir.path() / "out", {}, folders);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.templateUsed, dir.path() / "data/tarnel/templates/astemp82.dat");
    // tpl.swf gives tpl_flash.fla, which holds exactly the template's two bytes.
    EXPECT_EQ(ReadText(dir.path() / "out/tpl_flash.fla"), "T1");
    EXPECT_NE(ReadText(dir.path() / "out/jsfl/import.jsfl").find("fl.openDocument(base+\"tpl_flash.fla\")"),
              std::string::npos);
    // A second run keeps the document the user may have changed.
    WriteFileBytes(dir.path() / "out/tpl_flash.fla", {'U'});
    // Same movie, same folders: the copy now holds U and must still hold U afterwards.
    r = Rebuild(*m.doc, dir.path() / "out", {}, folders);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(ReadText(dir.path() / "out/tpl_flash.fla"), "U");
    if (!NodeProgram().empty()) {
        const Json j = Replay(dir.path() / "out");
        ExpectCleanReplay(j);
        // The replay reports which file the document was opened from.
        EXPECT_EQ(j["documents"][0]["from"], "tpl_flash.fla");
    }
}

// The target name in out is a link to another file. The rebuild may succeed, but the linked file
// must keep its content.
TEST(RebuildFolder, TemplateCopyNeverFollowsALink) {
    const Movie m = LoadMovie(SmallMovie(), "/movies/tpl.swf");
    ASSERT_TRUE(m.doc);
    TempDir dir;
    WriteFileBytes(dir.path() / "template.fla", {'T'});
    WriteFileBytes(dir.path() / "victim", {'V'});
    fs::create_directories(dir.path() / "out");
    fs::create_symlink(dir.path() / "victim", dir.path() / "out/tpl_flash.fla");
    const FlaRebuildResult r = Rebuild(*m.doc, dir.path() / "out", dir.path() / "template.fla");
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(ReadText(dir.path() / "victim"), "V");
}

// A template given by a path that does not exist fails the rebuild before the output folder is
// created. The error names the file.
TEST(RebuildFolder, MissingTemplateWritesNothing) {
    const Movie m = LoadMovie(SmallMovie(), "/movies/tpl.swf");
    ASSERT_TRUE(m.doc);
    TempDir dir;
    const FlaRebuildResult r = Rebuild(*m.doc, dir.path() / "out", dir.path() / "absent.fla");
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("absent.fla"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir.path() / "out"));
}

// With no template and no folders, the import script creates a document instead of opening one,
// and no .fla is written.
TEST(RebuildFolder, WithoutTemplateTheScriptsCreateTheDocument) {
    const Movie m =
        LoadMovie(SmallMovie({Raw(tag::FileAttributes, FileAttributesRec{0x08})}), "/movies/as3.swf", nullptr, 9);
    ASSERT_TRUE(m.doc);
    TempDir dir;
    const FlaRebuildResult r = Rebuild(*m.doc, dir.path() / "out");
    ASSERT_TRUE(r.ok) << r.error;
    // templateUsed stays empty when no template was copied.
    EXPECT_TRUE(r.templateUsed.empty());
    const std::string import = ReadText(dir.path() / "out/jsfl/import.jsfl");
    EXPECT_NE(import.find("fl.createDocument(\"timeline\");"), std::string::npos);
    EXPECT_EQ(import.find("asVersion"), std::string::npos); // an ActionScript 3 movie keeps the default
    EXPECT_FALSE(fs::exists(dir.path() / "out/as3_flash.fla"));
}

// A first rebuild writes the command script. The second rebuild meets a link where part 2 goes.
TEST(RebuildFolder, UnwritableScriptFolderLeavesNoCommandScript) {
    const Movie m = LoadMovie(SmallMovie(), "/movies/ro.swf");
    ASSERT_TRUE(m.doc);
    TempDir dir;
    ASSERT_TRUE(Rebuild(*m.doc, dir.path() / "out").ok);
    ASSERT_TRUE(fs::exists(dir.path() / "out/rebuildcommand.jsfl"));
    // A link where a script goes is refused, whoever runs the test.
    fs::remove(dir.path() / "out/jsfl/rebuildpart2.jsfl");
    WriteFileBytes(dir.path() / "elsewhere", {'E'});
    // The link points at a real file, so its unchanged content shows that nothing was written
    // through the link.
    fs::create_symlink(dir.path() / "elsewhere", dir.path() / "out/jsfl/rebuildpart2.jsfl");
    const FlaRebuildResult r = Rebuild(*m.doc, dir.path() / "out");
    EXPECT_FALSE(r.ok);
    // The failed rebuild leaves no command script, not even the one the first run wrote.
    EXPECT_FALSE(fs::exists(dir.path() / "out/rebuildcommand.jsfl"));
    EXPECT_EQ(ReadText(dir.path() / "elsewhere"), "E");
}

// Runs the built program on a movie whose script folder cannot be written. It expects exit status
// 1 and error 22 in the error output.
TEST(RebuildFolder, ReadOnlyScriptFolderIsError22ThroughTheCommandLine) {
    if (!fs::exists(TarnelBinary())) GTEST_SKIP() << "the tarnel program is not built";
    TempDir dir;
    MovieLayout layout;
    WriteFileBytes(dir.path() / "ro.swf", BuildMovie(layout, SmallMovie()));
    fs::create_directories(dir.path() / "out/jsfl");
    // The superuser writes into a read-only folder: a folder where a script
    // goes stops it as well.
    if (::geteuid() == 0) fs::create_directories(dir.path() / "out/jsfl/rebuildpart1.jsfl");
    ::chmod((dir.path() / "out/jsfl").c_str(), 0555);
    // Write permission on jsfl is given back straight after the run, before any check.
    const RunResult r = RunProgram(
        {TarnelBinary().string(), "rebuild", (dir.path() / "ro.swf").string(), (dir.path() / "out").string()});
    ::chmod((dir.path() / "out/jsfl").c_str(), 0755);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("error 22"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir.path() / "out/rebuildcommand.jsfl"));
}

// Covers both outcomes of the command line. With no template anywhere, it warns and succeeds. With
// a named template that is missing, it fails and writes no output folder.
TEST(RebuildFolder, CommandLineSaysWhenItCreatesTheDocument) {
    if (!fs::exists(TarnelBinary())) GTEST_SKIP() << "the tarnel program is not built";
    TempDir dir;
    MovieLayout layout;
    WriteFileBytes(dir.path() / "cli.swf", BuildMovie(layout, SmallMovie()));
    ::setenv("XDG_DATA_HOME", (dir.path() / "nodata").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (dir.path() / "nodata").c_str(), 1);
    // Both data folder variables point at a missing folder, so no installed template can be found.
    // They stay set for the rest of the test process.
    RunResult r = RunProgram(
        {TarnelBinary().string(), "rebuild", (dir.path() / "cli.swf").string(), (dir.path() / "out").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("no template document found"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(dir.path() / "out/rebuildcommand.jsfl"));
    // Success is also reported on standard output, with a line containing wrote.
    EXPECT_NE(r.out.find("wrote "), std::string::npos) << r.out;
    r = RunProgram({TarnelBinary().string(), "rebuild", (dir.path() / "cli.swf").string(),
                    (dir.path() / "out2").string(), "--template", (dir.path() / "absent.fla").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("absent.fla"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir.path() / "out2"));
}

} // namespace
} // namespace tarnel
