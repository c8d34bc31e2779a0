/*
 * Test helpers that turn hand-built records or raw bytes into a loaded MovieDocument and report
 * the first difference between two catalogs as text. LoadRecords builds a movie with BuildMovie
 * and hands it to LoadMovieBytes, which loads from memory under a fixed name. The comparison
 * functions return an empty string for equal input, so callers test for emptiness and append the
 * text to a failure message. TimelineDifference descends into sprites. ItemListDifference checks
 * the shared fields of each item list, then fields specific to each type, then frame rows and
 * scripts.
 */
#pragma once
// Loading movies built in code into a catalog, and comparing two catalogs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/byte_source.h"
#include "engine/core/movie_builder.h"
#include "engine/core/movie_document.h"
#include "engine/core/record_write.h"

namespace tarnel::test {

inline std::unique_ptr<MovieDocument> LoadMovieBytes(const std::vector<uint8_t>& bytes,
                                                     EventChannel* events = nullptr) {
    auto doc = CreateDocument("memory.swf", SourceKind::Swf);
    // The source points into the caller's vector, so that vector must stay alive while
    // LoadDocumentFrom runs.
    MemorySource src(bytes.data(), bytes.size());
    Status st = LoadDocumentFrom(*doc, src, events);
    // Any failing load status becomes a null pointer, so callers only need to test the returned
    // pointer.
    if (!st) return nullptr;
    return doc;
}

inline std::unique_ptr<MovieDocument> LoadRecords(const std::vector<RawRecord>& records, MovieLayout layout = {}) {
    return LoadMovieBytes(BuildMovie(layout, records));
}

// A body built with a BitWriter lambda.
template <class F>
std::vector<uint8_t> Body(F&& f) {
    // The lambda writes the fields in order into one writer, and the bytes it collected are
    // returned as the record body.
    BitWriter w;
    f(w);
    return w.Take();
}

// First difference between two timelines, or "" when they hold the same records.
inline std::string TimelineDifference(const std::vector<RecordPtr>& a, const std::vector<RecordPtr>& b,
                                      const std::string& where = "main") {
    // Sizes are checked first, so an extra or missing record is reported as a count and never as a
    // position.
    if (a.size() != b.size())
        return where + ": " + std::to_string(a.size()) + " records vs " + std::to_string(b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        if (SameRecord(*a[i], *b[i])) continue;
        const auto* sa = a[i]->As<SpriteDef>();
        const auto* sb = b[i]->As<SpriteDef>();
        // When both records are sprites with the same id, the search recurses to name the nested
        // path, for example "main/sprite5: record 2 (code 26) differs". If the children match, the
        // sprite differs in its own fields and is reported at this level.
        if (sa && sb && sa->id == sb->id) {
            std::string d = TimelineDifference(sa->children, sb->children, where + "/sprite" + std::to_string(sa->id));
            if (!d.empty()) return d;
        }
        return where + ": record " + std::to_string(i) + " (code " + std::to_string(a[i]->Code()) + ") differs";
    }
    return "";
}

inline bool SameItem(const CatalogItem& a, const CatalogItem& b) {
    return a.characterId == b.characterId && a.tagCode == b.tagCode && a.tagTypeName == b.tagTypeName &&
           a.bounds == b.bounds;
}

inline bool SameRows(const FrameItem& a, const FrameItem& b) {
    // Row counts are checked before the loop, so Row(i) is in range on both sides.
    if (a.index != b.index || a.ownerId != b.ownerId || a.RowCount() != b.RowCount()) return false;
    for (size_t i = 0; i < a.RowCount(); ++i) {
        const FrameRow &x = *a.Row(i), &y = *b.Row(i);
        if (x.depth != y.depth || x.characterType != y.characterType || x.characterId != y.characterId ||
            x.characterName != y.characterName || x.translateX != y.translateX || x.translateY != y.translateY ||
            x.scaleX != y.scaleX || x.scaleY != y.scaleY || x.rotateSkew1th != y.rotateSkew1th ||
            x.rotateSkew2nd != y.rotateSkew2nd || x.ColorTransformText() != y.ColorTransformText())
            return false;
    }
    return true;
}

// First difference between the item lists of two catalogs, or "".
inline std::string ItemListDifference(const Catalog& a, const Catalog& b) {
    // A generic lambda, so one body serves every item list type whose elements can be passed to
    // SameItem.
    auto common = [](const char* name, const auto& x, const auto& y) -> std::string {
        if (x.size() != y.size()) return std::string(name) + " count differs";
        for (size_t i = 0; i < x.size(); ++i)
            if (!SameItem(x[i], y[i])) return std::string(name) + " item " + std::to_string(i) + " differs";
        return "";
    };
    // All ten comparisons run while the initializer list is built. The loop then returns the first
    // non-empty result in the order listed.
    for (std::string d : {common("images", a.images, b.images), common("shapes", a.shapes, b.shapes),
                          common("morphs", a.morphs, b.morphs), common("sounds", a.sounds, b.sounds),
                          common("videos", a.videos, b.videos), common("fonts", a.fonts, b.fonts),
                          common("texts", a.texts, b.texts), common("buttons", a.buttons, b.buttons),
                          common("sprites", a.sprites, b.sprites), common("others", a.others, b.others)})
        if (!d.empty()) return d;
    // The common checks above already proved equal sizes, so indexing b with a's indices is in
    // range here and for sounds, fonts, texts and sprites.
    for (size_t i = 0; i < a.images.size(); ++i)
        if (a.images[i].format != b.images[i].format) return "image format differs";
    for (size_t i = 0; i < a.sounds.size(); ++i) {
        const SoundItem &x = a.sounds[i], &y = b.sounds[i];
        if (x.format != y.format || x.sampleRate != y.sampleRate || x.sampleSize != y.sampleSize ||
            x.sampleType != y.sampleType || x.sampleCount != y.sampleCount || x.isStreamSound != y.isStreamSound)
            return "sound " + std::to_string(i) + " fields differ";
    }
    for (size_t i = 0; i < a.fonts.size(); ++i) {
        const FontItem &x = a.fonts[i], &y = b.fonts[i];
        // The font info is compared only for presence, not for content.
        if (x.fontName != y.fontName || x.encoding != y.encoding || x.languageCode != y.languageCode ||
            x.isItalic != y.isItalic || x.isBold != y.isBold || (x.info == nullptr) != (y.info == nullptr))
            return "font " + std::to_string(i) + " fields differ";
    }
    for (size_t i = 0; i < a.texts.size(); ++i) {
        const TextItem &x = a.texts[i], &y = b.texts[i];
        if (x.hasColor != y.hasColor || x.color != y.color || x.initialText != y.initialText ||
            x.hasFont != y.hasFont || x.fontId != y.fontId)
            return "text " + std::to_string(i) + " fields differ";
    }
    for (size_t i = 0; i < a.sprites.size(); ++i) {
        const SpriteItem &x = a.sprites[i], &y = b.sprites[i];
        if (x.frameCount != y.frameCount || x.subFrames.size() != y.subFrames.size())
            return "sprite " + std::to_string(i) + " frames differ";
        for (size_t f = 0; f < x.subFrames.size(); ++f)
            if (!SameRows(x.subFrames[f], y.subFrames[f])) return "sprite " + std::to_string(i) + " sub-frame differs";
    }
    // Frames and scripts are not in the common lists, so their sizes are checked here before
    // indexing.
    if (a.frames.size() != b.frames.size()) return "frame count differs";
    for (size_t f = 0; f < a.frames.size(); ++f)
        if (!SameRows(a.frames[f], b.frames[f])) return "frame " + std::to_string(f) + " rows differ";
    if (a.scripts.size() != b.scripts.size()) return "script count differs";
    for (size_t i = 0; i < a.scripts.size(); ++i) {
        const ScriptItem &x = a.scripts[i], &y = b.scripts[i];
        // recordedIds is compared as a whole container, so its order and any duplicates both
        // count.
        if (x.ownerId != y.ownerId || x.ownerKind != y.ownerKind || x.name != y.name || x.recordedIds != y.recordedIds)
            return "script " + std::to_string(i) + " differs";
    }
    return "";
}

} // namespace tarnel::test
