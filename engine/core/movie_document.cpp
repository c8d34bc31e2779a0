/*
 * Creates, loads and edits movie documents. CreateDocument records the path and whether a file
 * exists there. LoadDocument opens the file, and LoadDocumentFrom decodes the image and frame
 * header, then walks the main timeline into the parser, once per parser. GetHeader turns the frame
 * header into pixels and frames per second. The SetMovie helpers read that header, change one
 * field and hand it back to SetHeader, which writes it to the parser and marks the document
 * modified.
 */
#include "engine/core/movie_document.h"

#include <algorithm>
#include <cmath>
#include <unistd.h>

#include "engine/core/timeline_walk.h"

namespace tarnel {

std::unique_ptr<MovieDocument> CreateDocument(const std::string& path, SourceKind kind) {
    auto doc = std::make_unique<MovieDocument>();
    doc->path = path;
    doc->kind = kind;
    doc->fileExists = ::access(path.c_str(), F_OK) == 0;
    return doc;
}

Status LoadDocumentFrom(MovieDocument& doc, const ByteSource& src, EventChannel* events, AbcScriptLister abcScripts) {
    MovieParser& p = *doc.parser;
    // A parser that is already loaded is left as it is, and the call returns Ok without reading
    // again.
    if (p.loaded) return Status::Ok();
    p.Reset();
    LoadLimits limits;
    limits.maxBodyBytes = doc.maxBodyBytes;
    limits.cancel = events;
    // Each failure resets the parser, so loaded stays false and a later call starts from a clean
    // state.
    if (Status st = LoadMovieImage(src, doc.kind, p.image, limits); !st) {
        p.Reset();
        return st;
    }
    if (Status st = ReadFrameHeader(p.image, p.frame); !st) {
        p.Reset();
        return st;
    }
    p.reader = BitReader(p.image.Body(), p.image.BodySize());
    // The reader starts at the first record after the frame header.
    p.reader.SeekByte(p.frame.firstRecordOffset);
    WalkOptions opts;
    opts.events = events;
    opts.abcScripts = abcScripts;
    WalkMainTimeline(p, opts);
    p.loaded = true;

    // shortName is the part after the last '/', or the whole path when there is none.
    size_t slash = doc.path.find_last_of('/');
    doc.shortName = slash == std::string::npos ? doc.path : doc.path.substr(slash + 1);
    doc.tagCount = p.topLevelTagCount;
    return Status::Ok();
}

Status LoadDocument(MovieDocument& doc, EventChannel* events, AbcScriptLister abcScripts) {
    if (doc.parser->loaded) return Status::Ok();
    auto src = FileSource::Open(doc.path);
    if (!src) return Status::Fail("cannot open the file for reading");
    return LoadDocumentFrom(doc, *src, events, abcScripts);
}

MovieHeaderInfo GetHeader(const MovieParser& p) {
    MovieHeaderInfo info;
    info.version = p.image.version;
    info.signature = p.image.signature;
    info.isCompressed = p.image.signature == 'C';
    info.fileLength = p.image.fileLength;
    if (p.backgroundBody) {
        const uint8_t* c = p.image.Body() + *p.backgroundBody;
        info.backgroundR = c[0];
        info.backgroundG = c[1];
        info.backgroundB = c[2];
    }
    // Twips become pixels by integer division by 20, which truncates: 11010 gives 550, which
    // SetHeader writes back as 11000.
    info.xmin = p.frame.frameSize.xmin / 20;
    info.xmax = p.frame.frameSize.xmax / 20;
    info.ymin = p.frame.frameSize.ymin / 20;
    info.ymax = p.frame.frameSize.ymax / 20;
    info.frameRate = static_cast<float>(p.frame.frameRate / 256.0);
    info.frameCount = p.frame.frameCount;
    info.tagCount = p.topLevelTagCount;
    return info;
}

void SetHeader(MovieDocument& doc, const MovieHeaderInfo& info) {
    MovieParser& p = *doc.parser;
    // The three colour bytes are patched in the loaded image, and also in the catalog's
    // SetBackgroundColor record when there is one.
    if (p.backgroundBody) {
        uint8_t* c = p.image.bytes.data() + 8 + *p.backgroundBody;
        c[0] = info.backgroundR;
        c[1] = info.backgroundG;
        c[2] = info.backgroundB;
    }
    if (Record* bg = p.catalog.backgroundColor) {
        if (auto* rgb = bg->As<SetBackgroundColorRec>()) {
            rgb->r = info.backgroundR;
            rgb->g = info.backgroundG;
            rgb->b = info.backgroundB;
        }
    }
    p.frame.frameSize = {info.xmin * 20, info.xmax * 20, info.ymin * 20, info.ymax * 20};
    // The frame rate becomes 8.8 fixed point, truncated and clamped: 23.976 gives 6137, and a
    // negative rate gives 0.
    double raw = std::trunc(static_cast<double>(info.frameRate) * 256.0);
    p.frame.frameRate = static_cast<uint16_t>(std::clamp(raw, 0.0, 65535.0));
    doc.modified = true;
}

void SetMovieWidth(MovieDocument& doc, int32_t width) {
    MovieHeaderInfo h = GetHeader(*doc.parser);
    // The width is in pixels and counted from xmin, which stays unchanged.
    h.xmax = h.xmin + width;
    SetHeader(doc, h);
}

void SetMovieHeight(MovieDocument& doc, int32_t height) {
    MovieHeaderInfo h = GetHeader(*doc.parser);
    h.ymax = h.ymin + height;
    SetHeader(doc, h);
}

void SetMovieBackground(MovieDocument& doc, uint32_t oleColor) {
    MovieHeaderInfo h = GetHeader(*doc.parser);
    // Red is read from the low byte, so 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF.
    h.backgroundR = oleColor & 0xff;
    h.backgroundG = (oleColor >> 8) & 0xff;
    h.backgroundB = (oleColor >> 16) & 0xff;
    SetHeader(doc, h);
}

void SetMovieFrameRate(MovieDocument& doc, double rate) {
    MovieHeaderInfo h = GetHeader(*doc.parser);
    h.frameRate = static_cast<float>(rate);
    SetHeader(doc, h);
}

} // namespace tarnel
