// How progress and errors reach a client: on its own thread, in posting
// order, only after the call that caused them has returned.
#include "com/com_client.h"

namespace tarnel::test {
namespace {

using namespace com;

class EventsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(client_.main); }
    std::string Write(const std::string& name, const Bytes& bytes) {
        WriteFileBytes(dir_ / name, bytes);
        return (dir_ / name).string();
    }

    TempDir dir_;
    EngineClient client_;
};

TEST_F(EventsTest, ArriveOnTheClientThreadAfterTheCallReturned) {
    const std::string path = Write("large.swf", LargeMovie(20000));
    Bstr p = Bstr::FromUtf8(path);
    client_.Call([&](IFlashMain* m) { return m->OpenFileFromSWF(p.Get()); });
    // Nothing arrives while the client does not pump, however long it waits.
    EXPECT_EQ(client_.Call([](IFlashMain* m) { return m->ParseSWF(); }), S_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(client_.sink->events.empty());
    // An error raised inside a call comes after it, in order with the rest.
    ComPtr<IFlashImage> none;
    client_.Call([&](IFlashMain* m) { return m->get_FlashImageItem(1000000, none.Put()); });
    ASSERT_TRUE(client_.WaitProgress100());
    client_.PumpBriefly();

    const auto& events = client_.sink->events;
    ASSERT_FALSE(events.empty());
    for (const Event& e : events) {
        EXPECT_EQ(e.thread, std::this_thread::get_id());
        EXPECT_FALSE(e.duringCall);
    }
    const std::vector<uint32_t> progress = client_.Progress();
    EXPECT_EQ(progress.front(), 0u);
    EXPECT_EQ(progress.back(), 100u);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(client_.Count(event_id::OnParseProcess, 100), 1u);
    EXPECT_GT(progress.size(), 3u); // a large movie reports along the way
    EXPECT_EQ(client_.Errors(), std::vector<uint32_t>{error_code::IndexOutOfRange});
}

// 100 is the last word of a parse: the movie is ready when it arrives, and
// every walk report before it is below 100.
TEST_F(EventsTest, ProgressReaches100OnlyAfterTheWalk) {
    const std::string path = Write("large.swf", LargeMovie(5000));
    ASSERT_TRUE(client_.OpenAndParse(path));
    const std::vector<uint32_t> progress = client_.Progress();
    ASSERT_GE(progress.size(), 2u);
    for (size_t i = 0; i + 1 < progress.size(); ++i) EXPECT_LT(progress[i], 100u) << i;
    EXPECT_EQ(progress.back(), 100u);
    // A second parse of a ready movie says 0 and 100 at once.
    client_.ClearEvents();
    ASSERT_EQ(client_.main->ParseSWF(), S_OK);
    ASSERT_TRUE(client_.WaitProgress100());
    EXPECT_EQ(client_.Progress(), (std::vector<uint32_t>{0, 100}));
}

TEST_F(EventsTest, FailedLoadsEndWithTheirErrorAndThen100) {
    Bytes noWs = RichMovie();
    noWs[2] = 'X';
    Bytes badTrailer = BuildProjector(Bytes(100, 0x90), RichMovie());
    for (int i = 0; i < 4; ++i) badTrailer[badTrailer.size() - 4 + i] = 0xFF; // a length past the file start
    struct Case {
        const char* name;
        Bytes bytes;
        bool projector;
        std::vector<uint32_t> errors;
    };
    const Case cases[] = {
        {"nows.swf", noWs, false, {error_code::BadMovie}},
        {"trailer.exe", badTrailer, true, {error_code::BadMovie}},
        {"empty.swf", {}, false, {}}, // unreadable, but no error the client is told about
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(client_.OpenAndParse(Write(c.name, c.bytes), c.projector)) << c.name;
        const auto& events = client_.sink->events;
        ASSERT_GE(events.size(), 2u) << c.name;
        EXPECT_EQ(client_.Errors(), c.errors) << c.name;
        // The error, then 100 as the very last event.
        EXPECT_EQ(events.back().id, event_id::OnParseProcess) << c.name;
        EXPECT_EQ(events.back().value, 100u) << c.name;
        if (!c.errors.empty()) {
            EXPECT_EQ(events[events.size() - 2].id, event_id::OnErrorEvents) << c.name;
        }
        // A failed parse leaves the movie open and not ready.
        Bstr file;
        EXPECT_EQ(client_.main->get_FileName(file.Put()), S_OK) << c.name;
    }
}

TEST_F(EventsTest, TwoSinksBothHearInConnectionOrder) {
    std::atomic<bool> never{false};
    auto second = MakeObject<RecordingSink>(&never);
    uint32_t cookie = 0;
    ASSERT_EQ(client_.point->Advise(second->GetUnknown(), &cookie), S_OK);
    client_.main->ParseSWF(); // no movie: error 1
    client_.PumpUntil([&] { return !second->events.empty(); }, std::chrono::seconds(5));
    EXPECT_EQ(client_.Errors(), std::vector<uint32_t>{error_code::NoMovie});
    ASSERT_EQ(second->events.size(), 1u);
    EXPECT_EQ(second->events[0].value, error_code::NoMovie);
    EXPECT_EQ(client_.point->Unadvise(cookie), S_OK);
}

} // namespace
} // namespace tarnel::test
