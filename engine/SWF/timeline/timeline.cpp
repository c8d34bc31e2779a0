/*
 * CTimeline turns one timeline's frame records into an authoring-tool script. ResetFrames loads
 * the records and clears all per-run state. PerformFrames then writes the script:
 * BuildPlaceObjectsTable groups frames by depth, LayoutDepth writes one layer per depth, and
 * MakeMaskLayer adds mask layers. Label, action and sound layers and the removals follow. Every
 * new layer is selected at index 0, and the lines after it address tl.layers[0]. Text goes to
 * script_ and skipped records go to notes_. FlushToFile runs PerformFrames and hands the script to
 * a sink.
 */
#include "engine/SWF/timeline/timeline.h"

#include <algorithm>
#include <cstdio>

#include "engine/SWF/timeline/element_style.h"
#include "engine/SWF/timeline/script_string.h"

namespace tarnel {
namespace {

// CRLF ends every line, including those from the filter, colour and blend helpers.
constexpr const char* kEnd = "\r\n";

std::string Num(double v) { return JsNumber(v); }
std::string Int(int64_t v) { return std::to_string(v); }
// Layer name of a depth: depth 12 gives "d12". MakeMaskLayer and ProcessRemoveObject find layers
// again by this name.
std::string Depth(uint16_t d) { return "d" + std::to_string(d); }

} // namespace

// The matrix and colour transform carried forward at one depth while LayoutDepth walks its frames.
struct CTimeline::DepthState {
    Matrix matrix;
    bool hasCx = false;
    CxForm cx;
};

// Returns 19 for an empty record list and 0 otherwise.
int CTimeline::ResetFrames(std::vector<FrameRecord> frames) {
    frames_ = std::move(frames);
    removes_.clear();
    m_mapTlContainer.clear();
    maskLayersOfDepth_.clear();
    layerTaken_ = false;
    soundLayerMade_ = labelLayerMade_ = actionLayerMade_ = false;
    maskCounter_ = 0;
    script_.clear();
    notes_.clear();
    return frames_.empty() ? 19 : 0;
}

void CTimeline::Line(std::string_view text) {
    script_ += text;
    script_ += kEnd;
}

void CTimeline::Note(const std::string& text) {
    notes_.push_back((symbolId_ == 0 ? std::string("main timeline") : "sprite" + std::to_string(symbolId_)) + ": " +
                     text);
}

// Maps each depth, in ascending order, to the frames that place something there. A frame with
// several placements at one depth is listed once: places at frames 0, 0 and 4 give {0, 4}.
void CTimeline::BuildPlaceObjectsTable() {
    m_mapTlContainer.clear();
    for (const FrameRecord& f : frames_)
        for (const auto& p : f.places) {
            auto& list = m_mapTlContainer[p->depth];
            if (list.empty() || list.back() != f.frameIndex) list.push_back(f.frameIndex);
        }
}

// Frame numbers index frames_ by position; a frame past the end gives an empty list.
std::vector<const PlaceRecord*> CTimeline::PlacesAt(uint32_t frame, uint16_t depth) const {
    std::vector<const PlaceRecord*> out;
    if (frame >= frames_.size()) return out;
    for (const auto& p : frames_[frame].places)
        if (p->depth == depth) out.push_back(p.get());
    return out;
}

void CTimeline::NewLayer(const std::string& name) {
    Line("tl.setSelectedLayers(0);");
    // The document's (or new symbol's) own layer becomes the first one made.
    if (layerTaken_) Line("tl.addNewLayer();");
    layerTaken_ = true;
    Line("tl.layers[0].name=" + JsString(name) + ";");
}

// Returns 19 when there are no frames. The variables are declared only for the main timeline; a
// sprite's lines use doc, lib and tl without declaring them.
int CTimeline::PerformFrames() {
    script_.clear();
    notes_.clear();
    if (frames_.empty()) return 19;
    if (symbolId_ == 0) {
        Line("var doc=fl.getDocumentDOM();");
        Line("var tl=doc.getTimeline();");
        Line("var lib=doc.library;");
        Line("var newSel=new Array();");
        Line("var lb,m,tx,r0,ta,fs;");
    }
    BuildPlaceObjectsTable();
    if (symbolId_ != 0) {
        const std::string name = JsString("sprite" + std::to_string(symbolId_));
        if (!symbolDeclared_) Line("lib.addNewItem(\"movie clip\"," + name + ");");
        Line("lib.editItem(" + name + ");");
    }
    // tl is fetched again here so that, for a sprite, the lines that follow act on the timeline
    // opened by editItem.
    Line("tl=doc.getTimeline();");
    // The timeline already has one frame, so 10 records insert 9.
    if (frames_.size() > 1) Line("tl.insertFrames(" + Int(static_cast<int64_t>(frames_.size()) - 1) + ");");

    // Keyed by clip depth, so begin() is always the lowest pending clip.
    std::map<uint16_t, std::pair<uint16_t, std::vector<uint32_t>>> pendingMasks; // clip depth -> (mask depth, frames)
    size_t done = 0;
    for (auto it = m_mapTlContainer.begin(); it != m_mapTlContainer.end(); ++it) {
        const uint16_t depth = it->first;
        const std::vector<uint32_t>& frames = it->second;
        // Only the first mask placement found at a depth is recorded; emplace keeps an earlier
        // entry with the same clip depth.
        for (uint32_t f : frames) {
            bool found = false;
            for (const PlaceRecord* p : PlacesAt(f, depth))
                if (p->hasClipDepth && p->hasCharacter) {
                    pendingMasks.emplace(p->clipDepth, std::make_pair(depth, frames));
                    found = true;
                    break;
                }
            if (found) break;
        }
        NewLayer(Depth(depth));
        LayoutDepth(Depth(depth), depth, frames, false);
        const auto next = std::next(it);
        // A mask is written once every depth up to its clip depth has its layer, because
        // MakeMaskLayer finds those layers by name. Example: mask at depth 2, clip 5, depths 2, 3,
        // 5, 7: it waits after depth 3 (next is 5) and is written after depth 5 (next is 7).
        while (!pendingMasks.empty() && (next == m_mapTlContainer.end() || pendingMasks.begin()->first < next->first)) {
            const auto mask = pendingMasks.begin();
            MakeMaskLayer(mask->second.first, mask->first, mask->second.second);
            pendingMasks.erase(mask);
        }
        ++done;
        // Example: 3 of 4 depths done reports 75; the value stays at most 98 until the final 99.
        if (symbolId_ == 0 && progress_)
            progress_(static_cast<int>(std::min<size_t>(98, 100 * done / m_mapTlContainer.size())));
    }
    ProcessFrameLabel();
    ProcessFrameAction();
    ProcessSound();
    ProcessRemoveObject();
    if (symbolId_ != 0) Line("doc.exitEditMode();");
    else if (progress_) progress_(99);
    return 0;
}

// Returns 1 when there are no frames, PerformFrames' code when it fails, and 22 when the sink
// reports failure. The script is cleared in every case.
int CTimeline::FlushToFile(const ScriptSink& sink) {
    if (frames_.empty()) return 1;
    const int rc = PerformFrames();
    if (rc != 0) {
        script_.clear();
        return rc;
    }
    const bool ok = sink(script_);
    script_.clear();
    return ok ? 0 : 22;
}

// Names are "d2$1", "d2$2" and so on. The counter runs over the whole timeline, so two masks at
// one depth get different names. Each name is stored for ProcessRemoveObject.
void CTimeline::MakeMaskLayer(uint16_t maskDepth, uint16_t clipDepth, const std::vector<uint32_t>& frames) {
    ++maskCounter_;
    const std::string name = Depth(maskDepth) + "$" + std::to_string(maskCounter_);
    NewLayer(name);
    maskLayersOfDepth_[maskDepth].push_back(name);
    LayoutDepth(name, maskDepth, frames, true);
    Line("tl.layers[0].layerType=\"mask\";");
    // Only the depths this timeline has are parented.
    for (auto it = m_mapTlContainer.upper_bound(maskDepth); it != m_mapTlContainer.end() && it->first <= clipDepth;
         ++it) {
        Line("lb=tl.findLayerIndex(" + JsString(Depth(it->first)) + ");");
        Line("if(lb!=undefined){tl.layers[lb[0]].parentLayer=tl.layers[0];tl.layers[lb[0]].layerType=\"masked\";}");
    }
}

// A depth with a mask is laid out twice, once as a normal layer and once as a mask layer. Each
// pass shows only the frames whose current character matches its own kind. Frames with other than
// one placement at the depth are noted and skipped.
void CTimeline::LayoutDepth(const std::string&, uint16_t depth, const std::vector<uint32_t>& frames, bool maskLayer) {
    DepthState st;
    bool shown = false;     // this layer shows an element at the current frame
    bool maskState = false; // the character now at the depth is a mask
    bool showsMorph = false;
    for (size_t i = 0; i < frames.size(); ++i) {
        const uint32_t f = frames[i];
        const std::vector<const PlaceRecord*> at = PlacesAt(f, depth);
        if (at.size() != 1) {
            Note("frame " + std::to_string(f) + " has " + std::to_string(at.size()) + " placements at depth " +
                 std::to_string(depth) + "; skipped");
            continue;
        }
        const PlaceRecord& p = *at[0];
        if (p.hasCharacter) {
            maskState = p.hasClipDepth;
            // A new character without move starts from an empty state; a replacement keeps the
            // earlier matrix and colour unless the record gives new ones.
            if (!p.move) st = DepthState{};
        }
        if (p.hasMatrix) st.matrix = p.matrix;
        if (p.hasColorTransform) {
            st.hasCx = true;
            st.cx = p.colorTransform;
        }
        const CxForm* cx = st.hasCx ? &st.cx : nullptr;
        // At frame 0 nothing precedes, so no blank keyframe is needed there.
        if (maskState != maskLayer) {
            // The depth now belongs to the other layer: end what this one shows.
            if (shown && f > 0) Line("tl.convertToBlankKeyframes(" + Int(f) + ");");
            shown = false;
            continue;
        }
        if (p.hasCharacter) {
            if (p.libraryName.empty()) {
                Note("frame " + std::to_string(f) + ": character " + std::to_string(p.characterId) +
                     " has no library symbol; skipped");
                if (shown && f > 0) Line("tl.convertToBlankKeyframes(" + Int(f) + ");");
                shown = false;
                continue;
            }
            if (p.isEditText) PlaceText(f, p, st.matrix, cx);
            else PlaceSymbol(f, p, st.matrix, cx);
            shown = true;
            showsMorph = p.kind == KindMorph;
            // The frame list holds only frames with placements at this depth, so a run can span
            // frame numbers that are not consecutive. Example: a morph at frame 0 with ratio moves
            // at 1, 2 and 3 gives MorphRun(0, 3), and i skips to 3.
            if (showsMorph) {
                // The morph steps that follow become one shape tween.
                size_t j = i;
                while (j + 1 < frames.size()) {
                    const auto next = PlacesAt(frames[j + 1], depth);
                    if (next.size() != 1 || next[0]->hasCharacter || !next[0]->move || !next[0]->hasRatio) break;
                    ++j;
                }
                if (j > i) {
                    MorphRun(f, frames[j]);
                    i = j;
                }
            }
        } else if (p.move) {
            if (!shown) {
                Note("frame " + std::to_string(f) + ": a change at depth " + std::to_string(depth) +
                     " with nothing placed; skipped");
                continue;
            }
            // A change that only sets the ratio of a shown morph writes nothing.
            if (showsMorph && p.hasRatio && !p.hasMatrix && !p.hasColorTransform) continue;
            // The colour transform is passed only when this record sets it, so an unchanged colour
            // is not applied again.
            ChangeElement(f, p, st.matrix, p.hasColorTransform ? cx : nullptr);
        }
    }
}

void CTimeline::SelectElement(uint32_t frame) {
    Line("newSel[0]=tl.layers[0].frames[" + Int(frame) + "].elements[0];");
    Line("doc.selectNone();doc.selection=newSel;");
}

// Matrix fields are 16.16 fixed point and translations are in twips. Example: scaleX 98304 gives a
// = 1.5 and translateX 2000 gives tx = 100. A missing scale counts as 1 and a missing rotation as
// 0.
void CTimeline::ElementLines(const PlaceRecord& p, const Matrix* matrix, const CxForm* cx) {
    if (matrix) {
        const Matrix& m = *matrix;
        const double a = m.hasScale ? m.scaleX / 65536.0 : 1.0, d = m.hasScale ? m.scaleY / 65536.0 : 1.0;
        const double b = m.hasRotate ? m.rotateSkew0 / 65536.0 : 0.0, c = m.hasRotate ? m.rotateSkew1 / 65536.0 : 0.0;
        // Set as a whole: exact, and a scale of 0 needs no inverse.
        Line("m=newSel[0].matrix;m.a=" + Num(a) + ";m.b=" + Num(b) + ";m.c=" + Num(c) + ";m.d=" + Num(d) +
             ";m.tx=" + Num(m.translateX / 20.0) + ";m.ty=" + Num(m.translateY / 20.0) + ";newSel[0].matrix=m;");
    }
    if (cx) script_ += ColorTransformLines(*cx, kEnd);
    if (p.hasFilterList) script_ += FilterLines(p.filters, kEnd);
    if (p.hasBlendMode) script_ += BlendModeLine(p.blendMode, kEnd);
    if (p.hasName) Line("newSel[0].name=" + JsString(p.instanceName) + ";");
}

// The item is added at 0,0 and then moved by the matrix lines. Buttons get button tracking and
// their own actions; other elements get clip actions only when hasClipActions is set and the text
// is not empty.
void CTimeline::PlaceSymbol(uint32_t frame, const PlaceRecord& p, const Matrix& m, const CxForm* cx) {
    if (frame > 0) Line("tl.convertToBlankKeyframes(" + Int(frame) + ");");
    Line("tl.currentFrame=" + Int(frame) + ";");
    Line("lib.addItemToDocument({x:0,y:0}," + JsString(p.libraryName) + ");");
    SelectElement(frame);
    ElementLines(p, &m, cx);
    if (p.isButton || p.kind == KindButton) {
        Line("newSel[0].buttonTracking=\"button\";");
        if (!p.buttonActionText.empty()) Line("newSel[0].actionScript=" + JsString(p.buttonActionText) + ";");
    } else if (p.hasClipActions && !p.clipActionText.empty()) {
        Line("newSel[0].actionScript=" + JsString(p.clipActionText) + ";");
    }
    Line("doc.selectNone();");
}

// The text box spans the field bounds, converted from twips to pixels. tx, r0 and ta are then read
// from the new element's first text run. Without a field record, only the box and the element
// lines are written.
void CTimeline::PlaceText(uint32_t frame, const PlaceRecord& p, const Matrix& m, const CxForm* cx) {
    const TextFieldInfo& info = p.textInfo;
    const EditTextDef* e = info.field;
    if (frame > 0) Line("tl.convertToBlankKeyframes(" + Int(frame) + ");");
    Line("tl.currentFrame=" + Int(frame) + ";");
    const Rect r = e ? e->bounds : Rect{};
    Line("doc.addNewText({left:" + Num(r.xmin / 20.0) + ",top:" + Num(r.ymin / 20.0) + ",right:" + Num(r.xmax / 20.0) +
         ",bottom:" + Num(r.ymax / 20.0) + "});");
    Line("doc.setTextString(\"_\");");
    Line("tx=tl.layers[0].frames[" + Int(frame) + "].elements[0];");
    Line("r0=tx.textRuns[0];");
    Line("ta=r0.textAttrs;");
    if (e) {
        const bool readOnly = e->Has(editflag::ReadOnly);
        Line(std::string("tx.textType=\"") + (readOnly ? "dynamic" : "input") + "\";");
        Line(std::string("tx.border=") + (e->Has(editflag::Border) ? "true" : "false") + ";");
        // Password applies only to a field that is not read-only. Otherwise a field without
        // Multiline is single line, and WordWrap chooses between the two multiline types.
        const char* lineType = e->Has(editflag::Password) && !readOnly ? "password"
                               : !e->Has(editflag::Multiline)          ? "single line"
                               : e->Has(editflag::WordWrap)            ? "multiline"
                                                                       : "multiline no wrap";
        Line(std::string("tx.lineType=\"") + lineType + "\";");
        Line(std::string("tx.autoExpand=") + (e->Has(editflag::AutoSize) ? "true" : "false") + ";");
        Line("ta.size=" + Num(e->fontHeight / 20.0) + ";");
        if (!info.fontName.empty()) Line("ta.face=" + JsString(info.fontName) + ";");
        Line(std::string("ta.bold=") + (info.bold ? "true" : "false") + ";");
        Line(std::string("ta.italic=") + (info.italic ? "true" : "false") + ";");
        Line("ta.lineSpacing=" + Num(e->leading / 20.0) + ";");
        if (e->Has(editflag::HasLayout)) {
            Line("ta.indent=" + Num(e->indent / 20.0) + ";");
            Line("ta.leftMargin=" + Num(e->leftMargin / 20.0) + ";");
            Line("ta.rightMargin=" + Num(e->rightMargin / 20.0) + ";");
            static const char* const align[] = {"left", "right", "center", "justify"};
            // An alignment index above 3 writes no alignment.
            if (e->align < 4) Line(std::string("ta.alignment=\"") + align[e->align] + "\";");
        }
        if (e->Has(editflag::HasTextColor)) {
            char buf[16];
            // Example: r 255, g 0, b 0, a 255 gives "#ff0000ff".
            std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", e->color.r, e->color.g, e->color.b, e->color.a);
            Line(std::string("ta.fillColor=\"") + buf + "\";");
        }
        Line(std::string("tx.renderAsHTML=") + (e->Has(editflag::Html) ? "true" : "false") + ";");
        if (!e->variableName.empty()) Line("tx.variableName=" + JsString(e->variableName) + ";");
        if (e->Has(editflag::HasText) && !e->initialText.empty()) {
            const std::string text = e->Has(editflag::Html) ? PlainFieldText(e->initialText) : e->initialText;
            Line("r0.characters=" + JsString(text) + ";");
        }
    }
    Line("newSel[0]=tx;");
    Line("doc.selectNone();doc.selection=newSel;");
    ElementLines(p, &m, cx);
    Line("doc.selectNone();");
}

void CTimeline::ChangeElement(uint32_t frame, const PlaceRecord& p, const Matrix& m, const CxForm* cx) {
    // A plain keyframe copies the element already shown, so only the changed properties are
    // written.
    Line("tl.convertToKeyframes(" + Int(frame) + ");");
    Line("tl.currentFrame=" + Int(frame) + ";");
    SelectElement(frame);
    ElementLines(p, p.hasMatrix ? &m : nullptr, cx);
    Line("doc.selectNone();");
}

// Makes a keyframe at the end, breaks the element apart twice at the end and then at the start,
// and sets a shape tween on the start frame.
void CTimeline::MorphRun(uint32_t start, uint32_t end) {
    Line("tl.convertToKeyframes(" + Int(end) + ");");
    for (uint32_t f : {end, start}) {
        Line("tl.currentFrame=" + Int(f) + ";");
        SelectElement(f);
        Line("doc.breakApart();doc.breakApart();");
        Line("doc.selectNone();");
    }
    Line("tl.layers[0].frames[" + Int(start) + "].tweenType=\"shape\";");
}

// Creates the named layer only the first time its flag is false. It then starts a blank keyframe
// at frames after 0, and always returns true.
bool CTimeline::ExtraLayer(bool& made, const char* name, uint32_t frame) {
    if (!made) {
        Line("tl.setSelectedLayers(0);");
        Line("tl.addNewLayer();");
        Line(std::string("tl.layers[0].name=\"") + name + "\";");
        made = true;
    }
    if (frame > 0) Line("tl.convertToBlankKeyframes(" + Int(frame) + ");");
    return true;
}

void CTimeline::ProcessFrameLabel() {
    for (const FrameRecord& f : frames_) {
        if (!f.label) continue;
        if (f.label->name.empty()) {
            Note("frame " + std::to_string(f.frameIndex) + ": an empty label; skipped");
            continue;
        }
        ExtraLayer(labelLayerMade_, "dlabel", f.frameIndex);
        const std::string at = "tl.layers[0].frames[" + Int(f.frameIndex) + "].";
        Line(at + "name=" + JsString(f.label->name) + ";");
        // A label counts as an anchor only when hasAnchor and anchor are both set.
        Line(at + "labelType=\"" + (f.label->hasAnchor && f.label->anchor ? "anchor" : "name") + "\";");
    }
}

void CTimeline::ProcessFrameAction() {
    for (const FrameRecord& f : frames_) {
        if (f.actionText.empty()) continue;
        ExtraLayer(actionLayerMade_, "daction", f.frameIndex);
        Line("tl.layers[0].frames[" + Int(f.frameIndex) + "].actionScript=" + JsString(f.actionText) + ";");
    }
}

void CTimeline::ProcessSound() {
    for (const FrameRecord& f : frames_) {
        bool blank = false;
        std::string sync = "event", effect = "none";
        for (const FrameSoundRecord& s : f.sounds) {
            if (s.libraryName.empty()) {
                Note("frame " + std::to_string(f.frameIndex) + ": sound " + std::to_string(s.symbolId) +
                     " is not in the library; skipped");
                continue;
            }
            // blank limits the keyframe to the first library sound of the frame; sounds without a
            // library name are noted and make no layer.
            if (!blank) ExtraLayer(soundLayerMade_, "dsound", f.frameIndex);
            blank = true;
            const std::string at = "tl.layers[0].frames[" + Int(f.frameIndex) + "].";
            Line(at + "soundName=" + JsString(s.libraryName) + ";");
            if (!s.isEvent) sync = "stream";
            else if (s.soundInfo)
                sync = s.soundInfo->flags & 0x20 ? "stop" : s.soundInfo->flags & 0x10 ? "start" : "event";
            Line(at + "soundSync=\"" + sync + "\";");
            if (s.soundInfo && (s.soundInfo->flags & 0x04)) {
                Line(at + "soundLoopMode=\"repeat\";");
                Line(at + "soundLoop=" + Int(s.soundInfo->loopCount) + ";");
            }
            if (s.soundInfo && (s.soundInfo->flags & 0x08)) {
                const auto& env = s.soundInfo->envelope;
                effect = "custom";
                // Two envelope points whose levels both rise by 32768 give "fade in". Opposite
                // changes on the two channels give the left/right fades. Any other envelope is
                // custom.
                if (env.size() == 2) {
                    const int dl = env[1].left - env[0].left, dr = env[1].right - env[0].right;
                    if (dl == 32768 && dr == 32768) effect = "fade in";
                    else if (dl == -32768 && dr == -32768) effect = "fade out";
                    else if (dl == -32768 && dr == 32768) effect = "fade left to right";
                    else if (dl == 32768 && dr == -32768) effect = "fade right to left";
                }
            }
            Line(at + "soundEffect=\"" + effect + "\";");
        }
    }
}

void CTimeline::ProcessRemoveObject() {
    for (const RemoveRecord& r : removes_) {
        // A placement with a character at the same depth and frame already starts its own
        // keyframe, so such a removal is skipped.
        if (r.removedAt == 0) continue; // nothing shows before frame 0
        bool replaced = false;
        for (const PlaceRecord* p : PlacesAt(r.removedAt, r.depth)) replaced = replaced || p->hasCharacter;
        if (replaced) continue;
        // The depth's layer and every mask layer made from it get a blank keyframe. Each is found
        // by name, since layer indices change as layers are added.
        std::vector<std::string> layers{Depth(r.depth)};
        if (auto it = maskLayersOfDepth_.find(r.depth); it != maskLayersOfDepth_.end())
            layers.insert(layers.end(), it->second.begin(), it->second.end());
        for (const std::string& name : layers) {
            Line("lb=tl.findLayerIndex(" + JsString(name) + ");");
            Line("if(lb!=undefined){tl.setSelectedLayers(lb[0]);tl.convertToBlankKeyframes(" + Int(r.removedAt) +
                 ");}");
        }
    }
}

// Strips tags from field markup: br and /p become CR, the listed entities are decoded (&nbsp; to
// the UTF-8 bytes of U+00A0), and any other & stays as written. Example: "a<br>b&amp;c</p>" gives
// "a\rb&c".
std::string PlainFieldText(std::string_view markup) {
    std::string out;
    for (size_t i = 0; i < markup.size();) {
        const char c = markup[i];
        if (c == '<') {
            const size_t close = markup.find('>', i);
            if (close == std::string_view::npos) break; // an unclosed tag ends the text
            const std::string_view tag = markup.substr(i + 1, close - i - 1);
            if (tag == "br" || tag == "br/" || tag == "BR" || tag == "/p" || tag == "/P") out += '\r';
            i = close + 1;
            continue;
        }
        if (c == '&') {
            static const std::pair<const char*, const char*> entities[] = {{"&lt;", "<"},   {"&gt;", ">"},
                                                                           {"&amp;", "&"},  {"&quot;", "\""},
                                                                           {"&apos;", "'"}, {"&nbsp;", "\xC2\xA0"}};
            bool matched = false;
            for (const auto& [name, value] : entities) {
                if (markup.substr(i).starts_with(name)) {
                    out += value;
                    i += std::char_traits<char>::length(name);
                    matched = true;
                    break;
                }
            }
            if (matched) continue;
        }
        out += c;
        ++i;
    }
    // A closing paragraph at the very end adds no line.
    if (!out.empty() && out.back() == '\r') out.pop_back();
    return out;
}

} // namespace tarnel
