/*
 * Draws the open movie for FlashMain's render extension: frames and items as PNG files or raw RGBA
 * in memory, thumbnails, font glyph grids and morph shapes as SVG. Each call takes the document
 * from Parsed, then draws through the MovieRenderer that RendererFor caches per document, or calls
 * the thumbnail or SVG writer directly. Each picture's size and message go into lastWidth_,
 * lastHeight_ and lastError_ for the later getters. Interfaces other than its own are answered by
 * the referenced FlashMain.
 */
#include "engine/com/flash_render_ext.h"

#include <algorithm>
#include <cstring>

#include "engine/export/morph_svg.h"
#include "engine/render/render_frame.h"

namespace tarnel::com {
namespace {

// A picture's outcome into the object's last size and message.
HRESULT Finish(const render::RenderResult& r, int32_t& width, int32_t& height, std::string& error) {
    // A failed picture reports 0 x 0 and its error; a good one reports its size and its warning
    // text.
    width = r.ok ? r.picture.width : 0;
    height = r.ok ? r.picture.height : 0;
    error = r.ok ? r.warning : r.error;
    return r.ok ? S_OK : S_FALSE;
}

} // namespace

// Only its own IID with a non-null out is answered here, adding a reference; every other request,
// a null out included, goes to the owning FlashMain.
HRESULT FlashRenderExt::QueryInterface(const IID& iid, void** out) {
    if (out && iid == kIidFlashRenderExt) {
        *out = static_cast<IFlashRenderExt*>(this);
        AddRef();
        return S_OK;
    }
    return main_->QueryInterface(iid, out);
}

DocumentRef FlashRenderExt::Parsed() {
    DocumentRef doc = main_->doc_;
    // A document still being parsed counts as no movie. This path leaves lastWidth_ and
    // lastHeight_ as the previous call set them.
    if (!doc || !doc->ready.load()) {
        main_->Raise(error_code::NoMovie);
        lastError_ = "no movie is open";
        return nullptr;
    }
    return doc;
}

render::MovieRenderer& FlashRenderExt::RendererFor(const DocumentRef& doc) {
    const MovieDocument* d = doc.get();
    // While the modified flag is set, every call builds a new renderer rather than reusing earlier
    // decoded state.
    const bool changed = d == nullptr || d->modified.load();
    // Also rebuilt when there is none yet, when the weak reference has expired or names another
    // document, or when the document's parser is no longer the one the renderer was built on.
    if (changed || !renderer_ || rendererDoc_.lock() != doc || &renderer_->Parser() != d->parser.get()) {
        renderer_ = std::make_unique<render::MovieRenderer>(*doc->parser);
        rendererDoc_ = doc;
    }
    return *renderer_;
}

render::RenderOptions FlashRenderExt::Options(double scale) const {
    render::RenderOptions o;
    o.scale = scale;
    o.maxPixels = maxPixels_;
    return o;
}

HRESULT FlashRenderExt::WritePicture(const render::RenderResult& r, BSTR bpath) {
    // Finish runs first so the size and message are recorded even when nothing is written. A
    // failed picture never reaches WritePng, and a failed write replaces only the message.
    if (Finish(r, lastWidth_, lastHeight_, lastError_) != S_OK) return S_FALSE;
    std::string why;
    if (!render::WritePng(r.picture, Utf8FromBstr(bpath), why)) {
        lastError_ = why;
        return S_FALSE;
    }
    return S_OK;
}

HRESULT FlashRenderExt::get_TimelineFrameCount(int32_t timelineId, int32_t* out) {
    if (!out) return E_POINTER;
    *out = 0;
    DocumentRef doc = Parsed();
    if (!doc || timelineId < 0) return S_FALSE;
    const std::vector<RecordPtr>* tl = doc->parser->catalog.TimelineOf(static_cast<uint32_t>(timelineId));
    // An id that names no timeline gives 0 and S_FALSE; a real timeline reports at least one
    // frame, so a counted 0 becomes 1.
    if (!tl) return S_FALSE;
    *out = static_cast<int32_t>(std::max<uint32_t>(1, render::TimelineFrameCount(*doc->parser, uint32_t(timelineId))));
    return S_OK;
}

HRESULT FlashRenderExt::RenderFramePNG(int32_t timelineId, int32_t frame, double scale, BSTR bpath) {
    DocumentRef doc = Parsed();
    if (!doc) return S_FALSE;
    const render::RenderOptions o = Options(scale);
    // Negative timeline and frame values are clamped to 0 before the unsigned cast, so -5 becomes
    // 0 rather than a huge number.
    const render::RenderResult r = RendererFor(doc).Frame(static_cast<uint32_t>(std::max(timelineId, 0)),
                                                          static_cast<uint32_t>(std::max(frame, 0)), o);
    return WritePicture(r, bpath);
}

HRESULT FlashRenderExt::RenderItemPNG(int32_t characterId, double scale, BSTR bpath) {
    DocumentRef doc = Parsed();
    if (!doc) return S_FALSE;
    const render::RenderOptions o = Options(scale);
    const render::RenderResult r = RendererFor(doc).Item(static_cast<uint32_t>(characterId), o);
    return WritePicture(r, bpath);
}

HRESULT FlashRenderExt::RenderThumbnailPNG(int32_t characterId, int32_t size, BSTR bpath) {
    DocumentRef doc = Parsed();
    if (!doc) return S_FALSE;
    // Goes straight to RenderThumbnail on the parser, bypassing the cached renderer and Options,
    // so maxPixels_ is not passed.
    const render::RenderResult r = render::RenderThumbnail(*doc->parser, static_cast<uint32_t>(characterId), size);
    return WritePicture(r, bpath);
}

HRESULT FlashRenderExt::RenderGlyphGridPNG(int32_t fontId, int32_t cellSize, int32_t columns, BSTR bpath) {
    DocumentRef doc = Parsed();
    if (!doc) return S_FALSE;
    // Only the font id is clamped; cellSize and columns pass through unchanged, drawn at scale 1
    // under the canvas limit.
    const render::RenderResult r =
        RendererFor(doc).GlyphGrid(static_cast<uint32_t>(std::max(fontId, 0)), cellSize, columns, Options(1.0));
    return WritePicture(r, bpath);
}

HRESULT FlashRenderExt::WriteMorphSVG(int32_t characterId, int32_t ratio, BSTR bpath) {
    DocumentRef doc = Parsed();
    if (!doc) return S_FALSE;
    lastWidth_ = lastHeight_ = 0;
    // Ids outside 0 ... 0xFFFF are never looked up and fail like a missing character.
    const Record* rec =
        characterId >= 0 && characterId <= 0xFFFF ? doc->parser->catalog.Lookup(uint32_t(characterId)) : nullptr;
    if (!rec) {
        lastError_ = "no character " + std::to_string(characterId);
        return S_FALSE;
    }
    // 70000 becomes 65535 and -3 becomes 0.
    const auto at = static_cast<uint16_t>(std::clamp(ratio, 0, 65535));
    const Status written = render::WriteMorphSvg(*rec, at, Utf8FromBstr(bpath));
    // The status message is kept on success too, so RenderError can report what the SVG left out.
    lastError_ = written.message;
    return written ? S_OK : S_FALSE;
}

HRESULT FlashRenderExt::RenderFrameRGBA(int32_t timelineId, int32_t frame, double scale, int64_t buffer,
                                        int64_t capacity) {
    DocumentRef doc = Parsed();
    if (!doc) return S_FALSE;
    const render::RenderOptions o = Options(scale);
    const render::RenderResult r = RendererFor(doc).Frame(static_cast<uint32_t>(std::max(timelineId, 0)),
                                                          static_cast<uint32_t>(std::max(frame, 0)), o);
    // The size is recorded before the buffer check, so a call with buffer 0 returns S_FALSE yet
    // sets LastWidth and LastHeight.
    if (Finish(r, lastWidth_, lastHeight_, lastError_) != S_OK) return S_FALSE;
    const auto need = static_cast<int64_t>(r.picture.pixels.size());
    // Capacity is compared with the picture's byte count; a short buffer gets nothing, not a
    // partial copy.
    if (buffer == 0 || capacity < need) return S_FALSE;
    std::memcpy(reinterpret_cast<void*>(static_cast<uintptr_t>(buffer)), r.picture.pixels.data(),
                r.picture.pixels.size());
    return S_OK;
}

HRESULT FlashRenderExt::get_LastWidth(int32_t* out) {
    if (!out) return E_POINTER;
    *out = lastWidth_;
    return S_OK;
}

HRESULT FlashRenderExt::get_LastHeight(int32_t* out) {
    if (!out) return E_POINTER;
    *out = lastHeight_;
    return S_OK;
}

HRESULT FlashRenderExt::get_RenderError(BSTR* out) {
    if (!out) return E_POINTER;
    *out = SysAllocStringUtf8(lastError_);
    return S_OK;
}

HRESULT FlashRenderExt::get_MaxCanvasPixels(int64_t* out) {
    if (!out) return E_POINTER;
    *out = static_cast<int64_t>(maxPixels_);
    return S_OK;
}

// Accepts 1 ... 1073676289 (32767 squared); anything else returns S_FALSE and keeps the current
// limit, 4096 x 4096 = 16777216 by default.
HRESULT FlashRenderExt::put_MaxCanvasPixels(int64_t value) {
    // Past 32767 x 32767 Cairo has no canvas to give.
    if (value < 1 || value > 32767ll * 32767ll) return S_FALSE;
    maxPixels_ = static_cast<uint64_t>(value);
    return S_OK;
}

std::span<const Member> FlashRenderExt::Members() const {
    using X = IFlashRenderExt;
    // MaxCanvasPixels appears twice, as getter and setter under one name and dispid.
    static constexpr Member kTable[] = {
        Get<&X::get_TimelineFrameCount>("TimelineFrameCount", render_id::TimelineFrameCount),
        Call<&X::RenderFramePNG>("RenderFramePNG", render_id::RenderFramePNG),
        Call<&X::RenderItemPNG>("RenderItemPNG", render_id::RenderItemPNG),
        Call<&X::RenderThumbnailPNG>("RenderThumbnailPNG", render_id::RenderThumbnailPNG),
        Call<&X::RenderFrameRGBA>("RenderFrameRGBA", render_id::RenderFrameRGBA),
        Get<&X::get_LastWidth>("LastWidth", render_id::LastWidth),
        Get<&X::get_LastHeight>("LastHeight", render_id::LastHeight),
        Get<&X::get_RenderError>("RenderError", render_id::RenderError),
        Get<&X::get_MaxCanvasPixels>("MaxCanvasPixels", render_id::MaxCanvasPixels),
        Put<&X::put_MaxCanvasPixels>("MaxCanvasPixels", render_id::MaxCanvasPixels),
        Call<&X::RenderGlyphGridPNG>("RenderGlyphGridPNG", render_id::RenderGlyphGridPNG),
        Call<&X::WriteMorphSVG>("WriteMorphSVG", render_id::WriteMorphSVG),
    };
    return kTable;
}

} // namespace tarnel::com
