// Open, parse and close in loops, cancelling parses midway, and two engine
// objects on two threads at once. Run under ThreadSanitizer in CI.
#include "com/com_client.h"

namespace tarnel::test {
namespace {

using namespace com;

TEST(EngineRaces, CloseFileDuringTheParseOfALargeMovie) {
    TempDir dir;
    WriteFileBytes(dir / "large.swf", LargeMovie(60000));
    Bstr path = Bstr::FromUtf8((dir / "large.swf").string());
    EngineClient client;
    ASSERT_TRUE(client.main);
    int cancelled = 0;
    for (int round = 0; round < 12; ++round) {
        ASSERT_EQ(client.main->OpenFileFromSWF(path.Get()), S_OK);
        ASSERT_EQ(client.main->ParseSWF(), S_OK);
        // Close at different points of the walk, from at once to later.
        std::this_thread::sleep_for(std::chrono::milliseconds(round * 3));
        ASSERT_EQ(client.main->CloseFile(), S_OK);
        int32_t n = -1;
        EXPECT_EQ(client.main->get_FlashFrameCount(&n), S_FALSE); // closed: error 1
        client.ClearEvents();
        CoDispatchPending();
        cancelled += client.Count(event_id::OnParseProcess, 100) == 0;
    }
    // The movie parses whole afterwards.
    ASSERT_TRUE(client.OpenAndParse((dir / "large.swf").string()));
    int32_t frames = 0;
    client.main->get_FlashFrameCount(&frames);
    EXPECT_EQ(frames, 60000);
    (void)cancelled;
}

TEST(EngineRaces, OpenParseReadCloseLoop) {
    TempDir dir;
    WriteFileBytes(dir / "rich.swf", RichMovie());
    EngineClient client;
    ASSERT_TRUE(client.main);
    for (int round = 0; round < 30; ++round) {
        ASSERT_TRUE(client.OpenAndParse((dir / "rich.swf").string()));
        ComPtr<IFlashText> text;
        ASSERT_EQ(client.main->get_FlashTextItem(0, text.Put()), S_OK);
        ASSERT_EQ(client.main->CloseFile(), S_OK);
        Bstr name;
        EXPECT_EQ(text->get_TagTypeName(name.Put()), S_OK);
    }
}

// Each object has its own movie, events and cancellation.
TEST(EngineRaces, TwoObjectsOnTwoThreads) {
    TempDir dir;
    WriteFileBytes(dir / "rich.swf", RichMovie());
    WriteFileBytes(dir / "large.swf", LargeMovie(20000));
    auto run = [&](const std::string& movie, int32_t frames, bool* ok) {
        EngineClient client;
        *ok = static_cast<bool>(client.main);
        for (int round = 0; round < 8 && *ok; ++round) {
            *ok = client.OpenAndParse((dir / movie).string());
            int32_t n = 0;
            client.main->get_FlashFrameCount(&n);
            *ok = *ok && n == frames && client.Errors().empty();
            client.main->CloseFile();
            // A parse closed early, to mix cancellation with the other thread's walk.
            Bstr p = Bstr::FromUtf8((dir / movie).string());
            client.main->OpenFileFromSWF(p.Get());
            client.main->ParseSWF();
            client.main->CloseFile();
        }
    };
    bool okA = false, okB = false;
    std::thread a(run, "rich.swf", 2, &okA);
    std::thread b(run, "large.swf", 20000, &okB);
    a.join();
    b.join();
    EXPECT_TRUE(okA);
    EXPECT_TRUE(okB);
}

TEST(EngineRaces, ReleasingTheObjectDuringAParse) {
    TempDir dir;
    WriteFileBytes(dir / "large.swf", LargeMovie(60000));
    Bstr path = Bstr::FromUtf8((dir / "large.swf").string());
    for (int round = 0; round < 5; ++round) {
        EngineClient client;
        ASSERT_TRUE(client.main);
        client.main->OpenFileFromSWF(path.Get());
        client.main->ParseSWF();
        std::this_thread::sleep_for(std::chrono::milliseconds(round * 5));
        // The client goes away without closing; the engine stops its worker.
    }
}

} // namespace
} // namespace tarnel::test
