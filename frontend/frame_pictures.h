#pragma once
// Pictures from the engine's renderer extension (IFlashRenderExt): still
// frames for the play bar and thumbnails of shapes and sprites.
#include <QImage>
#include <QString>

#include "engine/com/render_interfaces.h"

namespace pelgrave {

// Frames of the main timeline (0) or a sprite; 0 when the movie has none
// or is not parsed.
int TimelineFrames(tarnel::com::IFlashRenderExt* render, int timelineId);

// Frame `frame` (from 1) at `scale` device pixels per movie pixel, or a null
// image with the renderer's reason in *why.
QImage RenderFrameImage(tarnel::com::IFlashRenderExt* render, int timelineId, int frame, double scale, int movieWidth,
                        int movieHeight, QString* why);

// An item fitted into a size x size square, written as a PNG file.
bool RenderThumbnailFile(tarnel::com::IFlashRenderExt* render, uint32_t characterId, int size, const QString& path,
                         QString* why);

// Every glyph of a font in a grid of cellSize pixel cells, `columns` to a
// row, each cell marked in its corner with its character from `codes` (the
// font's code table, one character per glyph). Written through `path`; a
// null image with the renderer's reason in *why.
QImage GlyphGridImage(tarnel::com::IFlashRenderExt* render, uint32_t fontId, const QString& codes, int cellSize,
                      int columns, const QString& path, QString* why);

} // namespace pelgrave
