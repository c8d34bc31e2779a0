#pragma once
// What a character needs beside itself in a single-item SWF: the bitmaps of
// its fills, the fonts of its texts, the characters a button shows or a
// sprite places, each preceded by its own needs.
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "engine/core/catalog.h"
#include "engine/export/standalone_movie.h"

namespace tarnel {

// Non-zero bitmap ids of the fill styles of a shape (DefineShape/2/3/4: the
// initial arrays and every new-styles record; DefineShape4 line fills too),
// in order, repeats included. A shape cut short yields what was read.
std::vector<uint16_t> ShapeBitmapIds(const Record& shape);
// Non-zero bitmap ids of a morph shape's fill styles.
std::vector<uint16_t> MorphBitmapIds(const Record& morph);
// Font ids named by the text records of a DefineText/2, in order.
std::vector<uint16_t> TextFontIds(const Record& text);

// The first record of a code that refers to a character (DefineButtonCxform,
// DefineButtonSound, DefineFontAlignZones), searched in the main timeline and
// then inside sprites; null when there is none.
const Record* FindRecordFor(const Catalog& catalog, uint16_t code, uint16_t id);

class DependencyWalker {
public:
    DependencyWalker(const Catalog& catalog, StandaloneMovie& movie) : c_(catalog), m_(movie) {}

    // A bitmap: the movie's JPEGTables first when the bitmap is a DefineBits
    // and the tables are not in the file yet; then the bitmap.
    void Bitmap(uint16_t id);
    void ShapeBitmaps(const Record& shape);
    void MorphBitmaps(const Record& morph);
    // A font, and for a DefineFont its DefineFontInfo.
    void Font(uint16_t id);
    void TextFonts(const Record& text);
    // Every character of the button's records with its needs, then the
    // sounds of its DefineButtonSound.
    void ButtonNeeds(const Record& button);
    // Every character the timeline places or starts, with its needs.
    void SpriteNeeds(const std::vector<RecordPtr>& timeline);
    // What a character needs, then the character itself (for a button also
    // its DefineButtonCxform and DefineButtonSound after it).
    void Character(uint16_t id);
    // The records that belong to a button and follow its definition.
    void ButtonFollowers(const Record& button);

    // Marks a character whose own record the caller appends (so a timeline
    // that places its own sprite does not pull it in twice).
    void Enter(uint16_t id) { busy_.insert(id); }

private:
    void NeedsOf(const Record& rec);

    const Catalog& c_;
    StandaloneMovie& m_;
    std::unordered_set<uint16_t> busy_; // characters whose needs are being appended
    int depth_ = 0;
};

} // namespace tarnel
