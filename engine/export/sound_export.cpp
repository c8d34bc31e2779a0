/*
 * Turns sound items into file bytes and writes them. EncodeEventSound handles event sounds: it
 * decodes ADPCM to WAV through DecodeSwfAdpcm and EncodeWav, and otherwise returns the stored
 * data. EncodeStreamSound walks a timeline, tracks the compression named by the latest stream
 * head, and joins the block bodies. ExportSoundFile chooses between the two by id and hands the
 * bytes to WriteExportFile.
 */
#include "engine/export/sound_export.h"

#include "engine/core/tag_record.h"
#include "engine/export/sound_adpcm.h"
#include "engine/export/sound_wav.h"

namespace tarnel {
namespace {

// The compression of a stream head, parsed or kept as bytes.
int StreamFormatOf(const Record& head) {
    // A parsed head reports its compression. An unparsed head has it in the high four bits of its
    // second body byte. A body shorter than two bytes gives -1.
    if (const auto* h = head.As<SoundStreamHeadRec>()) return h->Compression();
    if (const auto* g = head.As<GenericTag>(); g && g->body.size() >= 2) return g->body[1] >> 4;
    return -1;
}

// Both versions of the stream head set the format for the blocks that follow.
bool IsStreamHead(const Record& r) { return r.Code() == tag::SoundStreamHead || r.Code() == tag::SoundStreamHead2; }

} // namespace

std::vector<uint8_t> EncodeEventSound(const SoundDef& sound) {
    if (sound.format == kSoundAdpcm) {
        // A type of 0 gives 1 channel and a type of 1 gives 2. DecodeSwfAdpcm returns no samples
        // for any other count, which still yields a WAV header with an empty data chunk.
        const unsigned channels = sound.type + 1u;
        const std::vector<int16_t> samples =
            DecodeSwfAdpcm(sound.data.data(), sound.data.size(), channels, sound.sampleCount);
        return EncodeWav(channels, WavSampleRate(sound.rate), samples);
    }
    if (sound.format == kSoundMp3)
        return sound.data.size() > 2 ? std::vector<uint8_t>(sound.data.begin() + 2, sound.data.end())
                                     : std::vector<uint8_t>{};
    return sound.data;
}

bool EncodeStreamSound(const Catalog& catalog, uint32_t timelineId, std::vector<uint8_t>& out) {
    // out is emptied first, so a false return always leaves it empty.
    out.clear();
    const std::vector<RecordPtr>* timeline = catalog.TimelineOf(timelineId);
    // An id without a timeline fails before any block is read.
    if (!timeline) return false;
    // The blocks follow the format of the head before them; without one, the
    // movie's last head decides, and MP3 (by far the usual) is assumed last.
    int format = catalog.lastStreamHead ? StreamFormatOf(*catalog.lastStreamHead) : -1;
    bool any = false;
    for (const RecordPtr& r : *timeline) {
        // A head met on the timeline changes the format for the blocks after it.
        if (IsStreamHead(*r)) {
            format = StreamFormatOf(*r);
            continue;
        }
        if (r->Code() != tag::SoundStreamBlock) continue;
        // This is set before the body is checked, so a block that did not parse as GenericTag
        // still makes the result true while adding no bytes.
        any = true;
        const auto* block = r->As<GenericTag>();
        if (!block) continue;
        const bool mp3 = format == kSoundMp3 || format < 0;
        const size_t skip = mp3 ? 4 : 0;
        // A body no longer than the skipped part adds nothing; for example, a 4-byte MP3 block
        // adds nothing.
        if (block->body.size() > skip) out.insert(out.end(), block->body.begin() + long(skip), block->body.end());
    }
    return any;
}

Status ExportSoundFile(const MovieParser& parser, uint32_t id, const std::string& path) {
    const Catalog& catalog = parser.catalog;
    std::vector<uint8_t> bytes;
    // Id 0 is never looked up; it names the main timeline.
    const Record* rec = id == 0 ? nullptr : catalog.Lookup(id);
    // Id 0 and sprite ids take the stream path, and a sprite id uses that sprite's own timeline.
    if (id == 0 || (rec && rec->Code() == tag::DefineSprite)) {
        if (!EncodeStreamSound(catalog, id, bytes))
            return Status::Fail(id == 0 ? std::string("the main timeline has no stream sound")
                                        : "sprite " + std::to_string(id) + " has no stream sound");
    } else if (const SoundDef* sound = rec ? rec->As<SoundDef>() : nullptr) {
        bytes = EncodeEventSound(*sound);
    } else {
        return Status::Fail("no sound with id " + std::to_string(id));
    }
    // Both paths end here, and the bytes are handed to WriteExportFile even when there are none.
    return WriteExportFile(path, bytes);
}

} // namespace tarnel
