/*
 * These helpers encode small movies from records in memory, load them as documents, run the
 * rebuild into a folder, and replay that folder with Node to get a JSON report. A test usually
 * goes LoadMovie, Rebuild, REQUIRE_NODE, Replay, then ExpectCleanReplay and FindByName on the
 * report. The record builders return RawRecord values, which LoadMovie hands in order to
 * BuildMovie. NodeProgram searches PATH on each call. Replay and ExpectCleanReplay report problems
 * through gtest and do not throw.
 */
#pragma once
// Movies built in code for the rebuild tests, the rebuild itself, and the
// replay of a rebuild folder in the fake authoring tool (Node).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/bit_writer.h"
#include "engine/core/byte_source.h"
#include "engine/core/movie_builder.h"
#include "engine/core/movie_document.h"
#include "engine/core/record_write.h"
#include "engine/core/tag_record.h"
#include "engine/core/shape_records.h"
#include "engine/flarebuild/fla_rebuild.h"
#include "support/raw_record.h"
#include "support/test_support.h"

namespace tarnel::test {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Builds one solid fill, selected as fill style 1, then two straight edges of size twips, one
// across and one down. The bounds and the edge bounds both span 0 to size. A write failure is only
// reported through EXPECT_TRUE, and the record is still returned.
inline RawRecord ShapeDefRecord(uint16_t id, int32_t size = 100) {
    ShapeWithStyles s;
    FillStyle solid;
    solid.type = fill::Solid;
    solid.color = {200, 10, 10, 255};
    s.fills.entries = {solid};
    s.numFillBits = 1;
    StyleChangeRecord sc;
    sc.fillStyle1 = true;
    sc.fill1 = 1;
    s.records.emplace_back(sc);
    s.records.emplace_back(StraightEdgeRecord::Make(size, 0));
    s.records.emplace_back(StraightEdgeRecord::Make(0, size));
    BitWriter w;
    EXPECT_TRUE(WriteShapeWithStyles(w, ShapeFormat::For(tag::DefineShape), s));
    ShapeDef d;
    d.id = id;
    d.bounds = d.edgeBounds = {0, size, 0, size};
    d.shapeData = w.Take();
    return Raw(tag::DefineShape, d);
}

// The end edges begin after the first four bytes written, so endEdgesOffset is 4.
inline RawRecord MorphRecord(uint16_t id) {
    BitWriter w;
    w.UI8(0);
    w.UI8(0);
    w.UI8(0x10);
    w.UI8(0);
    const size_t endEdges = w.BytePos();
    w.UI8(0x10);
    w.UI8(0);
    MorphShapeDef m;
    m.id = id;
    m.startBounds = {0, 100, 0, 100};
    m.endBounds = {0, 200, 0, 200};
    m.morphData = w.Take();
    m.endEdgesOffset = static_cast<uint32_t>(endEdges);
    return Raw(tag::DefineMorphShape, m);
}

// DoAction that traces a string.
inline std::vector<uint8_t> TraceActions(const std::string& s) {
    // The length field is written low byte first. It counts the zero byte before the text and the
    // zero that ends it, so for hi it is 4.
    std::vector<uint8_t> a{0x96};
    const size_t len = s.size() + 2;
    a.push_back(static_cast<uint8_t>(len));
    a.push_back(static_cast<uint8_t>(len >> 8));
    a.push_back(0);
    for (char c : s) a.push_back(static_cast<uint8_t>(c));
    a.push_back(0);
    a.push_back(0x26);
    a.push_back(0);
    return a;
}

// Writes the count first, then each id and its zero-terminated name. For example, {{3, "ab"}}
// takes 2 + 2 + 3 = 7 bytes.
inline std::vector<uint8_t> AssetNames(const std::vector<std::pair<uint16_t, std::string>>& names) {
    BitWriter w;
    w.UI16(static_cast<uint16_t>(names.size()));
    for (const auto& [id, name] : names) {
        w.UI16(id);
        w.Bytes(std::vector<uint8_t>(name.begin(), name.end()));
        w.UI8(0);
    }
    return w.Take();
}

inline RawRecord Frame() { return RawRecord{tag::ShowFrame, {}}; }

// The encoded bytes are kept next to the document that was loaded from them.
struct Movie {
    std::vector<uint8_t> bytes;
    std::unique_ptr<MovieDocument> doc;
};

// The load result is checked only with EXPECT, so a broken fixture still returns. Callers then
// assert on doc.
inline Movie LoadMovie(const std::vector<RawRecord>& records, const std::string& path, AbcScriptLister lister = nullptr,
                       uint8_t version = 8) {
    Movie m;
    MovieLayout layout;
    layout.version = version;
    layout.frameRate = 0x1DF8; // 29.97 frames per second (8.8)
    m.bytes = BuildMovie(layout, records);
    m.doc = CreateDocument(path, SourceKind::Swf);
    const Status st = LoadDocumentFrom(*m.doc, MemorySource(m.bytes.data(), m.bytes.size()), nullptr, lister);
    EXPECT_TRUE(st) << "the fixture does not load";
    return m;
}

// An empty template path and an empty folder list are passed through to the options unchanged.
inline FlaRebuildResult Rebuild(const MovieDocument& doc, const fs::path& out, fs::path templ = {},
                                std::vector<fs::path> folders = {}) {
    FlaRebuildOptions o;
    o.outDir = out;
    o.templateDoc = std::move(templ);
    o.templateFolders = std::move(folders);
    return RunFlaRebuild(doc, o);
}

// The Node program, or empty. Without it the replay tests skip, unless
// TARNEL_REBUILD_ORACLE is "required".
inline std::string NodeProgram() {
    // Each entry of PATH is tried in order for an executable named node. When PATH is unset, a
    // common default list is used instead.
    const char* path = std::getenv("PATH");
    std::string list = path ? path : "/usr/local/bin:/usr/bin:/bin";
    // i runs up to list.size() inclusive, so the last entry, which has no colon after it, is also
    // tried. There find returns npos, which is clamped to the size. Empty entries, as in /a::/b,
    // are skipped.
    for (size_t i = 0; i <= list.size();) {
        const size_t colon = std::min(list.find(':', i), list.size());
        const fs::path candidate = fs::path(list.substr(i, colon - i)) / "node";
        if (!list.substr(i, colon - i).empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        i = colon + 1;
    }
    return {};
}

inline bool OracleRequired() {
    const char* v = std::getenv("TARNEL_REBUILD_ORACLE");
    return v && std::string(v) == "required";
}

// When the oracle is required, FAIL ends the test, so the skip is reached only otherwise. Both
// return from the enclosing function, so the macro belongs in a test body. The do/while makes it a
// single statement.
#define REQUIRE_NODE()                                                                                \
    do {                                                                                              \
        if (::tarnel::test::NodeProgram().empty()) {                                                  \
            if (::tarnel::test::OracleRequired()) FAIL() << "node is required to replay the scripts"; \
            GTEST_SKIP() << "node is not installed: the scripts cannot be replayed";                  \
        }                                                                                             \
    } while (0)

// Replays a rebuild folder in the fake tool; the report as JSON.
inline Json Replay(const fs::path& dir) {
    // The script is found under TARNEL_SOURCE_DIR, and the rebuild folder is its only argument.
    const RunResult r = RunProgram(
        {NodeProgram(), (fs::path(TARNEL_SOURCE_DIR) / "tests/flarebuild/fake/replay.js").string(), dir.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    try {
        // A non-zero exit is reported above, but the output is still parsed. Output that does not
        // parse adds a failure and gives an empty object.
        return Json::parse(r.out);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "the replay printed no JSON: " << e.what() << "\n" << r.err;
        return Json::object();
    }
}

// The replay went through: scripts clean, no error, no FLfile call.
inline void ExpectCleanReplay(const Json& j) {
    // A missing key counts as an empty list.
    EXPECT_EQ(j.value("problems", Json::array()), Json::array());
    EXPECT_EQ(j.value("errors", Json::array()), Json::array());
    EXPECT_EQ(j.value("canary", Json::array()), Json::array());
}

// Returns the first entry whose name equals the given one. An entry without a name compares as an
// empty string.
inline const Json* FindByName(const Json& list, const std::string& name) {
    for (const Json& x : list)
        if (x.value("name", std::string()) == name) return &x;
    return nullptr;
}

// Every file below dir, relative, sorted.
inline std::vector<std::string> FilesBelow(const fs::path& dir) {
    std::vector<std::string> out;
    // Directories are left out. generic_string gives / separators, and sorting makes the list
    // stable to compare.
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (!e.is_directory()) out.push_back(fs::relative(e.path(), dir).generic_string());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace tarnel::test
