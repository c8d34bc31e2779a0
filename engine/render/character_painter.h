#pragma once
// Draws characters of a movie in the current user space of a Cairo context:
// shapes, morphs, bitmaps, texts, buttons (up state) and sprites at a frame
// of their own timeline, with nested display lists, masks and blend modes.
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/movie_document.h"
#include "engine/render/paint_context.h"
#include "engine/render/shape_load.h"
#include "engine/render/timeline_state.h"

namespace tarnel::render {

class CharacterPainter {
public:
    // Sprites nested deeper than maxNesting are left out.
    CharacterPainter(const MovieParser& parser, PaintContext& pc, int maxNesting);

    // frame: 0-based frame of the character's own timeline (sprites).
    void Draw(uint16_t id, const ColorXf& xf, uint16_t ratio, uint32_t frame, int nesting);
    // The display list of a timeline at a 0-based frame.
    void DrawTimeline(const std::vector<RecordPtr>& records, uint32_t frame, const ColorXf& xf, int nesting);
    // Every glyph of a font in black, in cells of `cell` units (row by row,
    // `columns` to a row) with grey cell borders `line` units wide: each
    // glyph's em square takes 70% of its cell, its baseline at 80% down.
    // Nothing for an id that is no font.
    void DrawGlyphGrid(uint16_t fontId, double cell, uint32_t columns, double line);

    bool NestingCut() const { return nestingCut_; }
    bool GroupsCut() const { return groupsCut_; }
    // Whether a filter that is not drawn (bevels, gradient filters,
    // convolutions, layers too large) was left out.
    bool FiltersCut() const { return filtersCut_; }

private:
    struct OpenMask;
    const LoadedShape* Shape(const Record& rec);
    void DrawList(const std::map<uint16_t, PlacedObject>& list, uint32_t frame, const ColorXf& xf, int nesting);
    void DrawObject(const PlacedObject& o, uint32_t parentFrame, const ColorXf& xf, int nesting);
    void DrawButton(const ButtonDef& b, const ColorXf& xf, int nesting);
    void DrawStaticText(const StaticTextDef& t, const ColorXf& xf);
    void DrawEditText(const EditTextDef& t, const ColorXf& xf);
    void DrawGlyph(const FontDef& font, uint16_t fontId, uint32_t index, const Rgba& color, const ColorXf& xf);
    void DrawBitmap(uint16_t id, const ColorXf& xf);
    uint32_t SpriteFrames(uint16_t id, const SpriteDef& s);
    bool PushGroup();
    void PopGroupCount() { --openGroups_; }

    const MovieParser& parser_;
    PaintContext& pc_;
    const int maxNesting_;
    bool nestingCut_ = false;
    bool groupsCut_ = false;
    bool filtersCut_ = false;
    int openGroups_ = 0;
    std::unordered_map<const Record*, std::unique_ptr<LoadedShape>> shapes_;
    std::map<std::pair<uint16_t, uint32_t>, std::unique_ptr<DefineShapeRecord>> glyphs_;
    std::unordered_map<uint16_t, uint32_t> spriteFrames_;
    std::map<std::pair<const void*, uint32_t>, std::shared_ptr<const std::map<uint16_t, PlacedObject>>> replays_;
};

// Blend mode of a placement as a Cairo operator (normal for unknown modes).
cairo_operator_t BlendOperator(uint8_t mode);

} // namespace tarnel::render
