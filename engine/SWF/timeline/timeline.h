#pragma once
// CTimeline: the script that rebuilds one timeline (the main movie or a
// sprite's symbol) from the records the library pass collected: one layer
// per depth, keyframes where characters are placed, changed or removed,
// shape tweens for morphs, mask layers, and layers for labels, frame
// scripts and sounds.
//
// A record that cannot be laid out (two placements at one depth in a frame,
// a character without a library name, an empty label) skips that element
// and is listed in Notes(); the rest of the timeline is still generated.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/SWF/timeline/rebuild_records.h"

namespace tarnel {

class CTimeline {
public:
    // Receives the finished script; false when it could not be written.
    using ScriptSink = std::function<bool(std::string_view script)>;
    using ProgressFn = std::function<void(int percent)>;

    // The export level is carried for the caller; every run is a full one.
    void SetFullMode(uint8_t level = 1) { level_ = level; }
    // 19 for an empty list, else 0. Clears every per-timeline state.
    int ResetFrames(std::vector<FrameRecord> frames);
    void ResetRemoveObject(std::vector<RemoveRecord> removes) { removes_ = std::move(removes); }
    // 0 for the main timeline, else the sprite id.
    void SetSymbolId(uint16_t id) { symbolId_ = id; }
    // The sprite's symbol already exists (made ahead, so that timelines
    // defined earlier can place it); only its timeline is filled.
    void SetSymbolDeclared(bool declared) { symbolDeclared_ = declared; }
    void SetProgress(ProgressFn progress) { progress_ = std::move(progress); }

    // Builds the script. 0 on success, 19 without frames.
    int PerformFrames();
    // PerformFrames, then hands the script to sink: 1 without frames (nothing
    // written), 22 when the sink fails, else 0.
    int FlushToFile(const ScriptSink& sink);

    const std::string& Script() const { return script_; }
    const std::vector<std::string>& Notes() const { return notes_; }

private:
    struct DepthState;
    void Line(std::string_view text);
    void Note(const std::string& text);
    void BuildPlaceObjectsTable();
    std::vector<const PlaceRecord*> PlacesAt(uint32_t frame, uint16_t depth) const;
    void NewLayer(const std::string& name);
    void LayoutDepth(const std::string& layer, uint16_t depth, const std::vector<uint32_t>& frames, bool maskLayer);
    void MakeMaskLayer(uint16_t maskDepth, uint16_t clipDepth, const std::vector<uint32_t>& frames);
    void SelectElement(uint32_t frame);
    void ElementLines(const PlaceRecord& p, const Matrix* matrix, const CxForm* cx);
    void PlaceSymbol(uint32_t frame, const PlaceRecord& p, const Matrix& m, const CxForm* cx);
    void PlaceText(uint32_t frame, const PlaceRecord& p, const Matrix& m, const CxForm* cx);
    void ChangeElement(uint32_t frame, const PlaceRecord& p, const Matrix& m, const CxForm* cx);
    void MorphRun(uint32_t start, uint32_t end);
    bool ExtraLayer(bool& made, const char* name, uint32_t frame);
    void ProcessFrameLabel();
    void ProcessFrameAction();
    void ProcessSound();
    void ProcessRemoveObject();

    uint8_t level_ = 1;
    uint16_t symbolId_ = 0;
    bool symbolDeclared_ = false;
    std::vector<FrameRecord> frames_;
    std::vector<RemoveRecord> removes_;
    std::map<uint16_t, std::vector<uint32_t>> m_mapTlContainer;
    std::map<uint16_t, std::vector<std::string>> maskLayersOfDepth_;
    bool layerTaken_ = false; // the document's first layer became a depth's layer
    bool soundLayerMade_ = false, labelLayerMade_ = false, actionLayerMade_ = false;
    int maskCounter_ = 0;
    std::string script_;
    std::vector<std::string> notes_;
    ProgressFn progress_;
};

// Holds the timeline generator of one run.
class CTimelinePtr {
public:
    CTimelinePtr() : timeline_(std::make_unique<CTimeline>()) {}
    CTimeline* operator->() const { return timeline_.get(); }
    CTimeline& operator*() const { return *timeline_; }

private:
    std::unique_ptr<CTimeline> timeline_;
};

// The text of an edit text's initial text as the field shows it: every
// tag removed and the character entities decoded.
std::string PlainFieldText(std::string_view markup);

} // namespace tarnel
