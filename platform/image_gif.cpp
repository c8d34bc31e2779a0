// GIF half of the image kit (decoding the first frame), on giflib.
// The picture is the logical screen (grown to hold the frame if the screen is
// smaller); the first frame is drawn at its offset, the rest stays
// transparent black. The transparent colour of the frame's graphic control
// block gets alpha 0 and keeps its palette colour. Further frames are not read.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/image_formats.h"

namespace tarnel::image_detail {

namespace {

// LZW codes are at least 3 bits wide and stand for at most 4096 pixels.
constexpr uint64_t kMaxPixelsPerByte = 4096 * 8 / 3 + 1;

struct GifInput {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
};

int ReadGifBytes(GifFileType* gif, GifByteType* dst, int n) {
    auto* in = static_cast<GifInput*>(gif->UserData);
    if (n <= 0) return 0;
    const size_t count = std::min(size_t(n), in->size - in->pos);
    std::memcpy(dst, in->data + in->pos, count);
    in->pos += count;
    return int(count);
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifPtr = std::unique_ptr<GifFileType, GifCloser>;

ImageStatus GifFailure(int code) {
    const char* text = GifErrorString(code);
    return ImageStatus::Fail(std::string("GIF decoding failed: ") + (text ? text : "unknown error"));
}

// The first frame's place, its transparent index (or -1) and the size of the
// picture it lands in.
struct FirstFrame {
    int32_t left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    int transparent = -1;
    int32_t canvasWidth = 0, canvasHeight = 0;
    const ColorMapObject* colors = nullptr;
};

// Opens the GIF and reads up to the first frame's descriptor.
ImageStatus OpenFirstFrame(GifInput& input, GifPtr& gif, FirstFrame& frame) {
    int error = 0;
    gif.reset(DGifOpen(&input, ReadGifBytes, &error));
    if (!gif) return GifFailure(error);
    for (;;) {
        GifRecordType record = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) return GifFailure(gif->Error);
        if (record == TERMINATE_RECORD_TYPE) return ImageStatus::Fail("GIF holds no image");
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) return GifFailure(gif->Error);
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] == 4) {
                GraphicsControlBlock gcb;
                if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) frame.transparent = gcb.TransparentColor;
            }
            while (block) {
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) return GifFailure(gif->Error);
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) return ImageStatus::Fail("GIF holds an unknown record");
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return GifFailure(gif->Error);
        const GifImageDesc& desc = gif->Image;
        frame.left = desc.Left;
        frame.top = desc.Top;
        frame.width = desc.Width;
        frame.height = desc.Height;
        frame.interlaced = desc.Interlace;
        frame.colors = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (ImageStatus st = CheckImageSize(frame.width, frame.height, input.size, kMaxPixelsPerByte); !st) return st;
        frame.canvasWidth = std::max<int32_t>(gif->SWidth, frame.left + frame.width);
        frame.canvasHeight = std::max<int32_t>(gif->SHeight, frame.top + frame.height);
        if (ImageStatus st = CheckImageSize(frame.canvasWidth, frame.canvasHeight, input.size, kMaxPixelsPerByte); !st)
            return st;
        if (!frame.colors || !frame.colors->Colors || frame.colors->ColorCount <= 0)
            return ImageStatus::Fail("GIF has no colour table");
        return ImageStatus::Ok();
    }
}

} // namespace

ImageStatus ProbeGif(const uint8_t* data, size_t size, ImageInfo& info) {
    GifInput input{data, size, 0};
    GifPtr gif;
    FirstFrame frame;
    if (ImageStatus st = OpenFirstFrame(input, gif, frame); !st) return st;
    info.width = frame.canvasWidth;
    info.height = frame.canvasHeight;
    return ImageStatus::Ok();
}

ImageStatus DecodeGif(const uint8_t* data, size_t size, RgbaImage& out) {
    GifInput input{data, size, 0};
    GifPtr gif;
    FirstFrame frame;
    if (ImageStatus st = OpenFirstFrame(input, gif, frame); !st) return st;
    AllocateImage(out, frame.canvasWidth, frame.canvasHeight);

    // Interlaced rows arrive in four passes: every 8th from 0, every 8th
    // from 4, every 4th from 2, every 2nd from 1.
    static const int kPassStart[4] = {0, 4, 2, 1};
    static const int kPassStep[4] = {8, 8, 4, 2};
    std::vector<int32_t> order;
    order.reserve(size_t(frame.height));
    if (frame.interlaced) {
        for (int pass = 0; pass < 4; ++pass)
            for (int32_t y = kPassStart[pass]; y < frame.height; y += kPassStep[pass]) order.push_back(y);
    } else {
        for (int32_t y = 0; y < frame.height; ++y) order.push_back(y);
    }

    const ColorMapObject& map = *frame.colors;
    std::vector<GifPixelType> line(size_t(frame.width));
    for (int32_t y : order) {
        if (DGifGetLine(gif.get(), line.data(), frame.width) == GIF_ERROR) return GifFailure(gif->Error);
        uint8_t* dst = out.PixelAt(frame.left, frame.top + y);
        for (int32_t x = 0; x < frame.width; ++x, dst += 4) {
            const int index = line[size_t(x)];
            if (index < map.ColorCount) {
                const GifColorType& c = map.Colors[index];
                dst[0] = c.Red;
                dst[1] = c.Green;
                dst[2] = c.Blue;
            } else {
                dst[0] = dst[1] = dst[2] = 0; // an index past the table shows black
            }
            dst[3] = index == frame.transparent ? 0 : 255;
        }
    }
    return ImageStatus::Ok();
}

} // namespace tarnel::image_detail
