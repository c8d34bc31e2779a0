#pragma once
// Reading single-item SWF files back and checking them: the record codes,
// the declared length, the shape of each kind's record list and the
// character ids they refer to.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/movie_builder.h"
#include "engine/core/movie_document.h"
#include "engine/core/record_write.h"
#include "support/raw_record.h"

namespace tarnel::test {

// A written single-item SWF as our loader reads it.
struct ReadBack {
    std::vector<uint8_t> bytes;
    std::unique_ptr<MovieDocument> doc;
    const Catalog& Cat() const { return doc->parser->catalog; }
    const std::vector<RecordPtr>& Tags() const { return Cat().mainTags; }
    std::vector<uint16_t> Codes() const;
    // The records of a code, in order.
    std::vector<const Record*> All(uint16_t code) const;
};

// Loads the bytes; "" when they read back whole with a matching length
// field, else what is wrong (doc may then be null).
// Sprites without their End are accepted when the source movie's were so.
std::string Reload(const std::vector<uint8_t>& bytes, ReadBack& out, bool spritesCutShortInSource = false);

// Character ids the file refers to (placements, sounds started, button
// characters and sounds, text and edit-text fonts, bitmap fills, font
// infos; exported names are not needs) that `source` defines but the file does not.
// withSounds false leaves out references to sounds. When `definedIn` is
// given, only ids in it count as defined by the source (a frame's file can
// only hold what the movie defined up to that frame).
std::set<uint16_t> DanglingIds(const ReadBack& file, const Catalog& source, bool withSounds = true,
                               const std::set<uint16_t>* definedIn = nullptr);
// Ids the main timeline defines before its n-th ShowFrame (nested included).
std::set<uint16_t> DefinedBeforeFrame(const Catalog& source, uint32_t n);

// Checks the record list of a file made for an item of `list` (the
// single-item SWF list codes) against the layout of its kind; "" when it
// fits, else the first mismatch.
std::string CheckLayout(const ReadBack& file, int list, const Catalog& source, size_t index);

// Text of a code list, for messages.
std::string CodesText(const std::vector<uint16_t>& codes);

} // namespace tarnel::test
