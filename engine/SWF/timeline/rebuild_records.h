#pragma once
// What the library pass collects from one timeline for the script
// generators: one record per frame, placement, removal, sound start and
// button record, plus the bookkeeping lists and the library-name rule.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/SWF/timeline/filter_records.h"
#include "engine/core/catalog.h"
#include "engine/core/records.h"

namespace tarnel {

// Bounds in whole pixels (twips / 20, truncated).
struct PixelBounds {
    int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};

// An edit-text placement: the field and what its font adds.
struct TextFieldInfo {
    const EditTextDef* field = nullptr;
    bool hasFont = false;
    bool italic = false, bold = false;
    std::string fontName;
};

struct PlaceRecord {
    bool hasClipActions = false, hasClipDepth = false, hasName = false, hasRatio = false;
    bool hasColorTransform = false, hasMatrix = false, hasCharacter = false, move = false;
    bool hasFilterList = false, hasBlendMode = false, hasCacheAsBitmap = false;
    bool isButton = false, isEditText = false;
    uint16_t depth = 0, characterId = 0;
    Matrix matrix;
    CxForm colorTransform;
    uint16_t ratio = 0;
    std::string instanceName;
    uint16_t clipDepth = 0;
    std::string clipActionText;
    std::vector<Filter> filters;
    uint8_t blendMode = 0;
    TextFieldInfo textInfo;
    PixelBounds bounds;
    std::string libraryName; // empty: the character has none
    int kind = KindMissing;  // ItemKind of the placed character
    std::string buttonActionText;
};

struct RemoveRecord {
    uint16_t characterId = 0; // 0 for RemoveObject2
    uint16_t depth = 0;
    uint32_t removedAt = 0;
    uint32_t replacedAt = 0;
};

struct FrameSoundRecord {
    uint16_t symbolId = 0;   // the sound id, or the timeline id of a stream
    std::string libraryName; // empty: the sound is not in the library
    bool isEvent = true;
    std::optional<SoundInfo> soundInfo;
};

struct FrameRecord {
    uint32_t frameIndex = 0;
    std::vector<std::shared_ptr<PlaceRecord>> places;
    std::vector<FrameSoundRecord> sounds;
    std::optional<FrameLabelRec> label;
    std::string actionText; // every DoAction and DoInitAction of the frame, in record order
    bool HasPlaces() const { return !places.empty(); }
    bool HasSounds() const { return !sounds.empty(); }
    bool HasLabel() const { return label.has_value(); }
    bool HasAction() const { return !actionText.empty(); }
};

struct ButtonLayerRecord {
    bool hasBlendMode = false, hasFilterList = false, hasColorTransform = false;
    bool inHitTest = false, inDown = false, inOver = false, inUp = false;
    uint16_t characterId = 0, placeDepth = 0;
    Matrix matrix;
    CxForm colorTransform;
    std::vector<Filter> filters;
    uint8_t blendMode = 0;
    PixelBounds bounds;
    std::string libraryName;
    const ButtonSoundDef* buttonSound = nullptr; // the carrier record only
};

// (character id, depth) of what is on the stage.
class PlacedTable {
public:
    void Place(uint16_t id, uint16_t depth) { pairs_.push_back({id, depth}); }
    void Remove(uint16_t depth);
    size_t Size() const { return pairs_.size(); }

private:
    std::vector<std::pair<uint16_t, uint16_t>> pairs_;
};

// The ExportAssets records of the main timeline; a record whose first entry
// names the same id as the first entry of a listed one is left out.
class ExportList {
public:
    void Add(const AssetListRec& rec);
    const std::vector<const AssetListRec*>& Records() const { return records_; }
    bool Empty() const { return records_.empty(); }

private:
    std::vector<const AssetListRec*> records_;
};

// The library name of a character ("shape12", "text7", ...) and its kind;
// empty for kinds without one (imported or missing ids among them).
struct LibraryName {
    std::string name;
    int kind = KindMissing;
};
LibraryName LibraryNameOf(const Catalog& catalog, uint32_t id);

// The bounds of a character's defining record, in pixels.
PixelBounds CharacterBounds(const Catalog& catalog, uint32_t id);

} // namespace tarnel
