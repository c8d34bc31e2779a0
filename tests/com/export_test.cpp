// ExportBatch, ExportGroup and ExportAllRes through the object model: the
// errors of the calls, progress from 0 to 100 once per item, failures
// counted before the 100, CloseFile stopping a long export between items,
// a single-item export beside a running batch, and the extension interface.
#include "com/com_client.h"

#include <filesystem>

namespace tarnel::test {
namespace {

using namespace com;
namespace fs = std::filesystem;

class ExportCalls : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(client_.main);
        WriteFileBytes(dir_ / "rich.swf", RichMovie());
        out_ = dir_ / "out";
    }
    void Open(const char* name = "rich.swf") { ASSERT_TRUE(client_.OpenAndParse((dir_ / name).string())); }
    Bstr Out() const { return Bstr::FromUtf8(out_.string()); }

    TempDir dir_;
    fs::path out_;
    EngineClient client_;
};

TEST_F(ExportCalls, RefusedCallsRaiseTheirErrors) {
    Bstr out = Out();
    EXPECT_EQ(client_.main->ExportBatch(out.Get()), S_FALSE);
    EXPECT_EQ(client_.main->ExportAllRes(out.Get()), S_FALSE);
    client_.PumpBriefly();
    EXPECT_EQ(client_.Errors(), (std::vector<uint32_t>{error_code::NoMovie, error_code::NoMovie}));
    Open();
    EXPECT_EQ(client_.main->ExportBatch(out.Get()), S_FALSE); // empty queue: 15
    client_.main->AddExport(4, 2);
    EXPECT_EQ(client_.main->ExportBatch(out.Get()), S_OK);
    ASSERT_TRUE(client_.PumpUntil([&] { return ExportEnded(client_); }));
    EXPECT_EQ(client_.main->ExportBatch(out.Get()), S_FALSE); // the queue was taken: 15
    client_.PumpBriefly();
    EXPECT_EQ(client_.Errors(), (std::vector<uint32_t>{error_code::EmptyExportList, error_code::EmptyExportList}));
    EXPECT_TRUE(fs::exists(out_ / "shape/shape4.swf"));
}

TEST_F(ExportCalls, ProgressRunsOncePerItemAndTheFilesAreThere) {
    Open();
    // A shape, a sprite, an edit text and frame 2, with a trailing separator.
    for (auto [id, kind] : {std::pair{4u, 2}, {5u, 9}, {2u, 7}, {2u, 11}})
        client_.main->AddExport(id, static_cast<uint8_t>(kind));
    Bstr out = Bstr::FromUtf8(out_.string() + "/");
    ASSERT_EQ(client_.main->ExportBatch(out.Get()), S_OK);
    ASSERT_TRUE(client_.PumpUntil([&] { return ExportEnded(client_); }));
    EXPECT_EQ(ExportProgress(client_), (std::vector<uint32_t>{0, 0, 25, 50, 75, 100}));
    EXPECT_TRUE(client_.Errors().empty());
    for (const char* f : {"shape/shape4.swf", "sprite/sprite5.swf", "text/text2.txt", "frame/frame2.swf"})
        EXPECT_TRUE(fs::exists(out_ / f)) << f;
}

TEST_F(ExportCalls, FailuresAreCountedBeforeTheHundred) {
    Open();
    client_.main->AddExport(999, 1); // no record
    client_.main->AddExport(4, 2);
    Bstr out = Out();
    ASSERT_EQ(client_.main->ExportBatch(out.Get()), S_OK);
    ASSERT_TRUE(client_.PumpUntil([&] { return ExportEnded(client_); }));
    // The error comes before the last progress event.
    const auto& events = client_.sink->events;
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2].id, event_id::OnErrorEvents);
    EXPECT_EQ(events[events.size() - 2].value, error_code::ExportItemsFailed);
    ComPtr<IFlashMainExt> ext;
    ASSERT_EQ(client_.main.As(&ext), S_OK);
    Bstr report;
    ext->get_ExportFailures(report.Put());
    EXPECT_EQ(report.ToUtf8().rfind("1 of 2 failed\nid 999: ", 0), 0u) << report.ToUtf8();
    int32_t written = 0;
    ext->get_ExportWritten(&written);
    EXPECT_EQ(written, 1);
}

TEST_F(ExportCalls, CloseFileStopsALongExportBetweenItems) {
    WriteFileBytes(dir_ / "large.swf", LargeMovie(3000));
    Open("large.swf");
    Bstr out = Out();
    ASSERT_EQ(client_.main->ExportGroup(out.Get(), 11), S_OK); // 3000 frames
    ASSERT_TRUE(client_.PumpUntil([&] { return ExportProgress(client_).size() >= 2; }));
    // While it runs, a second export is refused.
    EXPECT_EQ(client_.main->ExportAllRes(out.Get()), S_FALSE);
    client_.main->AddExport(1, 2);
    EXPECT_EQ(client_.main->ExportBatch(out.Get()), S_FALSE);
    ASSERT_EQ(client_.main->CloseFile(), S_OK);
    client_.PumpBriefly();
    EXPECT_EQ(client_.Errors(),
              (std::vector<uint32_t>{error_code::ExportWhileExporting, error_code::BatchWhileExporting}));
    EXPECT_FALSE(ExportEnded(client_)); // a stopped export says nothing more
    size_t frames = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(out_ / "frame")) ++frames;
    EXPECT_LT(frames, 3000u);
    // The next export starts at once.
    client_.ClearEvents();
    Open();
    ASSERT_EQ(client_.main->ExportAllRes(out.Get()), S_OK);
    ASSERT_TRUE(client_.PumpUntil([&] { return ExportEnded(client_); }));
}

TEST_F(ExportCalls, CancelExportStopsBetweenItemsAndKeepsTheMovie) {
    WriteFileBytes(dir_ / "large.swf", LargeMovie(3000));
    Open("large.swf");
    ComPtr<IFlashMainExt> ext;
    ASSERT_EQ(client_.main.As(&ext), S_OK);
    EXPECT_EQ(ext->CancelExport(), S_FALSE); // nothing runs yet
    Bstr out = Out();
    ASSERT_EQ(client_.main->ExportGroup(out.Get(), 11), S_OK); // 3000 frames
    ASSERT_TRUE(client_.PumpUntil([&] { return ExportProgress(client_).size() >= 2; }));
    ASSERT_EQ(ext->CancelExport(), S_OK);
    client_.PumpBriefly();
    EXPECT_FALSE(ExportEnded(client_)); // a stopped export says nothing more
    size_t frames = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(out_ / "frame")) ++frames;
    EXPECT_LT(frames, 3000u);
    int32_t written = -1;
    ext->get_ExportWritten(&written);
    EXPECT_EQ(static_cast<size_t>(written), frames);
    // The movie is still open: its items answer and the next export runs.
    VARIANT_BOOL ready = VARIANT_FALSE;
    EXPECT_EQ(client_.main->get_IsReady(&ready), S_OK);
    EXPECT_NE(ready, VARIANT_FALSE);
    client_.ClearEvents();
    client_.main->AddExport(1, 2);
    ASSERT_EQ(client_.main->ExportBatch(out.Get()), S_OK);
    ASSERT_TRUE(client_.PumpUntil([&] { return ExportEnded(client_); }));
}

// Run under ThreadSanitizer too: the single-item export and the worker share
// no path, setting or buffer.
TEST_F(ExportCalls, SingleItemExportBesideARunningBatch) {
    WriteFileBytes(dir_ / "large.swf", LargeMovie(2000));
    Open("large.swf");
    ComPtr<IFlashShape> shape;
    ASSERT_EQ(client_.main->get_FlashShapeItem(0, shape.Put()), S_OK);
    Bstr reference = Bstr::FromUtf8((dir_ / "reference.swf").string());
    ASSERT_EQ(shape->ExportSWF(reference.Get()), S_OK);
    const std::vector<uint8_t> expected = ReadFileBytes(dir_ / "reference.swf");

    Bstr out = Out();
    ASSERT_EQ(client_.main->ExportAllRes(out.Get()), S_OK);
    Bstr single = Bstr::FromUtf8((dir_ / "single.swf").string());
    int rounds = 0;
    while (!ExportEnded(client_) && rounds < 200) {
        ASSERT_EQ(shape->ExportSWF(single.Get()), S_OK);
        EXPECT_EQ(ReadFileBytes(dir_ / "single.swf"), expected);
        ++rounds;
        CoDispatchPending();
    }
    // A slow build may still be exporting: let the batch finish before closing,
    // or CloseFile would stop it before the shape's turn.
    ASSERT_TRUE(client_.PumpUntil([&] { return ExportEnded(client_); }, std::chrono::seconds(300)));
    ASSERT_EQ(client_.main->CloseFile(), S_OK);
    EXPECT_EQ(ReadFileBytes(out_ / "shape/shape1.swf"), expected);
    EXPECT_GT(rounds, 0);
}

TEST_F(ExportCalls, ExtensionInterfaceAnswersBesideFlashMain) {
    ComPtr<IFlashMainExt> ext;
    ASSERT_EQ(client_.main.As(&ext), S_OK);
    // Back to the same object.
    ComPtr<IFlashMain> again;
    ASSERT_EQ(ext.As(&again), S_OK);
    EXPECT_EQ(again.Get(), client_.main.Get());

    const struct {
        Compression compression;
        uint8_t method;
    } cases[] = {{Compression::None, 0}, {Compression::Zlib, 1}, {Compression::Lzma, 2}};
    for (const auto& c : cases) {
        MovieLayout layout;
        layout.version = 13;
        layout.frameSize = {20, 11000, 40, 8000};
        WriteFileBytes(dir_ / "m.swf",
                       BuildMovie(layout, {Rec(tag::SetBackgroundColor, {1, 2, 3}), Rec(tag::ShowFrame), Rec(tag::End)},
                                  c.compression));
        Bstr path = Bstr::FromUtf8((dir_ / "m.swf").string());
        ASSERT_EQ(client_.main->ReadHeaderInfo(path.Get()), S_OK);
        uint8_t method = 9;
        EXPECT_EQ(ext->get_CompressionMethod(&method), S_OK);
        EXPECT_EQ(method, c.method);
        int32_t xmin = 0, kind = 0;
        ext->get_MovieXmin(&xmin);
        EXPECT_EQ(xmin, 1); // pixels
        EXPECT_EQ(ext->get_FileKind(path.Get(), &kind), S_OK);
        EXPECT_EQ(kind, 1);
    }
    // By name through IDispatch as well.
    Bstr name = Bstr::FromUtf8("CompressionMethod");
    const OLECHAR* names[] = {name.Get()};
    DISPID id = 0;
    ASSERT_EQ(ext->GetIDsOfNames(names, 1, &id), S_OK);
    Variant result;
    EXPECT_EQ(DispatchCall(ext.Get(), id, DISPATCH_PROPERTYGET, {}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_UI1);
    EXPECT_EQ(result.bVal, 2);
}

} // namespace
} // namespace tarnel::test
