/*
 * Keeps a timeline's display list in step with placing and removing records, and turns entries
 * into frame rows. ApplyToDisplayList appends entries for new placements, updates the entry at a
 * depth for moves, and erases entries on removal. MakeFrameRow builds a row from one entry. That
 * row holds the translation relative to the frame origin, plus the scales and skew angles
 * Decompose takes from the matrix. FormatColorTransform prints the multiply terms as percentages
 * of 256.
 */
#include "engine/core/display_list.h"

#include <cmath>
#include <cstdio>

namespace tarnel {
namespace {

constexpr double kPi = 3.1415927;

double Degrees(double radians) { return radians * 180.0 / kPi; }

// asin of a ratio that rounding may push just outside [-1, 1].
double SafeAsin(double x) { return std::asin(x > 1.0 ? 1.0 : (x < -1.0 ? -1.0 : x)); }

} // namespace

bool ApplyToDisplayList(const Record& rec, DisplayList& list) {
    switch (rec.Code()) {
        // The first placing form always marks character, matrix and colour transform as present,
        // whatever the record stored.
        case tag::PlaceObject: {
            const auto* p = rec.As<PlaceObjectRec>();
            if (!p) return false;
            DisplayEntry e;
            e.flags = place::HasCharacter | place::HasMatrix | place::HasColorTransform;
            e.depth = p->depth;
            e.characterId = p->id;
            e.matrix = p->matrix;
            if (p->hasColorTransform) {
                e.colorTransform = p->colorTransform;
            } else {
                // No colour transform stored: the entry reports all-zero terms.
                e.colorTransform = CxForm{};
                e.colorTransform.multR = e.colorTransform.multG = e.colorTransform.multB = e.colorTransform.multA = 0;
            }
            // Appended at the end; entries already at the same depth are left as they are.
            list.push_back(std::move(e));
            return true;
        }
        case tag::PlaceObject2:
        case tag::PlaceObject3: {
            const auto* p = rec.As<PlaceObject2Rec>();
            if (!p) return false;
            // A new placement copies only the fields whose flags are set; the rest keep their
            // defaults.
            if (!p->Has(place::Move)) {
                DisplayEntry e;
                e.flags = p->flags;
                e.depth = p->depth;
                if (p->Has(place::HasCharacter)) e.characterId = p->id;
                if (p->Has(place::HasMatrix)) e.matrix = p->matrix;
                if (p->Has(place::HasColorTransform)) e.colorTransform = p->colorTransform;
                if (p->Has(place::HasRatio)) e.ratio = p->ratio;
                if (p->Has(place::HasName)) e.name = p->name;
                if (p->Has(place::HasClipDepth)) e.clipDepth = p->clipDepth;
                list.push_back(std::move(e));
                return true;
            }
            // A move updates the first entry at its depth. Absent fields keep their old values,
            // but the flag byte becomes the move's own. If no entry has the depth, the list is
            // unchanged and the result is false.
            for (DisplayEntry& e : list) {
                if (e.depth != p->depth) continue;
                if (p->Has(place::HasCharacter)) e.characterId = p->id;
                if (p->Has(place::HasMatrix)) e.matrix = p->matrix;
                if (p->Has(place::HasColorTransform)) e.colorTransform = p->colorTransform;
                if (p->Has(place::HasRatio)) e.ratio = p->ratio;
                if (p->Has(place::HasName)) e.name = p->name;
                if (p->Has(place::HasClipDepth)) e.clipDepth = p->clipDepth;
                e.flags = p->flags;
                // Clears the shared row so the next snapshot rebuilds it from the changed entry.
                e.row.reset();
                return true;
            }
            return false;
        }
        case tag::RemoveObject:
        case tag::RemoveObject2: {
            const auto* r = rec.As<RemoveObjectRec>();
            if (!r) return false;
            // RemoveObject matches on character id, RemoveObject2 on depth; only the first match
            // is erased.
            const bool byId = rec.Code() == tag::RemoveObject;
            for (auto it = list.begin(); it != list.end(); ++it) {
                if (byId ? it->characterId == r->id : it->depth == r->depth) {
                    list.erase(it);
                    return true;
                }
            }
            return false;
        }
        default: return false;
    }
}

// a and b default to 1 and c and d to 0 when their part is absent; sx and sy are the lengths of
// (a,c) and (b,d). A pure 90-degree rotation (a=0, b=0, c=1, d=-1) gives sx=sy=1 and both angles
// 90.
DecomposedMatrix Decompose(const Matrix& m) {
    const double a = m.hasScale ? Fixed16ToDouble(m.scaleX) : 1.0;
    const double b = m.hasScale ? Fixed16ToDouble(m.scaleY) : 1.0;
    const double c = m.hasRotate ? Fixed16ToDouble(m.rotateSkew0) : 0.0;
    const double d = m.hasRotate ? Fixed16ToDouble(m.rotateSkew1) : 0.0;
    const double sx = std::sqrt(a * a + c * c);
    const double sy = std::sqrt(b * b + d * d);
    double angle1 = 0.0, angle2 = 0.0;
    if (sx > 0.0) {
        // asin alone only reaches ±90, so a negative a is shifted by 180. For example, a=-1 with
        // c=0 gives -0 plus 180, which is 180.
        if (a >= 0) angle1 = Degrees(SafeAsin(c / sx));
        else angle1 = Degrees(SafeAsin(-c / sx)) + (c < 0 ? -180.0 : 180.0);
    }
    if (sy > 0.0) {
        if (b >= 0) angle2 = Degrees(SafeAsin(-d / sy));
        else angle2 = Degrees(SafeAsin(d / sy)) + (d > 0 ? -180.0 : 180.0);
    }
    DecomposedMatrix out;
    // A flip without a rotate part still shows as a 180-degree angle, so that
    // the decomposed form keeps the mirror image.
    out.scaleX = static_cast<float>(m.hasScale ? sx : 1.0);
    out.scaleY = static_cast<float>(m.hasScale ? sy : 1.0);
    out.rotateSkew1th = static_cast<float>(angle1 + 0.0); // no negative zero
    out.rotateSkew2nd = static_cast<float>(angle2 + 0.0);
    return out;
}

// The multipliers are in 256ths, so 256 prints as 100.0% and 128 as 50.0%. The add terms print as
// integers.
std::string FormatColorTransform(const CxForm& cx) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "R: *%.1f%% +%d, G: *%.1f%%+%d, B: *%.1f%% +%d, A: *%.1f%% +%d\n",
                  cx.multR * 100.0 / 256.0, cx.addR, cx.multG * 100.0 / 256.0, cx.addG, cx.multB * 100.0 / 256.0,
                  cx.addB, cx.multA * 100.0 / 256.0, cx.addA);
    return buf;
}

// Without the matrix flag the row keeps translation 0, scale 1 and angles 0. The colour transform
// is copied only when its flag is set.
FrameRow MakeFrameRow(const DisplayEntry& e, int characterType, int32_t originX, int32_t originY) {
    FrameRow row;
    row.depth = e.depth;
    row.characterType = characterType;
    row.characterId = e.characterId;
    if (e.Has(place::HasName)) row.characterName = e.name;
    if (e.Has(place::HasMatrix)) {
        // The subtraction is done in 64 bits so the difference cannot overflow before narrowing.
        // For example, translateX 400 with originX -200 gives 600.
        row.translateX = static_cast<int32_t>(static_cast<int64_t>(e.matrix.translateX) - originX);
        row.translateY = static_cast<int32_t>(static_cast<int64_t>(e.matrix.translateY) - originY);
        DecomposedMatrix dm = Decompose(e.matrix);
        row.scaleX = dm.scaleX;
        row.scaleY = dm.scaleY;
        row.rotateSkew1th = dm.rotateSkew1th;
        row.rotateSkew2nd = dm.rotateSkew2nd;
    }
    row.hasColorTransform = e.Has(place::HasColorTransform);
    if (row.hasColorTransform) row.colorTransform = e.colorTransform;
    return row;
}

} // namespace tarnel
