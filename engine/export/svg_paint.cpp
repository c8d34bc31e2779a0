#include "engine/export/svg_paint.h"

namespace tarnel {
namespace {

// SVG user space is pixels, twips / 20; gradient and bitmap matrices map
// their own space (twips for gradients, bitmap pixels for bitmaps) into the
// shape's twips.
void WriteMatrixAttribute(SvgText& out, const char* name, const Matrix& m, double linearScale) {
    out.Add(" %s=\"matrix(%0.6f,%0.6f,%0.6f,%0.6f,%0.2f,%0.2f)\"", name, Fixed16ToDouble(m.scaleX) * linearScale,
            Fixed16ToDouble(m.rotateSkew0) * linearScale, Fixed16ToDouble(m.rotateSkew1) * linearScale,
            Fixed16ToDouble(m.scaleY) * linearScale, m.translateX / 20.0, m.translateY / 20.0);
}

} // namespace

void WriteGradientDefinition(SvgText& out, const FillStyle& fill, uint32_t id) {
    // The gradient square, -16384..16384 twips, in gradient pixels; the
    // matrix then carries it into the shape (its scale stays unitless).
    const double half = kGradientHalfSquare / 20.0;
    const bool linear = fill.type == fill::LinearGradient;
    if (linear) {
        out.Add("<linearGradient x1=\"%0.3f\" y1=\"%0.3f\" x2=\"%0.3f\" y2=\"%0.3f\" ", -half, 0.0, half, 0.0);
    } else {
        double focal = 0;
        if (fill.type == fill::FocalRadialGradient) {
            // 8.8 focal point along the x axis, -1 .. 1 of the radius.
            focal = Fixed8ToDouble(fill.gradient.focalPoint);
            if (focal > 1) focal = 1;
            if (focal < -1) focal = -1;
        }
        out.Add("<radialGradient cx=\"%0.3f\" cy=\"%0.3f\" r=\"%0.3f\" ", 0.0, 0.0, half);
        out.Add("fx=\"%0.3f\" fy=\"%0.3f\" ", focal * half, 0.0);
    }
    out.Add("id=\"gradient_%08X\" gradientUnits=\"userSpaceOnUse\"", id);
    WriteMatrixAttribute(out, "gradientTransform", fill.matrix, 1.0);
    out.Add(">\n");
    for (const GradientRecord& g : fill.gradient.records) {
        out.Add("<stop style=\"stop-color: #%02X%02X%02X; ", g.color.r, g.color.g, g.color.b);
        out.Add("stop-opacity: %0.3f;\" ", g.color.a / 255.0);
        out.Add("offset=\"%0.3f\" />\n", g.ratio / 255.0);
    }
    out.Add(linear ? "</linearGradient>\n\n" : "</radialGradient>\n\n");
}

void WriteBitmapImage(SvgText& out, const FillStyle& fill, uint32_t clipId, const SvgBitmap& bitmap) {
    // The clip belongs on a group around the image: on the image itself it
    // would be moved by the image's own transform.
    out.Add("<g clip-path=\"url(#clip_%08X)\">\n", clipId);
    out.Add("<image x=\"%.2f\" y=\"%.2f\" width=\"%d\" height=\"%d\"", 0.0, 0.0, bitmap.width, bitmap.height);
    out.Add(" xlink:href=\"%s\"", HrefForFileName(bitmap.href).c_str());
    // One bitmap pixel is one twip before the matrix; pixels are 20 twips.
    WriteMatrixAttribute(out, "transform", fill.matrix, 1.0 / 20.0);
    out.Add(" />\n</g>\n\n");
}

std::string HrefForFileName(const std::string& name) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : name) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string ShapeBitmapFileName(uint16_t shapeId, uint16_t bitmapId, const std::string& extension) {
    return "shape" + std::to_string(shapeId) + "_image" + std::to_string(bitmapId) + "." + extension;
}

} // namespace tarnel
