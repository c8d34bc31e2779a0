// tarnel images and tarnel image: files named by id and picture type, only
// inside the chosen folder; export, bitmap and replacement of one image.
#include <gtest/gtest.h>

#include <zlib.h>

#include "engine/core/bit_writer.h"
#include "engine/core/movie_builder.h"
#include "engine/core/tag_record.h"
#include "support/test_support.h"

namespace tarnel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A 2 x 2 DefineBitsLossless of 24-bit pixels.
RawRecord Lossless(uint16_t id) {
    // Sixteen bytes of 0x40, compressed at level 6 into a buffer sized by compressBound so
    // compress2 has room; the exported image3.bmp is expected to be 54 + 16 bytes.
    Bytes raw(16, 0x40);
    uLongf size = compressBound(raw.size());
    Bytes z(size);
    compress2(z.data(), &size, raw.data(), raw.size(), 6);
    z.resize(size);
    BitWriter w;
    w.UI16(id);
    w.UI8(5);
    w.UI16(2);
    w.UI16(2);
    w.Bytes(z);
    return {tag::DefineBitsLossless, w.Take()};
}

RawRecord Jpeg2(uint16_t id, const Bytes& data) {
    BitWriter w;
    w.UI16(id);
    w.Bytes(data);
    return {tag::DefineBitsJPEG2, w.Take()};
}

// A 3 x 2 BMP of 24-bit pixels.
Bytes SmallBmp() {
    // Only the first header fields are given; resize to 54 zero-fills the rest of the header and
    // resize to 78 appends 24 bytes of 0x80 as pixels.
    Bytes b = {'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0};
    b.resize(54, 0);
    b.resize(78, 0x80);
    return b;
}

fs::path WriteMovie(const test::TempDir& dir) {
    // The PNG signature followed by four zero bytes, twelve in all, which is the size image5.png
    // must have.
    const Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0};
    const fs::path movie = dir / "movie.swf";
    test::WriteFileBytes(movie, BuildMovie(MovieLayout{}, {Lossless(3),
                                                           Jpeg2(4, {0xFF, 0xD8, 1, 2, 0xFF, 0xD9}),
                                                           Jpeg2(5, png),
                                                           {tag::ShowFrame, {}},
                                                           {tag::End, {}}}));
    return movie;
}

TEST(ImageCli, ImagesWritesEveryImageInsideTheFolder) {
    test::TempDir dir;
    const fs::path movie = WriteMovie(dir);
    const fs::path out = dir / "out/images";
    // A link at an output name must not be followed out of the folder.
    fs::create_directories(out);
    // image4.jpg is a link to a file that does not exist; the program must fail on it without
    // creating victim, while images 3 and 5 are still written.
    fs::create_symlink(dir / "victim", out / "image4.jpg");
    auto r = test::RunProgram({test::TarnelBinary().string(), "images", movie.string(), out.string()});
    EXPECT_NE(r.status, 0) << r.err;
    EXPECT_FALSE(fs::exists(dir / "victim"));
    EXPECT_EQ(test::ReadFileBytes(out / "image3.bmp").size(), 54u + 16);
    EXPECT_EQ(test::ReadFileBytes(out / "image5.png").size(), 12u);

    // With the link gone the same command succeeds and writes the JPEG bytes without the id.
    fs::remove(out / "image4.jpg");
    r = test::RunProgram({test::TarnelBinary().string(), "images", movie.string(), out.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(test::ReadFileBytes(out / "image4.jpg"), (Bytes{0xFF, 0xD8, 1, 2, 0xFF, 0xD9}));
}

TEST(ImageCli, OneImageExportedAndReplaced) {
    test::TempDir dir;
    const fs::path movie = WriteMovie(dir);
    const std::string bin = test::TarnelBinary().string();

    // The folders a and b do not exist beforehand, so the command creates them.
    auto r = test::RunProgram({bin, "image", movie.string(), "0", "ExportImage", (dir / "a/b/x.out").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir / "a/b/x.out"));

    test::WriteFileBytes(dir / "new.bmp", SmallBmp());
    const fs::path saved = dir / "saved.swf";
    // Replacing image 0, the lossless one, stores the new picture as a DefineBitsJPEG2 in the
    // saved movie, and no DefineBitsLossless remains.
    r = test::RunProgram(
        {bin, "image", movie.string(), "0", "ReplaceImage", (dir / "new.bmp").string(), "--save", saved.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    r = test::RunProgram({bin, "list", saved.string(), "--kind", "image"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("tagTypeName=\"DefineBitsJPEG2\""), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("DefineBitsLossless"), std::string::npos) << r.out;

    test::WriteFileBytes(dir / "new.tif", SmallBmp());
    // The file holds the same BMP bytes; only the .tif name differs, and it is refused with error
    // 20.
    r = test::RunProgram({bin, "image", movie.string(), "0", "ReplaceImage", (dir / "new.tif").string()});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("error 20"), std::string::npos) << r.err;

    // There is no image 9, and Nonsense names no member; both runs fail.
    r = test::RunProgram({bin, "image", movie.string(), "9", "ExportImage", (dir / "y.jpg").string()});
    EXPECT_NE(r.status, 0);
    r = test::RunProgram({bin, "image", movie.string(), "0", "Nonsense", (dir / "y.jpg").string()});
    EXPECT_NE(r.status, 0);
}

} // namespace
} // namespace tarnel
