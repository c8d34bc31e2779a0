/*
 * Reads or writes a colour as red, green and blue bytes, with the alpha byte only in the RGBA
 * form.
 */
#include "engine/core/color.h"

namespace tarnel {

Rgba ReadColor(BitReader& r, bool alpha) {
    Rgba c;
    c.r = r.UI8();
    c.g = r.UI8();
    c.b = r.UI8();
    c.a = alpha ? r.UI8() : 255;
    return c;
}

void WriteColor(BitWriter& w, const Rgba& c, bool alpha) {
    w.UI8(c.r);
    w.UI8(c.g);
    w.UI8(c.b);
    if (alpha) w.UI8(c.a);
}

} // namespace tarnel
