/*
 * Builds an FLV file in memory from one DefineVideoStream and the movie's stream sound. The
 * top-level records are walked once: PutTag appends each audio or video tag to a buffer, and the
 * file header is written last because its audio and video flags are known only after the walk.
 * FlvTimestamp turns the count of video frames written so far into each tag's time.
 */
#include "engine/export/video_flv.h"

#include "engine/core/tag_record.h"

namespace tarnel {
namespace {

// FLV tag types, and the header flag bits for audio and video tags.
constexpr uint8_t kFlvAudio = 8;
constexpr uint8_t kFlvVideo = 9;
constexpr uint8_t kHasAudio = 0x04, kHasVideo = 0x01;
// Sound format value found in the upper four bits of the stream format byte.
constexpr uint8_t kSoundMp3 = 2;

// Big-endian, as FLV stores its numbers.
void Put24(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(uint8_t(x >> 16));
    v.push_back(uint8_t(x >> 8));
    v.push_back(uint8_t(x));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(uint8_t(x >> 24));
    Put24(v, x & 0xFFFFFF);
}

// One tag: type, size, time (low 24 bits, then the high byte), stream 0,
// the header byte and payload, then the size of the tag.
void PutTag(std::vector<uint8_t>& out, uint8_t type, uint32_t time, uint8_t first, const uint8_t* data, size_t n) {
    // The data size counts the header byte together with the payload.
    const uint32_t dataSize = static_cast<uint32_t>(n + 1);
    out.push_back(type);
    Put24(out, dataSize);
    Put24(out, time & 0xFFFFFF);
    out.push_back(uint8_t(time >> 24));
    Put24(out, 0);
    out.push_back(first);
    out.insert(out.end(), data, data + n);
    // Previous-tag-size field: the 11 bytes of the tag header plus the data.
    Put32(out, 11 + dataSize);
}

// The stream format byte of a SoundStreamHead, parsed or kept as bytes.
bool StreamFormatByte(const Record& head, uint8_t& out) {
    if (const auto* h = head.As<SoundStreamHeadRec>()) {
        out = h->stream;
        return true;
    }
    // A head kept as raw bytes has its stream format in the second body byte.
    if (const auto* g = head.As<GenericTag>(); g && g->body.size() >= 2) {
        out = g->body[1];
        return true;
    }
    return false;
}

} // namespace

uint32_t FlvTimestamp(uint32_t frame, uint16_t frameRate88) {
    const uint64_t rate = frameRate88 ? frameRate88 : 12u << 8;
    // Example: frame 1 at 24 fps (rate 6144) is (256000 + 3072) / 6144 = 42, i.e. 41.67 ms
    // rounded; frame 3 at 12 fps (3072) is (768000 + 1536) / 3072 = 250.
    return static_cast<uint32_t>((uint64_t(frame) * 256000 + rate / 2) / rate);
}

bool EncodeFlv(const MovieParser& parser, uint32_t videoId, std::vector<uint8_t>& out) {
    out.clear();
    const Catalog& catalog = parser.catalog;
    const Record* rec = catalog.Lookup(videoId);
    const VideoStreamDef* stream = rec ? rec->As<VideoStreamDef>() : nullptr;
    if (!stream) return false;
    uint8_t audioHeader = 0;
    const bool hasHead = catalog.lastStreamHead && StreamFormatByte(*catalog.lastStreamHead, audioHeader);
    // Without a head audioHeader stays 0, so mp3 is false.
    const bool mp3 = (audioHeader >> 4) == kSoundMp3;

    std::vector<uint8_t> tags;
    uint8_t flags = 0;
    uint32_t written = 0;
    for (const RecordPtr& r : catalog.mainTags) {
        // Both kinds of tag take their time from the number of video frames written so far, so a
        // sound block carries the time of the next video frame.
        const uint32_t time = FlvTimestamp(written, parser.frame.frameRate);
        if (r->Code() == tag::SoundStreamBlock) {
            const auto* block = r->As<GenericTag>();
            // Without a head there is no format to announce, so no tag.
            if (!hasHead || !block) continue;
            // MP3 blocks lose their first four bytes, the SampleCount and SeekSamples fields.
            const size_t skip = mp3 ? 4 : 0;
            // A block with nothing left after the skip gives no tag.
            if (block->body.size() <= skip) continue;
            PutTag(tags, kFlvAudio, time, audioHeader, block->body.data() + skip, block->body.size() - skip);
            flags |= kHasAudio;
        } else if (const auto* frame = r->As<VideoFrameRec>(); frame && frame->streamId == videoId) {
            // Frame type 1 (key frame) only for the first frame written, 2 for the rest; the codec
            // takes the low four bits.
            const uint8_t frameType = written == 0 ? 1 : 2;
            PutTag(tags, kFlvVideo, time, uint8_t(frameType << 4 | (stream->codec & 0x0F)), frame->data.data(),
                   frame->data.size());
            flags |= kHasVideo;
            ++written;
            // Frames of the stream after this one are not exported, and neither is any sound after
            // it.
            if (frame->frameNum == stream->numFrames) break;
        }
    }
    // Signature, version 1, flags, header size 9, then a zero previous-tag size ahead of the first
    // tag.
    out = {'F', 'L', 'V', 1, flags};
    Put32(out, 9);
    Put32(out, 0);
    out.insert(out.end(), tags.begin(), tags.end());
    return true;
}

Status ExportFlvFile(const MovieParser& parser, uint32_t id, const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!EncodeFlv(parser, id, bytes)) return Status::Fail("no video stream with id " + std::to_string(id));
    return WriteExportFile(path, bytes);
}

} // namespace tarnel
