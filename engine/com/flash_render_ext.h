#pragma once
// The IFlashRenderExt object over one FlashMain: it holds a reference to
// its FlashMain and draws from the parsed movie.
#include "engine/com/flash_items.h"
#include "engine/com/flash_main.h"
#include "engine/com/render_interfaces.h"
#include "engine/render/render_frame.h"

namespace tarnel::com {

class FlashRenderExt final : public TableObject<IFlashRenderExt> {
public:
    explicit FlashRenderExt(FlashMain* main) : main_(main) { main_->AddRef(); }

    HRESULT QueryInterface(const IID& iid, void** out) override;

    HRESULT get_TimelineFrameCount(int32_t timelineId, int32_t* out) override;
    HRESULT RenderFramePNG(int32_t timelineId, int32_t frame, double scale, BSTR path) override;
    HRESULT RenderItemPNG(int32_t characterId, double scale, BSTR path) override;
    HRESULT RenderThumbnailPNG(int32_t characterId, int32_t size, BSTR path) override;
    HRESULT RenderFrameRGBA(int32_t timelineId, int32_t frame, double scale, int64_t buffer, int64_t capacity) override;
    HRESULT get_LastWidth(int32_t* out) override;
    HRESULT get_LastHeight(int32_t* out) override;
    HRESULT get_RenderError(BSTR* out) override;
    HRESULT get_MaxCanvasPixels(int64_t* out) override;
    HRESULT put_MaxCanvasPixels(int64_t value) override;
    HRESULT RenderGlyphGridPNG(int32_t fontId, int32_t cellSize, int32_t columns, BSTR path) override;
    HRESULT WriteMorphSVG(int32_t characterId, int32_t ratio, BSTR path) override;

protected:
    ~FlashRenderExt() override { main_->Release(); }
    std::span<const Member> Members() const override;

private:
    // The parsed document, kept alive for one call, or null after raising error 1.
    DocumentRef Parsed();
    // The renderer of a document, kept between calls so that its bitmaps are
    // decoded once; a changed movie gets a fresh one each time.
    render::MovieRenderer& RendererFor(const DocumentRef& doc);
    // The options of one picture at a scale, under the object's canvas limit.
    render::RenderOptions Options(double scale) const;
    // A drawn picture into its PNG file, keeping its size and message.
    HRESULT WritePicture(const render::RenderResult& r, BSTR path);

    FlashMain* const main_;
    int32_t lastWidth_ = 0, lastHeight_ = 0;
    std::string lastError_;
    uint64_t maxPixels_ = 4096ull * 4096ull;
    std::weak_ptr<MovieDocument> rendererDoc_;
    std::unique_ptr<render::MovieRenderer> renderer_;
};

} // namespace tarnel::com
