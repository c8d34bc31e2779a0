// Shapes built in code, written as SVG, rendered by rsvg-convert: points
// inside and outside each region have the colour the movie draws there.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "engine/export/svg_writer.h"
#include "core/shape_test_util.h"
#include "export/svg_test_tools.h"
#include "support/test_support.h"

namespace tarnel {
namespace {

using test::ShapeSketch;

// Expected colour with channels as plain ints in 0..255, compared per channel within a tolerance.
struct Rgba8 {
    int r, g, b, a;
};

// Canvas of every case: 0..4000 twips square, 200 x 200 pixels.
const Rect kCanvas{0, 4000, 0, 4000};

// Each test writes a shape as SVG into its own temporary directory and rasterises it with
// rsvg-convert. SetUp fails every test up front when the tool is not found.
class SvgRender : public ::testing::Test {
protected:
    void SetUp() override {
        if (test::RsvgConvert().empty()) GTEST_FAIL() << "rsvg-convert is needed (librsvg2-bin)";
    }

    // Writes the SVG, converts it to PNG and reads it back. The file names are fixed, so each call
    // overwrites the previous render. The 200 x 200 size follows from kCanvas: 4000 twips over 200
    // pixels is 20 twips per pixel. Failures are recorded, but the image is still returned.
    test::RgbaImage Render(const DefineShapeRecord& shape, const SvgBitmapSource& bitmaps = {}) {
        const auto svgPath = dir_ / "shape.svg";
        const auto pngPath = dir_ / "shape.png";
        EXPECT_EQ(WriteShapeSvgFile(shape, svgPath.string(), bitmaps), SvgStatus::Ok);
        test::RunResult run = test::RunProgram({test::RsvgConvert(), "-o", pngPath.string(), svgPath.string()});
        EXPECT_EQ(run.status, 0) << run.err;
        test::RgbaImage image;
        EXPECT_TRUE(test::ReadPng(pngPath, image));
        EXPECT_EQ(image.width, 200);
        EXPECT_EQ(image.height, 200);
        return image;
    }

    // The pixel at (x, y) has the colour, within a small tolerance.
    static void ExpectPixel(const test::RgbaImage& img, int x, int y, Rgba8 want, int tolerance = 10) {
        // ASSERT returns from this helper only, and the test goes on running.
        ASSERT_TRUE(x >= 0 && y >= 0 && x < img.width && y < img.height);
        const uint8_t* p = img.At(x, y);
        // Where nothing should be drawn, only alpha is checked and the colour channels are
        // ignored.
        if (want.a == 0) {
            EXPECT_LE(p[3], tolerance) << "at " << x << "," << y << " expected nothing drawn";
            return;
        }
        const int got[4] = {p[0], p[1], p[2], p[3]};
        const int exp[4] = {want.r, want.g, want.b, want.a};
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(got[i], exp[i], tolerance) << "channel " << i << " at " << x << "," << y << ": got " << got[0]
                                                   << "," << got[1] << "," << got[2] << "," << got[3];
    }

    test::TempDir dir_;
};

// Only its zero alpha matters to ExpectPixel.
const Rgba8 kNothing{0, 0, 0, 0};

TEST_F(SvgRender, SolidFillsAndTheirOpacity) {
    ShapeSketch s(tag::DefineShape3, 1, kCanvas);
    // At 20 twips per pixel, the red square spans pixels 20..80 and the half-transparent blue one
    // 120..180. So (50, 50) and (150, 150) fall inside them, and the other points fall between or
    // outside.
    s.Styles(s.AddFill(test::SolidFill(255, 0, 0)), 0, 0).Rectangle(400, 400, 1200, 1200);
    s.Styles(s.AddFill(test::SolidFill(0, 0, 255, 128)), 0, 0).Rectangle(2400, 2400, 1200, 1200);
    test::RgbaImage img = Render(s.Build());
    ExpectPixel(img, 50, 50, {255, 0, 0, 255});
    ExpectPixel(img, 150, 150, {0, 0, 255, 128});
    ExpectPixel(img, 150, 50, kNothing);
    ExpectPixel(img, 10, 10, kNothing);
    ExpectPixel(img, 100, 100, kNothing);
}

TEST_F(SvgRender, EdgesBetweenTwoFillsLeaveNoGap) {
    // Two squares sharing one edge that carries both fills.
    ShapeSketch s(tag::DefineShape, 1, kCanvas);
    uint32_t red = s.AddFill(test::SolidFill(255, 0, 0));
    uint32_t blue = s.AddFill(test::SolidFill(0, 0, 255));
    // The left square spans x 0..2000 twips and the right one 2000..4000. The shared edge at 100
    // px carries both blue and red, so pixels 98 and 101 must each be fully opaque in their own
    // colour; any gap along the edge would lower them.
    s.Move(0, 0).Styles(0, red, 0).Line(2000, 0);
    s.Styles(blue, red, 0).Line(0, 2000);
    s.Styles(0, red, 0).Line(-2000, 0).Line(0, -2000);
    s.Move(2000, 0).Styles(0, blue, 0).Line(2000, 0).Line(0, 2000).Line(-2000, 0);
    test::RgbaImage img = Render(s.Build());
    ExpectPixel(img, 50, 50, {255, 0, 0, 255});
    ExpectPixel(img, 150, 50, {0, 0, 255, 255});
    ExpectPixel(img, 98, 50, {255, 0, 0, 255});
    ExpectPixel(img, 101, 50, {0, 0, 255, 255});
    ExpectPixel(img, 50, 150, kNothing);
    ExpectPixel(img, 150, 150, kNothing);
}

TEST_F(SvgRender, QuadraticCurvesBound) {
    ShapeSketch s(tag::DefineShape, 1, kCanvas);
    // The control point is (2000, 400) and the end (3600, 3600). At the curve's middle, y is
    // 0.25·3600 + 0.5·400 + 0.25·3600 = 2000 twips, the 100 px apex. The closing line runs back
    // along y 3600, the chord at 180 px.
    s.Styles(s.AddFill(test::SolidFill(0, 160, 0)), 0, 0).Move(400, 3600).Curve(1600, -3200, 1600, 3200).Line(-3200, 0);
    test::RgbaImage img = Render(s.Build());
    ExpectPixel(img, 100, 110, {0, 160, 0, 255}); // below the apex (100 px)
    ExpectPixel(img, 100, 90, kNothing);          // above it
    ExpectPixel(img, 100, 40, kNothing);          // inside the control triangle only
    ExpectPixel(img, 40, 160, {0, 160, 0, 255});  // the curve is at 145 px there
    ExpectPixel(img, 40, 130, kNothing);
    ExpectPixel(img, 100, 190, kNothing); // below the chord
}

// The colour a SWF gradient fill gives the point (x, y) in twips.
Rgba8 GradientColorAt(const FillStyle& f, double x, double y) {
    const Matrix& m = f.matrix;
    const double a = Fixed16ToDouble(m.scaleX), b = Fixed16ToDouble(m.rotateSkew0);
    const double c = Fixed16ToDouble(m.rotateSkew1), d = Fixed16ToDouble(m.scaleY);
    // Inverts the fill matrix to map the point into gradient space, where the gradient square
    // spans -R..R with R = 16384.
    const double det = a * d - b * c;
    const double px = x - m.translateX, py = y - m.translateY;
    const double gx = (d * px - c * py) / det, gy = (-b * px + a * py) / det;
    const double R = 16384;
    double t = 0;
    if (f.type == fill::LinearGradient) {
        // Linear: t runs from 0 at gx = -R to 1 at gx = R, whatever gy is.
        t = (gx + R) / (2 * R);
    } else if (f.type == fill::RadialGradient) {
        t = std::hypot(gx, gy) / R;
    } else {
        // Focal: 0 at the focal point, 1 where the ray from it meets the circle.
        const double fx = Fixed8ToDouble(f.gradient.focalPoint) * R;
        const double dx = gx - fx, dy = gy;
        const double qa = dx * dx + dy * dy, qb = 2 * fx * dx, qc = fx * fx - R * R;
        // s solves |F + s(P - F)| = R for the ray from the focal point F through the point P, so t
        // = 1/s. At the focal point itself qa is 0, and a huge s gives t near 0.
        const double s = qa == 0 ? 1e9 : (-qb + std::sqrt(qb * qb - 4 * qa * qc)) / (2 * qa);
        t = 1 / s;
    }
    // Stops are interpolated linearly on the 0..255 ratio scale, with the end colours held beyond
    // the first and last stops; alpha is always 255. Example with the stops used below: ratio 64
    // lies halfway between red at 0 and green at 128, giving (128, 128, 0).
    const double ratio = std::clamp(t, 0.0, 1.0) * 255;
    const auto& stops = f.gradient.records;
    if (ratio <= stops.front().ratio) return {stops.front().color.r, stops.front().color.g, stops.front().color.b, 255};
    for (size_t i = 1; i < stops.size(); ++i) {
        if (ratio <= stops[i].ratio) {
            const double u = (ratio - stops[i - 1].ratio) / (stops[i].ratio - stops[i - 1].ratio);
            auto mix = [u](int p, int q) { return static_cast<int>(std::lround(p + (q - p) * u)); };
            const Rgba &p = stops[i - 1].color, &q = stops[i].color;
            return {mix(p.r, q.r), mix(p.g, q.g), mix(p.b, q.b), 255};
        }
    }
    return {stops.back().color.r, stops.back().color.g, stops.back().color.b, 255};
}

Matrix RotatedScaled(double sx, double sy, double degrees, int32_t tx, int32_t ty) {
    // The columns (a, b) and (c, d) are the images of the unit axes: scaled by sx and sy, turned
    // by degrees, then moved to (tx, ty). Example: sx 0.12 stretches the 32768-twip gradient
    // square to about 3932 twips.
    const double r = degrees * M_PI / 180;
    return test::MakeMatrix(sx * std::cos(r), sx * std::sin(r), -sy * std::sin(r), sy * std::cos(r), tx, ty);
}

TEST_F(SvgRender, GradientsFollowTheirMatrix) {
    const std::vector<GradientRecord> stops = {{0, {255, 0, 0, 255}}, {128, {0, 255, 0, 255}}, {255, {0, 0, 255, 255}}};
    const FillStyle cases[] = {
        test::GradientFill(fill::LinearGradient, RotatedScaled(0.12, 0.05, 30, 2000, 2000), stops),
        test::GradientFill(fill::LinearGradient, RotatedScaled(0.06, 0.2, -120, 1500, 2500), stops),
        test::GradientFill(fill::RadialGradient, RotatedScaled(0.12, 0.06, 45, 1800, 2200), stops),
        test::GradientFill(fill::FocalRadialGradient, RotatedScaled(0.1, 0.08, 20, 2000, 2000), stops, 153),
    };
    for (const FillStyle& g : cases) {
        SCOPED_TRACE("fill type " + std::to_string(g.type));
        ShapeSketch s(tag::DefineShape3, 1, kCanvas);
        s.Styles(s.AddFill(g), 0, 0).Rectangle(0, 0, 4000, 2000);
        test::RgbaImage img = Render(s.Build());
        // The fill covers rows 0..100 px. Sampling is at pixel centres, (x + 0.5) · 20 in twips,
        // with a slightly wider tolerance than the default.
        for (int y = 5; y < 100; y += 15) {
            for (int x = 5; x < 200; x += 15) {
                Rgba8 want = GradientColorAt(g, (x + 0.5) * 20, (y + 0.5) * 20);
                ExpectPixel(img, x, y, want, 12);
            }
        }
        ExpectPixel(img, 100, 150, kNothing);
    }
}

TEST_F(SvgRender, BitmapFillsLandWhereTheMovieDrawsThem) {
    // A 4 x 4 bitmap of distinct colours.
    test::RgbaImage bitmap{4, 4, {}};
    // Rows are stored row-major with j as the row, so pixel (i, j) sits at index j·4 + i. The blue
    // channel alone already tells all 16 pixels apart.
    auto colorOf = [](int i, int j) { return Rgba8{40 + 60 * i, 40 + 60 * j, (i * 4 + j) * 15, 255}; };
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            Rgba8 c = colorOf(i, j);
            for (int v : {c.r, c.g, c.b, c.a}) bitmap.pixels.push_back(static_cast<uint8_t>(v));
        }
    }
    // The PNG is written next to the SVG, under the name the source callback hands back for bitmap
    // 9.
    ASSERT_TRUE(test::WritePng(dir_ / ShapeBitmapFileName(1, 9, "png"), bitmap));
    // Only bitmap 9 exists; any other id gets nullopt.
    SvgBitmapSource source = [](uint16_t id) -> std::optional<SvgBitmap> {
        if (id != 9) return std::nullopt;
        return SvgBitmap{ShapeBitmapFileName(1, 9, "png"), 4, 4};
    };

    // Rotated a quarter turn, 20 pixels per bitmap pixel, moved into place:
    // bitmap (u, v) lands at twips (3000 - 400 v, 500 + 400 u).
    const Matrix m = test::MakeMatrix(0, 400, -400, 0, 3000, 500);
    ShapeSketch s(tag::DefineShape2, 1, kCanvas);
    // The shape covers only part of the bitmap; the rest is clipped away.
    s.Styles(s.AddFill(test::BitmapFill(fill::ClippedBitmap, 9, m)), 0, 0).Rectangle(1400, 500, 1200, 1600);
    test::RgbaImage img = Render(s.Build(), source);
    for (int u = 0; u < 4; ++u) {
        for (int v = 0; v < 4; ++v) {
            // The centre of bitmap pixel (u, v), in twips and then in screen pixels. The shape
            // spans x 1400..2600, so only v 1..3 land inside, and v 0 falls at 2800 twips and must
            // be clipped. Example: u 0, v 1 gives (2400, 700) twips, pixel (120, 35) and colour
            // (40, 100, 15).
            const double tx = 3000 - 400 * (v + 0.5), ty = 500 + 400 * (u + 0.5);
            const int px = static_cast<int>(tx / 20), py = static_cast<int>(ty / 20);
            SCOPED_TRACE("bitmap pixel " + std::to_string(u) + "," + std::to_string(v));
            if (tx < 2600) {
                ExpectPixel(img, px, py, colorOf(u, v));
            } else {
                ExpectPixel(img, px, py, kNothing);
            }
        }
    }
    // (400, 3000) twips lies outside the rectangle.
    ExpectPixel(img, 20, 150, kNothing);
}

} // namespace
} // namespace tarnel
