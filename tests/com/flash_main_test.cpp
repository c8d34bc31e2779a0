// FlashMain through its public surface: results, error events, header
// getters and setters, saving and converting, and the Config object.
#include "com/com_client.h"

#include "engine/com/tarnel_ids.h"

namespace tarnel::test {
namespace {

using namespace com;

// Fixture for the tests below: each test gets its own temporary folder and its own engine object
// with a connected sink. client_ is declared after dir_, so it is destroyed first. SetUp ends the
// test at once when the object could not be created.
class FlashMainTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(client_.main); }
    // Returns the full path as a string, ready for Bstr::FromUtf8 or a comparison with FileName.
    std::string Write(const std::string& name, const Bytes& bytes) {
        WriteFileBytes(dir_ / name, bytes);
        return (dir_ / name).string();
    }
    // Pumps until `n` errors have arrived (or a short while passed).
    std::vector<uint32_t> ErrorsAfter(size_t n) {
        // Waits up to five seconds for n errors, then pumps another 200 ms so that errors beyond n
        // also arrive. A comparison with exactly n expected codes therefore fails when extra
        // errors come.
        client_.PumpUntil([&] { return client_.Errors().size() >= n; }, std::chrono::seconds(5));
        client_.PumpBriefly();
        return client_.Errors();
    }
    // The pointer stays valid only as long as client_.main holds the object, which is the whole
    // test.
    IFlashMain* M() { return client_.main.Get(); }

    TempDir dir_;
    EngineClient client_;
};

// These properties answer without any movie open, and raise no error.
TEST_F(FlashMainTest, IdentityProperties) {
    double version = 0;
    EXPECT_EQ(M()->get_Version(&version), S_OK);
    EXPECT_DOUBLE_EQ(version, 1.0);
    Bstr name, company, description;
    M()->get_Name(name.Put());
    M()->get_Company(company.Put());
    M()->get_Description(description.Put());
    EXPECT_EQ(name.ToUtf8(), "Tarnel Component");
    EXPECT_EQ(company.ToUtf8(), "Vrenn");
    EXPECT_EQ(description.ToUtf8(), "Tarnel Component");
}

// Every member that needs a movie answers S_FALSE, a zero value and error 1.
TEST_F(FlashMainTest, WithoutAMovieEveryMovieMemberRaisesError1) {
    // The outputs start at non-zero values, so each check proves the call wrote a zero. Each of
    // the eight calls from ParseSWF to get_FlashImageCount raises one NoMovie, which
    // ErrorsAfter(8) then matches.
    Bstr file;
    int32_t n = -1;
    VARIANT_BOOL b = VARIANT_TRUE;
    float rate = -1;
    EXPECT_EQ(M()->ParseSWF(), S_FALSE);
    EXPECT_EQ(M()->get_FileName(file.Put()), S_FALSE);
    EXPECT_EQ(file.ToUtf8(), "");
    EXPECT_EQ(M()->get_FrameCount(&n), S_FALSE);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(M()->get_FrameRate(&rate), S_FALSE);
    EXPECT_EQ(rate, 0);
    EXPECT_EQ(M()->get_IsModified(&b), S_FALSE);
    EXPECT_EQ(b, VARIANT_FALSE);
    EXPECT_EQ(M()->put_MovieWidth(100), S_FALSE);
    EXPECT_EQ(M()->SaveFile(), S_FALSE);
    EXPECT_EQ(M()->get_FlashImageCount(&n), S_FALSE);
    EXPECT_EQ(ErrorsAfter(8), std::vector<uint32_t>(8, error_code::NoMovie));
}

TEST_F(FlashMainTest, ItemIndexAtCountIsError14) {
    // RichMovie defines no images, so the count is 0 and index 0 is already one past the end.
    // Index -1 is refused the same way, and each refusal raises one IndexOutOfRange.
    ASSERT_TRUE(client_.OpenAndParse(Write("rich.swf", RichMovie())));
    int32_t count = -1;
    ASSERT_EQ(M()->get_FlashImageCount(&count), S_OK);
    EXPECT_EQ(count, 0);
    ComPtr<IFlashImage> image;
    EXPECT_EQ(M()->get_FlashImageItem(count, image.Put()), S_FALSE);
    EXPECT_FALSE(image);
    ComPtr<IFlashText> text;
    EXPECT_EQ(M()->get_FlashTextItem(-1, text.Put()), S_FALSE);
    EXPECT_EQ(ErrorsAfter(2), (std::vector<uint32_t>{error_code::IndexOutOfRange, error_code::IndexOutOfRange}));
}

TEST_F(FlashMainTest, MissingFileOpensAndItsParseRaisesError2ThenEnds) {
    const std::string path = (dir_ / "nothing.swf").string();
    Bstr p = Bstr::FromUtf8(path);
    // Opening does not read the file, so a missing path still opens with S_OK. Only the parse
    // finds it gone, posting FileMissing before its 100. The movie then stays open by name but not
    // ready.
    EXPECT_EQ(M()->OpenFileFromSWF(p.Get()), S_OK);
    EXPECT_EQ(M()->ParseSWF(), S_OK);
    ASSERT_TRUE(client_.WaitProgress100());
    EXPECT_EQ(client_.Errors(), std::vector<uint32_t>{error_code::FileMissing});
    VARIANT_BOOL ready = VARIANT_TRUE;
    EXPECT_EQ(M()->get_IsReady(&ready), S_OK);
    EXPECT_EQ(ready, VARIANT_FALSE);
    Bstr file;
    EXPECT_EQ(M()->get_FileName(file.Put()), S_OK);
    EXPECT_EQ(file.ToUtf8(), path);
}

TEST_F(FlashMainTest, HeaderOfTheParsedMovieAndItsSetters) {
    ASSERT_TRUE(client_.OpenAndParse(Write("rich.swf", RichMovie())));
    uint8_t version = 0;
    int32_t width = 0, height = 0, frames = 0;
    uint32_t color = 0, size = 0;
    float rate = 0, original = 0;
    VARIANT_BOOL compressed = VARIANT_TRUE, modified = VARIANT_TRUE;
    M()->get_SWFVersion(&version);
    M()->get_MovieWidth(&width);
    M()->get_MovieHeight(&height);
    M()->get_FrameCount(&frames);
    M()->get_BackgroundColor(&color);
    M()->get_FrameRate(&rate);
    M()->get_IsCompressed(&compressed);
    M()->get_SWFDataSize(&size);
    M()->get_IsModified(&modified);
    // RichMovie sets only the frame count, so version, size and rate come from the layout's
    // defaults. Background bytes {0x11, 0x22, 0x33} read back as 0x332211: the first byte lands in
    // the lowest byte.
    EXPECT_EQ(version, 10);
    EXPECT_EQ(width, 550);
    EXPECT_EQ(height, 400);
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(color, 0x332211u);
    EXPECT_FLOAT_EQ(rate, 12);
    EXPECT_EQ(compressed, VARIANT_FALSE);
    // RichMovie builds an uncompressed movie, so the data size equals the built byte count.
    EXPECT_EQ(size, RichMovie().size());
    EXPECT_EQ(modified, VARIANT_FALSE);
    int64_t address = 0;
    // The value is an address inside this process; the test reads the movie's second signature
    // byte through it.
    EXPECT_EQ(M()->get_SWFDataAddr(&address), S_OK);
    ASSERT_NE(address, 0);
    EXPECT_EQ(reinterpret_cast<const char*>(address)[1], 'W');

    // After these puts, FrameRateOrg reads the new rate, the width and colour read back unchanged,
    // and IsModified turns true. None of them raises an error.
    EXPECT_EQ(M()->put_FrameRate(24), S_OK);
    EXPECT_EQ(M()->put_MovieWidth(320), S_OK);
    EXPECT_EQ(M()->put_BackgroundColor(0x00CCBBAA), S_OK);
    M()->get_FrameRate(&rate);
    M()->get_FrameRateOrg(&original);
    M()->get_MovieWidth(&width);
    M()->get_BackgroundColor(&color);
    M()->get_IsModified(&modified);
    EXPECT_FLOAT_EQ(rate, 24);
    EXPECT_FLOAT_EQ(original, 24); // nothing remembered: the same as FrameRate
    EXPECT_EQ(width, 320);
    EXPECT_EQ(color, 0x00CCBBAAu);
    EXPECT_EQ(modified, VARIANT_TRUE);
    client_.PumpBriefly();
    EXPECT_TRUE(client_.Errors().empty());
}

TEST_F(FlashMainTest, ReadHeaderInfoAnswersWithoutOpeningUntilTheNextOpen) {
    MovieLayout layout;
    // Frame size is given as xmin, xmax, ymin, ymax in twips. 6400 twips / 20 = 320 pixels, which
    // is the width read back below.
    layout.frameSize = {0, 6400, 0, 4800};
    layout.frameCount = 7;
    const Bytes movie = BuildMovie(
        layout, {Rec(tag::SetBackgroundColor, {1, 2, 3}), Rec(tag::ShowFrame), Rec(tag::End)}, Compression::Zlib);
    const std::string exe = Write("movie.exe", BuildProjector(Bytes(64, 0x90), movie));
    Bstr p = Bstr::FromUtf8(exe);
    // The movie sits inside a projector with a 64-byte stub and is zlib compressed; the header is
    // still found and read.
    ASSERT_EQ(M()->ReadHeaderInfo(p.Get()), S_OK);
    int32_t width = 0, frames = 0;
    VARIANT_BOOL compressed = VARIANT_FALSE;
    uint32_t color = 0;
    EXPECT_EQ(M()->get_MovieWidth(&width), S_OK);
    EXPECT_EQ(M()->get_FrameCount(&frames), S_OK);
    EXPECT_EQ(M()->get_IsCompressed(&compressed), S_OK);
    EXPECT_EQ(M()->get_BackgroundColor(&color), S_OK);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(frames, 7);
    EXPECT_EQ(compressed, VARIANT_TRUE);
    // Colour bytes {1, 2, 3} read back as 0x030201.
    EXPECT_EQ(color, 0x030201u);
    Bstr file;
    // Reading a header opens nothing. This call raises the first of the two NoMovie errors
    // expected at the end.
    EXPECT_EQ(M()->get_FileName(file.Put()), S_FALSE); // nothing was opened

    // A path that is no movie changes nothing.
    Bstr text = Bstr::FromUtf8(Write("notes.txt", {'h', 'i'}));
    // A file that is no movie still answers S_OK, and the header read before stays in place (width
    // remains 320).
    EXPECT_EQ(M()->ReadHeaderInfo(text.Get()), S_OK);
    EXPECT_EQ(M()->get_MovieWidth(&width), S_OK);
    EXPECT_EQ(width, 320);

    Bstr swf = Bstr::FromUtf8(Write("other.swf", RichMovie()));
    EXPECT_EQ(M()->OpenFileFromSWF(swf.Get()), S_OK);
    // Opening a file drops the header that ReadHeaderInfo read. With nothing parsed yet, the
    // getter fails and raises the second NoMovie.
    EXPECT_EQ(M()->get_MovieWidth(&width), S_FALSE); // dropped, and nothing parsed yet
    EXPECT_EQ(ErrorsAfter(2), (std::vector<uint32_t>{error_code::NoMovie, error_code::NoMovie}));
}

TEST_F(FlashMainTest, ReadHeaderInfoOfABrokenMovieIsError21) {
    Bytes movie = RichMovie();
    // Twelve bytes keep the signature and length but cut the frame header, so the header read
    // fails with NoHeader.
    movie.resize(12); // signature fine, frame header gone
    Bstr p = Bstr::FromUtf8(Write("cut.swf", movie));
    EXPECT_EQ(M()->ReadHeaderInfo(p.Get()), S_FALSE);
    EXPECT_EQ(ErrorsAfter(1), std::vector<uint32_t>{error_code::NoHeader});
}

TEST_F(FlashMainTest, IsFlashFileTellsMoviesFromOtherFiles) {
    struct Case {
        const char* name;
        Bytes bytes;
        bool movie;
    };
    const Case cases[] = {
        {"a.swf", RichMovie(), true},
        {"b.exe", BuildProjector(Bytes(32, 0), RichMovie()), true},
        {"c.txt", Bytes{'n', 'o', 'p', 'e'}, false},
    };
    for (const Case& c : cases) {
        Bstr p = Bstr::FromUtf8(Write(c.name, c.bytes));
        // The starting value is the opposite of the expected answer, so the check proves the call
        // wrote it. A non-movie answers S_FALSE as well as false.
        VARIANT_BOOL is = c.movie ? VARIANT_FALSE : VARIANT_TRUE;
        EXPECT_EQ(M()->get_IsFlashFile(p.Get(), &is), c.movie ? S_OK : S_FALSE) << c.name;
        EXPECT_EQ(is != VARIANT_FALSE, c.movie) << c.name;
    }
}

TEST_F(FlashMainTest, SaveFileOfAnUpperCaseExeWritesAProjector) {
    const Bytes movie = RichMovie();
    const std::string path = Write("GAME.EXE", BuildProjector(Bytes(16, 0xCC), movie));
    ASSERT_TRUE(client_.OpenAndParse(path, /*projector=*/true));
    ASSERT_EQ(M()->put_FrameRate(24), S_OK);
    ASSERT_EQ(M()->SaveFile(), S_OK);
    // CloseFile returns only after the save worker ends, so the file is complete when it is read
    // back.
    ASSERT_EQ(M()->CloseFile(), S_OK); // waits for the save worker
    client_.PumpBriefly();
    EXPECT_TRUE(client_.Errors().empty());
    const Bytes saved = ReadFileBytes(path);
    // The saved projector holds a stub, the movie and an 8-byte trailer, so it must exceed the
    // movie by more than 8 bytes.
    ASSERT_GT(saved.size(), movie.size() + 8);
    const uint8_t marker[4] = {0x56, 0x34, 0x12, 0xFA};
    // The trailer's first four bytes are this marker; its last four hold a length.
    EXPECT_TRUE(std::equal(marker, marker + 4, saved.end() - 8));
    // The stub came from the template, not from the old file.
    EXPECT_NE(saved[0], 0xCC);
    // Reopened, the change is there and the movie is not modified.
    ASSERT_TRUE(client_.OpenAndParse(path, true));
    float rate = 0;
    VARIANT_BOOL modified = VARIANT_TRUE;
    M()->get_FrameRate(&rate);
    M()->get_IsModified(&modified);
    EXPECT_FLOAT_EQ(rate, 24);
    EXPECT_EQ(modified, VARIANT_FALSE);
}

// The source is zlib compressed, yet both saves write an uncompressed movie with 'F' first. Level
// 0 and level 9 give identical bytes.
TEST_F(FlashMainTest, SaveAsSwfWritesAnUncompressedMovieAndLevelsDoNotMatter) {
    const std::string path =
        Write("z.swf", BuildMovie(MovieLayout{},
                                  {Rec(tag::SetBackgroundColor, {1, 2, 3}), Rec(tag::FrameLabel, {'o', 'n', 'e', 0}),
                                   Rec(tag::ShowFrame), Rec(tag::End)},
                                  Compression::Zlib));
    ASSERT_TRUE(client_.OpenAndParse(path))
        << testing::PrintToString(client_.Errors()) << testing::PrintToString(client_.Progress());
    Bstr a = Bstr::FromUtf8((dir_ / "a.swf").string()), b = Bstr::FromUtf8((dir_ / "b.swf").string());
    EXPECT_EQ(M()->SaveFileAsSWF(a.Get(), 0), S_OK);
    EXPECT_EQ(M()->SaveFileAsSWF(b.Get(), 9), S_OK);
    M()->CloseFile();
    const Bytes sa = ReadFileBytes(dir_ / "a.swf"), sb = ReadFileBytes(dir_ / "b.swf");
    ASSERT_GE(sa.size(), 8u);
    EXPECT_EQ(sa, sb);
    EXPECT_EQ(sa[0], 'F');
    // Bytes 4 to 7 are the little-endian total length and must equal the file size. The last byte
    // is widened to uint32_t before the 24-bit shift so it does not shift into an int's sign bit.
    EXPECT_EQ(sa[4] | sa[5] << 8 | sa[6] << 16 | uint32_t(sa[7]) << 24, sa.size());
}

TEST_F(FlashMainTest, SaveIntoAMissingFolderRaisesError30) {
    ASSERT_TRUE(client_.OpenAndParse(Write("rich.swf", RichMovie())));
    Bstr p = Bstr::FromUtf8((dir_ / "no" / "such" / "x.swf").string());
    // The call only hands the write to a worker and so returns S_OK. The failure comes as
    // SaveFailed once CloseFile has waited for that worker.
    EXPECT_EQ(M()->SaveFileAsSWF(p.Get(), 0), S_OK); // the worker reports
    M()->CloseFile();
    EXPECT_EQ(ErrorsAfter(1), std::vector<uint32_t>{error_code::SaveFailed});
}

TEST_F(FlashMainTest, ConversionsRoundTripAndReportFailures) {
    // 1000 pattern bytes that form no movie: the conversions copy bytes without parsing them.
    Bytes swf(1000, 0);
    for (size_t i = 0; i < swf.size(); ++i) swf[i] = static_cast<uint8_t>(i * 7);
    const std::string in = Write("in.swf", swf);
    Bstr from = Bstr::FromUtf8(in), exe = Bstr::FromUtf8((dir_ / "out.exe").string()),
         back = Bstr::FromUtf8((dir_ / "back.swf").string());
    ASSERT_EQ(M()->SWF2EXE(from.Get(), exe.Get()), S_OK);
    const Bytes projector = ReadFileBytes(dir_ / "out.exe");
    ASSERT_GE(projector.size(), 1008u);
    // The trailer is the marker, then 0xE8 0x03 0 0, which is 1000 little-endian, the size of the
    // embedded data. 1000 + 8 gives the 1008 minimum above.
    EXPECT_EQ(Bytes(projector.end() - 8, projector.end()), (Bytes{0x56, 0x34, 0x12, 0xFA, 0xE8, 0x03, 0, 0}));
    ASSERT_EQ(M()->EXE2SWF(exe.Get(), back.Get()), S_OK);
    EXPECT_EQ(ReadFileBytes(dir_ / "back.swf"), swf);

    Bstr missing = Bstr::FromUtf8((dir_ / "none.exe").string());
    // A missing source makes EXE2SWF fail at once with S_FALSE, and it raises SaveFailed.
    EXPECT_EQ(M()->EXE2SWF(missing.Get(), back.Get()), S_FALSE);
    EXPECT_EQ(ErrorsAfter(1), std::vector<uint32_t>{error_code::SaveFailed});
}

TEST_F(FlashMainTest, ConfigEnumeratesAndStartsOver) {
    ComPtr<IConfig> config;
    ASSERT_EQ(M()->get_Config(config.Put()), S_OK);
    ComPtr<IConfig> again;
    M()->get_Config(again.Put());
    // get_Config hands back the same object each time.
    EXPECT_EQ(config.Get(), again.Get());

    // By name through IDispatch, as a scripting client enumerates.
    Bstr name = Bstr::FromUtf8("ImageExportType");
    const OLECHAR* names[] = {name.Get()};
    DISPID id = 0;
    ASSERT_EQ(config->GetIDsOfNames(names, 1, &id), S_OK);
    struct Step {
        HRESULT hr;
        int32_t code;
    };
    // Each property get returns the next code: 1, then 2, then S_FALSE with 0 at the end. The next
    // get starts over at 1.
    for (const Step& s : {Step{S_OK, 1}, Step{S_OK, 2}, Step{S_FALSE, 0}, Step{S_OK, 1}}) {
        Variant v;
        EXPECT_EQ(DispatchCall(config.Get(), id, DISPATCH_PROPERTYGET, std::span<const VARIANT>{}, &v), s.hr);
        EXPECT_EQ(v.vt, VT_I4);
        EXPECT_EQ(v.lVal, s.code);
    }

    // Current codes at creation, kind by kind; a put stores anything.
    const int32_t initial[IConfig::KindCount] = {2, 1, 1, 4, 5, 1, 6, 1, 1, 7, 1};
    for (int k = 0; k < IConfig::KindCount; ++k) {
        int32_t code = 0;
        EXPECT_EQ(config->get_CurExportType(IConfig::Kind(k), &code), S_OK);
        EXPECT_EQ(code, initial[k]) << k;
    }
    Bstr cur = Bstr::FromUtf8("ScriptCurExportType");
    names[0] = cur.Get();
    ASSERT_EQ(config->GetIDsOfNames(names, 1, &id), S_OK);
    // The put stores 99 with S_OK although 99 is no code the enumerators yield.
    EXPECT_EQ(DispatchCall(config.Get(), id, DISPATCH_PROPERTYPUT, {Variant::I4(99)}), S_OK);
    int32_t code = 0;
    config->get_CurExportType(IConfig::Script, &code);
    EXPECT_EQ(code, 99);
    // The enumerators of the one-code kinds.
    for (int k : {IConfig::Morph, IConfig::Script}) {
        int32_t c = 0;
        EXPECT_EQ(config->NextExportType(IConfig::Kind(k), &c), S_OK);
        EXPECT_EQ(config->NextExportType(IConfig::Kind(k), &c), S_FALSE);
        EXPECT_EQ(c, 0);
    }
}

TEST_F(FlashMainTest, AddExportAcceptsAnything) {
    // AddExport raises no error for any id or kind, and needs no movie.
    EXPECT_EQ(M()->AddExport(7, 1), S_OK);
    EXPECT_EQ(M()->AddExport(0xFFFFFFFF, 200), S_OK);
    client_.PumpBriefly();
    EXPECT_TRUE(client_.Errors().empty());
}

TEST_F(FlashMainTest, UnknownNamesAndMembersAreRefused) {
    Bstr bogus = Bstr::FromUtf8("NoSuchMember");
    const OLECHAR* names[] = {bogus.Get()};
    DISPID id = 0;
    // An unknown name is refused, and its id is still written as DISPID_UNKNOWN.
    EXPECT_EQ(M()->GetIDsOfNames(names, 1, &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, DISPID_UNKNOWN);
    // An id that names no member is refused with DISP_E_MEMBERNOTFOUND. A known id with too few
    // arguments is refused with DISP_E_PARAMNOTOPTIONAL.
    EXPECT_EQ(DispatchCall(M(), 9999, DISPATCH_METHOD, std::span<const VARIANT>{}), DISP_E_MEMBERNOTFOUND);
    // Export members answer by their ids (without a movie: S_FALSE).
    EXPECT_EQ(DispatchCall(M(), main_id::ExportBatch, DISPATCH_METHOD, {Variant::Utf8("/tmp")}), S_FALSE);
    // Too few arguments.
    EXPECT_EQ(DispatchCall(M(), main_id::OpenFileFromSWF, DISPATCH_METHOD, std::span<const VARIANT>{}),
              DISP_E_PARAMNOTOPTIONAL);
}

} // namespace
} // namespace tarnel::test
