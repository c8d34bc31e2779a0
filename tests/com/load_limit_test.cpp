// The engine object's load limit and a CloseFile that ends a long load.
#include <zlib.h>

#include "com/com_client.h"
#include "engine/com/tarnel_ids.h"

namespace tarnel::test {
namespace {

using namespace com;

// A 'C' movie whose body is a DefineBinaryData of `zeros` zero bytes, then
// End, deflated piece by piece so the test never holds the body itself.
Bytes ZeroBodyMovie(uint32_t zeros) {
    Bytes body = {0x00, 0x50, 0x00, 0x0C, 0x01, 0x00}; // empty frame rectangle, rate 12, 1 frame
    Bytes tag = {0xFF, 0x15};                          // DefineBinaryData, long form
    const uint32_t length = zeros + 6;                 // id and reserved word, then the data
    for (int i = 0; i < 4; ++i) tag.push_back(static_cast<uint8_t>(length >> (8 * i)));
    tag.insert(tag.end(), {1, 0, 0, 0, 0, 0});
    body.insert(body.end(), tag.begin(), tag.end());
    const uint32_t fileLength = 8 + static_cast<uint32_t>(body.size()) + zeros + 2;
    Bytes movie = {'C', 'W', 'S', 10};
    for (int i = 0; i < 4; ++i) movie.push_back(static_cast<uint8_t>(fileLength >> (8 * i)));

    z_stream zs{};
    deflateInit(&zs, 1);
    Bytes out(1 << 20);
    auto feed = [&](const uint8_t* data, size_t size, int flush) {
        zs.next_in = const_cast<Bytef*>(data);
        zs.avail_in = static_cast<uInt>(size);
        do {
            zs.next_out = out.data();
            zs.avail_out = static_cast<uInt>(out.size());
            deflate(&zs, flush);
            movie.insert(movie.end(), out.data(), out.data() + (out.size() - zs.avail_out));
        } while (zs.avail_out == 0);
    };
    feed(body.data(), body.size(), Z_NO_FLUSH);
    const Bytes chunk(1 << 20, 0);
    for (uint32_t left = zeros; left > 0;) {
        const uint32_t n = std::min<uint32_t>(left, static_cast<uint32_t>(chunk.size()));
        feed(chunk.data(), n, Z_NO_FLUSH);
        left -= n;
    }
    const uint8_t end[] = {0, 0};
    feed(end, 2, Z_FINISH);
    deflateEnd(&zs);
    return movie;
}

class LoadLimitTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(client_.main);
        ASSERT_EQ(client_.main.As(&ext_), S_OK);
    }
    TempDir dir_;
    EngineClient client_;
    ComPtr<IFlashMainExt> ext_;
};

TEST_F(LoadLimitTest, AMovieOverTheLimitIsRefusedWithError31) {
    WriteFileBytes(dir_ / "big.swf", ZeroBodyMovie(3u << 20));
    ASSERT_EQ(ext_->put_MaxBodyMB(2), S_OK);
    uint32_t mb = 0;
    ext_->get_MaxBodyMB(&mb);
    EXPECT_EQ(mb, 2u);
    EXPECT_FALSE(client_.OpenAndParse((dir_ / "big.swf").string()));
    client_.PumpUntil([&] { return !client_.Errors().empty(); }, std::chrono::seconds(5));
    EXPECT_EQ(client_.Errors(), std::vector<uint32_t>{error_code::BodyTooLarge});
    ASSERT_EQ(ext_->put_MaxBodyMB(4), S_OK);
    EXPECT_TRUE(client_.OpenAndParse((dir_ / "big.swf").string()));
}

// A body of a gigabyte takes seconds to inflate; CloseFile right after the
// parse starts stops it between steps: no error, no progress 100.
TEST_F(LoadLimitTest, CloseFileEndsALongLoad) {
    WriteFileBytes(dir_ / "huge.swf", ZeroBodyMovie(1u << 30));
    ASSERT_EQ(ext_->put_MaxBodyMB(2048), S_OK);
    Bstr path = Bstr::FromUtf8((dir_ / "huge.swf").string());
    client_.Drain();
    ASSERT_EQ(client_.main->OpenFileFromSWF(path.Get()), S_OK);
    ASSERT_EQ(client_.main->ParseSWF(), S_OK);
    EXPECT_EQ(client_.main->CloseFile(), S_OK);
    client_.PumpBriefly();
    EXPECT_TRUE(client_.Errors().empty());
    const std::vector<uint32_t> progress = client_.Progress();
    EXPECT_EQ(std::count(progress.begin(), progress.end(), 100u), 0);
    VARIANT_BOOL ready = VARIANT_TRUE;
    client_.main->get_IsReady(&ready);
    EXPECT_EQ(ready, VARIANT_FALSE);
}

} // namespace
} // namespace tarnel::test
