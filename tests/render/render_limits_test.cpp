// Hostile and out-of-range requests: they end with a picture and a warning
// or with a clear error, never a hang or an unbounded canvas.
#include <gtest/gtest.h>

#include "core/shape_test_util.h"
#include "platform/image_codec.h"
#include "render/render_fixtures.h"
#include "support/test_support.h"

namespace tarnel::test {
namespace {

// A red square of 2000 twips, 100 pixels, fills the whole default canvas, so any drawn pixel
// inside it is red.
DefineShapeRecord RedSquare(uint16_t id) {
    ShapeSketch s(tag::DefineShape3, id, {0, 2000, 0, 2000});
    const uint32_t f = s.AddFill(SolidFill(255, 0, 0));
    s.Styles(f, 0, 0).Rectangle(0, 0, 2000, 2000);
    return s.Build();
}

// Sprite 10 shows a square and places itself `copies` times.
std::unique_ptr<MovieDocument> SelfContainingSprite(int copies) {
    // Inside the sprite, depth 1 holds the square and depths 2 onward each place sprite 10 again.
    // Without a limit, expanding the sprite would never end.
    std::vector<RawRecord> children = {PlaceRecord(Place(1, 1))};
    for (int i = 0; i < copies; ++i) children.push_back(PlaceRecord(Place(10, uint16_t(2 + i))));
    children.push_back(ShowFrame());
    children.push_back({tag::End, {}});
    // The main timeline places the sprite once at depth 1. LoadMovie appends End only to this
    // outer list, which is why the sprite's children carry their own End.
    return LoadMovie({ShapeRecordOf(RedSquare(1)),
                      {tag::DefineSprite, EncodeSpriteBody(10, 1, children)},
                      PlaceRecord(Place(10, 1)),
                      ShowFrame()});
}

TEST(RenderLimits, SpriteContainingItselfStopsAtTheNestingLimit) {
    auto doc = SelfContainingSprite(1);
    ASSERT_TRUE(doc);
    // With one self copy per level, the nesting grows as a chain. The render still succeeds with a
    // depth warning, and the centre shows the square in red.
    const render::RenderResult r = render::RenderFrame(*doc->parser, 0, 1, {});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_NE(r.warning.find("nested deeper"), std::string::npos) << r.warning;
    EXPECT_TRUE(PixelNear(r.picture, 50, 50, {255, 0, 0, 255}, 0));
}

TEST(RenderLimits, SpriteBranchingIntoItselfIsCutByTheObjectBudget) {
    // Two copies per level would be 2^64 objects.
    auto doc = SelfContainingSprite(2);
    ASSERT_TRUE(doc);
    render::RenderOptions o;
    // A budget of 20,000 objects stops the doubling expansion. The render reports that it was cut
    // short rather than failing.
    o.maxObjects = 20'000;
    const render::RenderResult r = render::RenderFrame(*doc->parser, 0, 1, o);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_NE(r.warning.find("cut short"), std::string::npos) << r.warning;
}

TEST(RenderLimits, HugeShapeIsCutByTheEdgeBudget) {
    ShapeSketch s(tag::DefineShape3, 1, {0, 2000, 0, 2000});
    const uint32_t f = s.AddFill(SolidFill(0, 0, 255));
    s.Styles(f, 0, 0).Move(0, 0);
    // 50,000 one-twip lines going back and forth keep the shape inside its bounds but give it
    // 50,000 edges. Placing it twice totals about 100,000 edges, above the 60,000 budget.
    for (int i = 0; i < 50'000; ++i) s.Line(i % 2 ? 1 : -1, 0);
    auto doc = LoadMovie({ShapeRecordOf(s.Build()), PlaceRecord(Place(1, 1)), PlaceRecord(Place(1, 2)), ShowFrame()});
    ASSERT_TRUE(doc);
    render::RenderOptions o;
    o.maxEdges = 60'000;
    const render::RenderResult r = render::RenderFrame(*doc->parser, 0, 1, o);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_NE(r.warning.find("cut short"), std::string::npos);
}

TEST(RenderLimits, OversizedCanvasesAreRefusedWithTheirSize) {
    // A 60000 x 60000 pixel canvas is refused without a picture being allocated. The error names
    // the size.
    auto doc = LoadMovie({ShapeRecordOf(RedSquare(1)), PlaceRecord(Place(1, 1)), ShowFrame()}, 60000, 60000);
    ASSERT_TRUE(doc);
    render::RenderResult r = render::RenderFrame(*doc->parser, 0, 1, {});
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("60000 x 60000"), std::string::npos) << r.error;
    EXPECT_TRUE(r.picture.pixels.empty());

    auto small = LoadMovie({ShapeRecordOf(RedSquare(1)), PlaceRecord(Place(1, 1)), ShowFrame()});
    render::RenderOptions o;
    // A scale of 100 turns the 100 x 100 movie into 10000 x 10000, which is refused too, as is a
    // scale of 0.
    o.scale = 100;
    r = render::RenderFrame(*small->parser, 0, 1, o);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("10000 x 10000"), std::string::npos) << r.error;
    o.scale = 0;
    EXPECT_FALSE(render::RenderFrame(*small->parser, 0, 1, o).ok);
}

TEST(RenderLimits, FramesAndTimelinesOutsideTheMovieAreErrors) {
    auto doc = LoadMovie({ShapeRecordOf(RedSquare(1)), PlaceRecord(Place(1, 1)), ShowFrame(), ShowFrame()});
    ASSERT_TRUE(doc);
    EXPECT_EQ(render::TimelineFrameCount(*doc->parser, 0), 2u);
    // Frames are numbered from 1, so frame 2 is the last of two, while both 0 and 3 are out of
    // range.
    EXPECT_TRUE(render::RenderFrame(*doc->parser, 0, 2, {}).ok);
    for (uint32_t frame : {0u, 3u}) {
        const render::RenderResult r = render::RenderFrame(*doc->parser, 0, frame, {});
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find("outside 1..2"), std::string::npos) << r.error;
    }
    EXPECT_FALSE(render::RenderFrame(*doc->parser, 1, 1, {}).ok); // a shape has no timeline
    // No character 77 is defined in this movie.
    EXPECT_FALSE(render::RenderItem(*doc->parser, 77, {}).ok);
}

TEST(RenderLimits, ItemsDrawOnTheirBoundsAndThumbnailsFit) {
    // The bounds span 1000..3000 by 2000..3000 twips, which is 100 x 50 pixels. RenderItem sizes
    // the picture to these bounds rather than to the movie, so pixel 50,25 is the centre.
    ShapeSketch s(tag::DefineShape3, 1, {1000, 3000, 2000, 3000});
    const uint32_t f = s.AddFill(SolidFill(0, 255, 0));
    s.Styles(f, 0, 0).Rectangle(1000, 2000, 2000, 1000);
    auto doc = LoadMovie({ShapeRecordOf(s.Build()), ShowFrame()});
    ASSERT_TRUE(doc);
    render::RenderResult r = render::RenderItem(*doc->parser, 1, {});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.picture.width, 100);
    EXPECT_EQ(r.picture.height, 50);
    EXPECT_TRUE(PixelNear(r.picture, 50, 25, {0, 255, 0, 255}, 0));
    // A thumbnail of 40 keeps the 2:1 ratio, giving 40 x 20.
    r = render::RenderThumbnail(*doc->parser, 1, 40);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.picture.width, 40);
    EXPECT_EQ(r.picture.height, 20);
}

TEST(RenderLimits, PngIsWrittenOnlyIntoAnExistingFolder) {
    auto doc = LoadMovie({ShapeRecordOf(RedSquare(1)), PlaceRecord(Place(1, 1)), ShowFrame()});
    const render::RenderResult r = render::RenderFrame(*doc->parser, 0, 1, {});
    ASSERT_TRUE(r.ok);
    TempDir dir;
    std::string why;
    EXPECT_TRUE(render::WritePng(r.picture, (dir / "f.png").string(), why)) << why;
    RgbaImage back;
    // Decoding the written file and checking its width and the red channel at the centre shows
    // that the PNG round-trips.
    ASSERT_TRUE(DecodeImageFile((dir / "f.png").string(), ImageType::Png, back));
    EXPECT_EQ(back.width, 100);
    EXPECT_EQ(back.PixelAt(50, 50)[0], 255);
    // A path inside a folder that does not exist fails with a reason in why, instead of the folder
    // being created.
    EXPECT_FALSE(render::WritePng(r.picture, (dir / "missing" / "f.png").string(), why));
    EXPECT_NE(why.find("folder does not exist"), std::string::npos);
}

} // namespace
} // namespace tarnel::test
