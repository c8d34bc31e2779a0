// The wire form between the scan and its reader processes: every field
// comes back as it went, and bytes cut short or padded are refused.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "index/row_wire.h"

namespace tarnel::index {
namespace {

MovieRow FullRow() {
    MovieRow r;
    r.path = "/movies/\xc3\xa9t\xc3\xa9.swf";
    r.sha256 = std::string(64, 'a');
    r.fileSize = 123456789012;
    r.mtime = -5;
    r.source = "projector";
    r.bodySize = 99;
    r.version = 43;
    r.compression = "lzma";
    r.width = 550, r.height = 400, r.frameCount = 7, r.asVersion = 3;
    r.frameRate = 29.97;
    r.error = std::string("a\0b", 3);
    r.items = {{"image", 5, "DefineBitsJPEG2", "", 300, std::string(64, 'b')},
               {"font", 6, "DefineFont3", "Arial", 9, ""}};
    r.scripts = {{0, "frame 1", 1, 0, "getURL(\"x\");\n\ttrace(\"\\u00e9\");"}, {1, "", 13, 2, ""}};
    r.calls = {{0, "getURL", "x", 1}};
    return r;
}

TEST(RowWire, EveryFieldComesBack) {
    for (const MovieRow& row : {FullRow(), MovieRow{}}) {
        const std::string wire = RowToWire(row);
        ASSERT_EQ(WireLength(wire), wire.size() - 4);
        const std::optional<MovieRow> back = RowFromWire(std::string_view(wire).substr(4));
        ASSERT_TRUE(back);
        EXPECT_EQ(ToJson(*back), ToJson(row));
    }
}

TEST(RowWire, CutOrPaddedBytesAreRefused) {
    const std::string wire = RowToWire(FullRow()).substr(4);
    for (size_t cut = 0; cut < wire.size(); ++cut)
        EXPECT_FALSE(RowFromWire(std::string_view(wire).substr(0, cut))) << "cut at " << cut;
    EXPECT_FALSE(RowFromWire(wire + '\0'));
    // A count no rest could hold.
    std::string huge = RowToWire(MovieRow{}).substr(4);
    huge.replace(huge.size() - 12, 4, "\xff\xff\xff\x7f");
    EXPECT_FALSE(RowFromWire(huge));
}

} // namespace
} // namespace tarnel::index
