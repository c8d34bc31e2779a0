/*
 * Wraps the renderer extension. It reads a timeline's frame count and draws a frame into an RGBA
 * buffer that becomes a QImage. It also writes a thumbnail PNG, and writes a glyph grid PNG that
 * is read back and labelled with each cell's character. Failures are described through LastError,
 * which prefers the renderer's own error text.
 */
#include "frontend/frame_pictures.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

#include "frontend/engine_session.h"

namespace pelgrave {

using namespace tarnel;
using namespace tarnel::com;

namespace {
QString LastError(IFlashRenderExt* render) {
    Bstr why;
    // A failed error query and an empty error text each get their own fallback message.
    if (render->get_RenderError(why.Put()) != S_OK) return QStringLiteral("the renderer failed");
    const QString text = FromBstr(why);
    return text.isEmpty() ? QStringLiteral("the renderer drew nothing") : text;
}
} // namespace

int TimelineFrames(IFlashRenderExt* render, int timelineId) {
    int32_t frames = 0;
    // A null renderer and a failed query both count as 0 frames.
    if (!render || render->get_TimelineFrameCount(timelineId, &frames) != S_OK) return 0;
    return frames;
}

QImage RenderFrameImage(IFlashRenderExt* render, int timelineId, int frame, double scale, int movieWidth,
                        int movieHeight, QString* why) {
    if (!render) return {};
    // A buffer sized from the stage usually fits at the first call; when it
    // does not, the renderer reports the size it needs and we ask again.
    auto side = [scale](int pixels) { return static_cast<int64_t>(std::ceil(std::max(pixels, 1) * scale)) + 2; };
    std::vector<uint8_t> buffer(static_cast<size_t>(side(movieWidth) * side(movieHeight) * 4));
    // At most two render calls, the second with the buffer grown to the size the renderer
    // reported.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const HRESULT hr = render->RenderFrameRGBA(timelineId, frame, scale, reinterpret_cast<int64_t>(buffer.data()),
                                                   static_cast<int64_t>(buffer.size()));
        int32_t width = 0, height = 0;
        render->get_LastWidth(&width);
        render->get_LastHeight(&height);
        // Negative reported sizes count as 0, so need is 0 for them.
        const auto need = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)) * 4;
        if (hr == S_OK && width > 0 && height > 0 && need <= buffer.size())
            return QImage(buffer.data(), width, height, width * 4, QImage::Format_RGBA8888).copy();
        if (hr != S_FALSE || need == 0 || need <= buffer.size()) break; // a failure, not a small buffer
        buffer.resize(need);
    }
    if (why) *why = LastError(render);
    return {};
}

bool RenderThumbnailFile(IFlashRenderExt* render, uint32_t characterId, int size, const QString& path, QString* why) {
    if (!render) return false;
    if (render->RenderThumbnailPNG(static_cast<int32_t>(characterId), size, ToBstr(path).Get()) == S_OK) return true;
    if (why) *why = LastError(render);
    return false;
}

QImage GlyphGridImage(IFlashRenderExt* render, uint32_t fontId, const QString& codes, int cellSize, int columns,
                      const QString& path, QString* why) {
    if (!render) {
        *why = QStringLiteral("the renderer is missing");
        return {};
    }
    // The renderer writes the grid to path; the picture is then read back from that file.
    if (render->RenderGlyphGridPNG(static_cast<int32_t>(fontId), cellSize, columns, ToBstr(path).Get()) != S_OK) {
        *why = LastError(render);
        return {};
    }
    QImage grid(path);
    if (grid.isNull()) {
        *why = QStringLiteral("the picture could not be read");
        return {};
    }
    // Converted to RGB32 before QPainter draws the labels on it.
    grid = grid.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&grid);
    QFont font = painter.font();
    // Label size is a fifth of the cell, at least 8 px: a 64 px cell gives 12 px.
    font.setPixelSize(std::max(8, cellSize / 5));
    painter.setFont(font);
    painter.setPen(QColor(40, 90, 200));
    const QList<uint> characters = codes.toUcs4();
    for (qsizetype i = 0; i < characters.size(); ++i) {
        // Cell i sits at column i % columns and row i / columns: with i = 10, 8 columns and 64 px
        // cells, x = 128 and y = 64.
        const int x = static_cast<int>(i % columns) * cellSize, y = static_cast<int>(i / columns) * cellSize;
        // Characters beyond the last row of the picture are not labelled.
        if (y >= grid.height()) break;
        const uint c = characters[i];
        // Codes below 0x20 and 0x7F are shown as hex with at least two digits, such as 0x0A as
        // "0a".
        const QString label = c >= 0x20 && c != 0x7F ? QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1)
                                                     : QStringLiteral("%1").arg(c, 2, 16, QLatin1Char('0'));
        // The label fills the top quarter of the cell, 2 px in from each side.
        painter.drawText(QRect(x + 2, y + 1, cellSize - 4, cellSize / 4), Qt::AlignLeft | Qt::AlignTop, label);
    }
    return grid;
}

} // namespace pelgrave
