// IFlashRenderExt through the COM layer: reached by QueryInterface, refused
// without a movie, and drawing frames and items to PNG files and to memory.
#include <filesystem>

#include "com/com_client.h"

#include "engine/com/render_interfaces.h"
#include "engine/core/shape_records.h"
#include "core/shape_test_util.h"
#include "platform/image_codec.h"

namespace tarnel::test {
namespace {

using namespace com;

// A 100 x 100 movie: a red square over the left half, two frames.
Bytes RedHalfMovie() {
    // The frame is 2000 by 2000 units and renders 100 by 100 pixels at scale 1.0, which is 20
    // units per pixel. So the 1000 by 2000 shape covers the left 50 by 100 pixels.
    ShapeSketch s(tag::DefineShape3, 1, {0, 1000, 0, 2000});
    const uint32_t f = s.AddFill(SolidFill(255, 0, 0));
    s.Styles(f, 0, 0).Rectangle(0, 0, 1000, 2000);
    BitWriter w;
    WriteDefineShapeBody(w, s.Build());
    PlaceObject2Rec p;
    // Only HasCharacter is set and no matrix is given, so the shape is placed at the origin.
    p.flags = place::HasCharacter;
    p.id = 1;
    p.depth = 1;
    MovieLayout layout;
    layout.frameSize = {0, 2000, 0, 2000};
    return BuildMovie(layout, {Rec(tag::DefineShape3, w.Take()), Rec(tag::PlaceObject2, Body(tag::PlaceObject2, p)),
                               Rec(tag::ShowFrame), Rec(tag::ShowFrame), Rec(tag::End)});
}

// This reads the message left by the last render call that failed.
std::string ErrorText(IFlashRenderExt* r) {
    Bstr why;
    r->get_RenderError(why.Put());
    return why.ToUtf8();
}

TEST(RenderExtension, DrawsFramesAndItemsOfTheOpenMovie) {
    EngineClient client;
    ASSERT_TRUE(client.main);
    ComPtr<IFlashRenderExt> render;
    ASSERT_EQ(client.main.As(&render), S_OK);
    TempDir dir;
    const Bstr png = Bstr::FromUtf8((dir / "f.png").string());

    // Nothing is open yet.
    EXPECT_EQ(render->RenderFramePNG(0, 1, 1.0, png.Get()), S_FALSE);
    EXPECT_EQ(ErrorText(render.Get()), "no movie is open");
    // The test waits until the NoMovie event has arrived, so it cannot be mixed with the events of
    // the open that follows.
    client.PumpUntil([&] { return client.Count(event_id::OnErrorEvents, error_code::NoMovie) > 0; });

    WriteFileBytes(dir / "m.swf", RedHalfMovie());
    ASSERT_TRUE(client.OpenAndParse((dir / "m.swf").string()));
    int32_t frames = 0;
    EXPECT_EQ(render->get_TimelineFrameCount(0, &frames), S_OK);
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(render->get_TimelineFrameCount(1, &frames), S_FALSE); // a shape has no timeline

    // Memory: a first call without a buffer tells the size.
    EXPECT_EQ(render->RenderFrameRGBA(0, 2, 1.0, 0, 0), S_FALSE);
    // The sizing call leaves the frame's pixel size in LastWidth and LastHeight.
    int32_t w = 0, h = 0;
    render->get_LastWidth(&w);
    render->get_LastHeight(&h);
    ASSERT_EQ(w, 100);
    ASSERT_EQ(h, 100);
    // At 4 bytes per RGBA pixel, 100 by 100 pixels need 40000 bytes.
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
    // The buffer's address and size go in as 64-bit integers, which the automation signature can
    // carry.
    EXPECT_EQ(
        render->RenderFrameRGBA(0, 2, 1.0, int64_t(reinterpret_cast<uintptr_t>(pixels.data())), int64_t(pixels.size())),
        S_OK);
    // The pixel at x 20, y 50 is inside the left half, so it is opaque red. The one at x 80 is
    // outside the shape, and the check finds opaque white there.
    const uint8_t* left = &pixels[(50 * 100 + 20) * 4];
    const uint8_t* right = &pixels[(50 * 100 + 80) * 4];
    EXPECT_EQ(std::vector<uint8_t>(left, left + 4), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(std::vector<uint8_t>(right, right + 4), (std::vector<uint8_t>{255, 255, 255, 255}));

    // Files: a frame at twice the size, an item, a thumbnail.
    EXPECT_EQ(render->RenderFramePNG(0, 1, 2.0, png.Get()), S_OK) << ErrorText(render.Get());
    RgbaImage img;
    ASSERT_TRUE(DecodeImageFile((dir / "f.png").string(), ImageType::Png, img));
    EXPECT_EQ(img.width, 200);
    const Bstr item = Bstr::FromUtf8((dir / "shape1.png").string());
    // Item 1 alone is drawn at its own bounds: 1000 / 20 = 50 pixels wide and 2000 / 20 = 100
    // high.
    EXPECT_EQ(render->RenderItemPNG(1, 1.0, item.Get()), S_OK) << ErrorText(render.Get());
    ASSERT_TRUE(DecodeImageFile((dir / "shape1.png").string(), ImageType::Png, img));
    EXPECT_EQ(img.width, 50);
    EXPECT_EQ(img.height, 100);
    // With a thumbnail size of 20, the 100-pixel height, the shape's longer side, comes down to
    // 20.
    EXPECT_EQ(render->RenderThumbnailPNG(1, 20, item.Get()), S_OK);
    ASSERT_TRUE(DecodeImageFile((dir / "shape1.png").string(), ImageType::Png, img));
    EXPECT_EQ(img.height, 20);

    // Errors say why.
    EXPECT_EQ(render->RenderFramePNG(0, 3, 1.0, png.Get()), S_FALSE);
    EXPECT_NE(ErrorText(render.Get()).find("outside 1..2"), std::string::npos);
    // A limit of 100 pixels is below the 10000 pixels a 100 by 100 frame needs, so the render is
    // refused.
    EXPECT_EQ(render->put_MaxCanvasPixels(100), S_OK);
    EXPECT_EQ(render->RenderFramePNG(0, 1, 1.0, png.Get()), S_FALSE);
    EXPECT_NE(ErrorText(render.Get()).find("above the limit"), std::string::npos);
    const Bstr nowhere = Bstr::FromUtf8((dir / "no" / "f.png").string());
    // The limit goes back up to 1048576 pixels, so that only the missing folder makes the next
    // render fail.
    EXPECT_EQ(render->put_MaxCanvasPixels(1 << 20), S_OK);
    EXPECT_EQ(render->RenderFramePNG(0, 1, 1.0, nowhere.Get()), S_FALSE);
    // A shape is neither a font nor a morph; an id names nothing.
    EXPECT_EQ(render->RenderGlyphGridPNG(1, 48, 16, png.Get()), S_FALSE);
    EXPECT_EQ(ErrorText(render.Get()), "no font 1");
    const Bstr svg = Bstr::FromUtf8((dir / "m.svg").string());
    EXPECT_EQ(render->WriteMorphSVG(1, 0, svg.Get()), S_FALSE);
    EXPECT_EQ(ErrorText(render.Get()), "not a morph shape");
    EXPECT_EQ(render->WriteMorphSVG(9, 0, svg.Get()), S_FALSE);
    EXPECT_EQ(ErrorText(render.Get()), "no character 9");
    EXPECT_FALSE(std::filesystem::exists(dir / "m.svg"));
}

// IFlashRenderExt can be reached by QueryInterface from IFlashMainExt too. Its method names map to
// the render_id DISPIDs.
TEST(RenderExtension, ReachedFromTheOtherExtensionAndByName) {
    EngineClient client;
    ASSERT_TRUE(client.main);
    ComPtr<IFlashMainExt> ext;
    ASSERT_EQ(client.main.As(&ext), S_OK);
    ComPtr<IFlashRenderExt> render;
    ASSERT_EQ(ext.As(&render), S_OK);
    const Bstr name = Bstr::FromUtf8("RenderFramePNG");
    const OLECHAR* names[] = {name.Get()};
    DISPID id = 0;
    EXPECT_EQ(render->GetIDsOfNames(names, 1, &id), S_OK);
    EXPECT_EQ(id, render_id::RenderFramePNG);
}

} // namespace
} // namespace tarnel::test
