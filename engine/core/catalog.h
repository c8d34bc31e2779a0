#pragma once
// The catalog of one movie: every parsed record in file order per timeline,
// the character table, and the twelve item lists a client browses.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/display_list.h"
#include "engine/core/record_cursor.h"
#include "engine/core/records.h"

namespace tarnel {

// Kind of a character by its defining tag.
enum ItemKind : int {
    KindMissing = -1,
    KindOther = 0,
    KindImage = 1,
    KindShape = 2,
    KindMorph = 3,
    KindSound = 4,
    KindVideo = 5,
    KindFont = 6,
    KindText = 7,
    KindButton = 8,
    KindSprite = 9,
    KindImported = 12,
};
// The kind a defining tag code gives (0 for other codes).
int ItemKindOfCode(uint16_t code);
// "image%d", "shape%d", ... with the id; "" for kinds without a stem.
std::string DefaultFileStem(int kind, uint32_t id);

// Fields every listed character has (all kinds but frames and scripts).
struct CatalogItem {
    uint32_t characterId = 0;
    uint16_t tagCode = 0;
    std::string tagTypeName;
    uint32_t dataOffset = 0; // of the record header in the movie image
    uint32_t dataSize = 0;   // body length + header size
    Rect bounds;
    const Record* record = nullptr;
};

struct ImageItem : CatalogItem {
    uint8_t format = 0; // 0 BMP, 1 JPEG, 2 PNG, 3 PCX
};

struct SoundItem : CatalogItem {
    uint8_t format = 0, sampleRate = 0, sampleSize = 0, sampleType = 0;
    uint32_t sampleCount = 0;
    bool isStreamSound = false;
};

struct FontItem : CatalogItem {
    std::string fontName;
    uint8_t encoding = 0; // 1 ANSI, 2 ShiftJIS, 0 other
    uint8_t languageCode = 0;
    bool isItalic = false, isBold = false;
    const Record* info = nullptr; // DefineFontInfo/2 attached to this font
};

struct TextItem : CatalogItem {
    bool hasColor = false;
    Rgba color;
    bool hasText = false;
    std::string initialText;
    bool hasFont = false;
    uint16_t fontId = 0;
};

struct FrameItem {
    uint32_t index = 0;   // 0-based; reported 1-based
    uint16_t ownerId = 0; // 0 main timeline, else the sprite id
    // Frames whose display list did not change share one set of rows, and
    // an entry that did not change shares its row with earlier frames.
    std::shared_ptr<const std::vector<std::shared_ptr<const FrameRow>>> rows;
    size_t RowCount() const { return rows ? rows->size() : 0; }
    const FrameRow* Row(size_t i) const { return rows && i < rows->size() ? (*rows)[i].get() : nullptr; }
};

struct SpriteItem : CatalogItem {
    uint16_t frameCount = 0;
    std::vector<FrameItem> subFrames;
};

// A decoded ABC block kept with the catalog, so that class texts are printed
// from the model made once while the movie was parsed. Made by the ABC reader.
struct AbcModelHandle {
    virtual ~AbcModelHandle() = default;
};

struct ScriptItem {
    uint32_t ownerId = 0;
    uint8_t ownerKind = 0; // 8 button, 9 sprite, 12/26/59/70 main timeline, 13 ABC
    std::string name;
    std::vector<uint32_t> recordedIds;
    // The top-level DoInitAction's sprite when it belongs to this item, else 0.
    uint32_t initSpriteId = 0;
    // ABC classes: the DoABC record and the script trait's index in its block.
    const Record* abcRecord = nullptr;
    uint32_t abcTrait = 0;
    std::shared_ptr<const AbcModelHandle> abcModel;
    // The id a client sees: the owner, or the last recorded id when the owner is 0.
    uint32_t ReportedId() const { return ownerId != 0 || recordedIds.empty() ? ownerId : recordedIds.back(); }
};

struct FrameLabelEntry {
    std::string name;
    uint32_t frame = 0; // 1-based number of the frame it labels
};

// Limits that keep hostile movies bounded.
struct CatalogLimits {
    size_t maxRecordsPerTimeline = 1'000'000;
    size_t maxRecordsTotal = 4'000'000;
    int maxSpriteDepth = 32;
    size_t maxFrameRows = 4'000'000; // rows over all frame snapshots
};

// What the ABC reader makes of one DoABC block: the qualified name of every
// script trait in order (one script item each) and the decoded model, or the
// reason the block could not be read.
struct AbcListing {
    std::vector<std::string> names;
    std::shared_ptr<const AbcModelHandle> model;
    std::string error;
};
// Without a lister DoABC records register no script items.
using AbcScriptLister = AbcListing (*)(const DoAbcRec& abc);

struct Catalog {
    std::vector<RecordPtr> mainTags;
    uint32_t mainFrameCount = 0;
    // One slot per UI16 id, made on first use.
    std::vector<const Record*> characters;

    Record* jpegTables = nullptr;
    Record* backgroundColor = nullptr; // the first one; the header setters change it
    Record* lastStreamHead = nullptr;
    Record* fileAttributes = nullptr;

    std::vector<ImageItem> images;
    std::vector<CatalogItem> shapes, morphs;
    std::vector<SoundItem> sounds;
    std::vector<CatalogItem> videos;
    std::vector<FontItem> fonts;
    std::vector<TextItem> texts;
    std::vector<CatalogItem> buttons;
    std::vector<SpriteItem> sprites;
    std::vector<FrameItem> frames;
    std::vector<ScriptItem> scripts;
    std::vector<CatalogItem> others;

    std::unordered_map<uint16_t, const Record*> fontInfo; // font id -> DefineFontInfo/2
    std::unordered_set<uint16_t> importedIds;
    std::unordered_map<uint32_t, std::vector<FrameLabelEntry>> labels; // timeline owner -> labels

    // How the walk ended: End, or the reason it stopped early.
    WalkStop stop = WalkStop::End;
    size_t stopOffset = 0; // image offset
    std::string stopDetail;
    // Timelines inside sprites that did not end with End (image offset of the sprite, reason).
    std::vector<std::pair<size_t, WalkStop>> spriteFaults;
    // DoABC blocks that could not be read (image offset of the record, reason).
    std::vector<std::pair<size_t, std::string>> abcFaults;
    size_t recordCount = 0;      // all timelines
    size_t genericFallbacks = 0; // records kept whole because their structure did not fit

    const Record* Lookup(uint32_t id) const;
    // ItemKind of an id: by its record, 12 when imported, -1 without either.
    int KindOf(uint32_t id) const;
    std::string FileStem(uint32_t id) const;
    // Records of a timeline: 0 = main, a sprite id = its children; else null.
    const std::vector<RecordPtr>* TimelineOf(uint32_t id) const;
    bool HasSoundStreamBlock(uint32_t timelineId) const;
    // Whether a timeline holds DoAction/DoInitAction or a placement with clip
    // actions; for a button, whether it has actions.
    bool HasActions(uint32_t id) const;
    const ScriptItem* FindScript(uint32_t ownerId) const;

    void Reset() { *this = Catalog{}; }
};

// Whether a DefineButton/DefineButton2 carries actions.
bool ButtonHasActions(const Record& rec);

} // namespace tarnel
