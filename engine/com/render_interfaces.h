#pragma once
// IFlashRenderExt: pictures of frames and items, our second extension of
// FlashMain, reached by QueryInterface like IFlashMainExt (not in the type
// library). Clients include this header alone.
#include "platform/dispatch.h"

namespace tarnel::com {

constexpr IID kIidFlashRenderExt = GuidLiteral("{C4E1F2A7-6B3D-4E58-9A0C-7D2B91E6F358}");

namespace render_id {
constexpr DISPID TimelineFrameCount = 1, RenderFramePNG = 2, RenderItemPNG = 3, RenderThumbnailPNG = 4,
                 RenderFrameRGBA = 5, LastWidth = 6, LastHeight = 7, RenderError = 8, MaxCanvasPixels = 9,
                 RenderGlyphGridPNG = 10, WriteMorphSVG = 11;
}

struct IFlashRenderExt : IDispatch {
    static constexpr IID kIid = kIidFlashRenderExt;
    using Base = IDispatch;
    // Frames of a timeline: 0 the main timeline, else a sprite id (0 and
    // S_FALSE for anything else).
    virtual HRESULT get_TimelineFrameCount(int32_t timelineId, int32_t* out) = 0;
    // Frame `frame` (from 1) of a timeline as a PNG file, `scale` device
    // pixels per movie pixel. S_FALSE with RenderError saying why.
    virtual HRESULT RenderFramePNG(int32_t timelineId, int32_t frame, double scale, BSTR path) = 0;
    // A shape, morph, text, button, sprite or bitmap on its own bounds.
    virtual HRESULT RenderItemPNG(int32_t characterId, double scale, BSTR path) = 0;
    // An item fitted into a size x size square.
    virtual HRESULT RenderThumbnailPNG(int32_t characterId, int32_t size, BSTR path) = 0;
    // The frame as straight RGBA rows (top row first) into memory of this
    // process at `buffer` holding `capacity` bytes. LastWidth and LastHeight
    // give the size; a buffer that is null or too small receives nothing
    // (S_FALSE), so a first call with none asks for the size.
    virtual HRESULT RenderFrameRGBA(int32_t timelineId, int32_t frame, double scale, int64_t buffer,
                                    int64_t capacity) = 0;
    virtual HRESULT get_LastWidth(int32_t* out) = 0;
    virtual HRESULT get_LastHeight(int32_t* out) = 0;
    // Why the last call drew nothing, or what it left out; "" when all went well.
    virtual HRESULT get_RenderError(BSTR* out) = 0;
    // The largest canvas, in pixels (default 16777216).
    virtual HRESULT get_MaxCanvasPixels(int64_t* out) = 0;
    virtual HRESULT put_MaxCanvasPixels(int64_t value) = 0;
    // Every glyph of a font (by character id) in black on white, cellSize x
    // cellSize pixels each, `columns` to a row in glyph order: the order of
    // the font's code table. LastWidth and LastHeight give the size.
    virtual HRESULT RenderGlyphGridPNG(int32_t fontId, int32_t cellSize, int32_t columns, BSTR path) = 0;
    // The SVG of a morph shape at a ratio (0 its start, 65535 its end),
    // without its bitmap fills. S_FALSE with RenderError saying why.
    virtual HRESULT WriteMorphSVG(int32_t characterId, int32_t ratio, BSTR path) = 0;
};

} // namespace tarnel::com
