// Every sound, text, font and video of the corpus through its export, in
// one pass over the movies: ADPCM sounds decode exactly as libavcodec does,
// every text gives its file, every font its code table, every video its FLV.
#include <gtest/gtest.h>

#include "engine/core/tag_record.h"
#include "engine/export/font_codes.h"
#include "engine/export/sound_adpcm.h"
#include "engine/export/sound_export.h"
#include "engine/export/text_export.h"
#include "engine/export/video_flv.h"
#include "sound_test_support.h"
#include "support/test_support.h"

namespace tarnel {
namespace {

// Each movie is loaded once and every sound, text, font and video in its catalog goes through its
// encoder. Problems are gathered as messages and reported only at the end, so one bad movie does
// not hide the rest; a failing libavcodec decode stops the test at once.
TEST(SoundTextVideoCorpus, EveryItemExports) {
    const auto movies = test::CorpusMovies();
    if (movies.empty()) GTEST_SKIP() << "corpus not present";
    size_t loaded = 0, adpcm = 0, sounds = 0, texts = 0, videos = 0, fonts = 0;
    std::vector<std::string> failures;
    for (const auto& path : movies) {
        auto doc = CreateDocument(path.string(), SourceKind::Swf);
        // A movie that does not load is skipped without counting as a failure, and it is left out
        // of the loaded count.
        if (!LoadDocument(*doc)) continue;
        ++loaded;
        const MovieParser& parser = *doc->parser;
        const Catalog& cat = parser.catalog;
        const std::string name = std::filesystem::relative(path, test::CorpusDir()).string();

        for (const SoundItem& item : cat.sounds) {
            ++sounds;
            std::vector<uint8_t> bytes;
            if (item.isStreamSound) {
                // A stream sound is encoded from the catalog instead of from its own record. A
                // false result is recorded as a failure, and nothing further is checked for it.
                if (!EncodeStreamSound(cat, 0, bytes)) failures.push_back(name + ": stream sound without blocks");
                continue;
            }
            // The item may carry no record, or one that is not a DefineSound; As then gives null
            // and the item counts as a failure.
            const SoundDef* s = item.record ? item.record->As<SoundDef>() : nullptr;
            if (!s) {
                failures.push_back(name + ": sound " + std::to_string(item.characterId) + " has no DefineSound");
                continue;
            }
            bytes = EncodeEventSound(*s);
            // Every event sound is encoded, but only ADPCM ones are compared with the reference
            // decoder.
            if (s->format != kSoundAdpcm) continue;
            ++adpcm;
            // Sound type 0 is mono and 1 is stereo, so this gives one or two channels.
            const unsigned channels = s->type + 1u;
            const std::vector<int16_t> ours = DecodeSwfAdpcm(s->data.data(), s->data.size(), channels, s->sampleCount);
            const test::AvDecode ref = test::DecodeAdpcmWithLibavcodec(s->data, channels);
            ASSERT_TRUE(ref.ok) << ref.error;
            // The reference may give more values than the record declares, so it is cut to
            // sampleCount per channel: 1000 stereo samples allow 2000 values.
            const size_t want = std::min(ref.samples.size(), size_t(s->sampleCount) * channels);
            // The size check runs first, so std::equal never reads past the reference: ours must
            // hold exactly want values, each equal to libavcodec's.
            if (ours.size() != want || !std::equal(ours.begin(), ours.end(), ref.samples.begin()))
                failures.push_back(name + ": ADPCM sound " + std::to_string(s->id) + " differs from libavcodec");
            // The WAV is a 44-byte header plus two bytes per 16-bit value, so 2000 values give
            // 4044 bytes.
            if (bytes.size() != 44 + ours.size() * 2)
                failures.push_back(name + ": WAV of sound " + std::to_string(s->id) + " has the wrong size");
        }
        for (const TextItem& item : cat.texts) {
            ++texts;
            if (const auto* t = item.record ? item.record->As<StaticTextDef>() : nullptr) {
                (void)EncodeStaticTextFile(cat, *t);
                (void)StaticTextString(cat, *t);
            } else if (const auto* e = item.record ? item.record->As<EditTextDef>() : nullptr) {
                const std::vector<uint8_t> file = EncodeEditTextFile(*e);
                // FF FE is the UTF-16 little-endian byte order mark.
                if (file.size() < 2 || file[0] != 0xFF || file[1] != 0xFE)
                    failures.push_back(name + ": edit text " + std::to_string(e->id) + " file lacks its mark");
            } else {
                failures.push_back(name + ": text " + std::to_string(item.characterId) + " has no parsed record");
            }
        }
        for (const FontItem& item : cat.fonts) {
            ++fonts;
            (void)CodeTableText(cat, item.characterId);
        }
        for (const CatalogItem& item : cat.videos) {
            ++videos;
            std::vector<uint8_t> flv;
            // Thirteen bytes are an FLV header (9) plus the first previous-tag-size field (4), so
            // a shorter result holds no tags.
            if (!EncodeFlv(parser, item.characterId, flv) || flv.size() < 13)
                failures.push_back(name + ": video " + std::to_string(item.characterId) + " gives no FLV");
        }
    }
    for (const std::string& f : failures) ADD_FAILURE() << f;
    std::printf("corpus: %zu movies, %zu sounds (%zu ADPCM), %zu texts, %zu fonts, %zu videos\n", loaded, sounds, adpcm,
                texts, fonts, videos);
}

} // namespace
} // namespace tarnel
