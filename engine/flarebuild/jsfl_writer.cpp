/*
 * Generates the JSFL text of the rebuild scripts into a string buffer that is appended to its
 * script file in chunks. A ScriptFile wraps one file of the output run and, after the first failed
 * write, refuses all further text. Every generated line relies on the variables the two headers
 * declare (doc, tl, lib, newSel and scratch names), so a script starts with ResetWithHeaderA or
 * ResetWithHeaderB before any generator runs. ButtonSymbol edits a library item, builds one layer
 * per record and flushes after each state, so the buffer stays small.
 */
#include "engine/flarebuild/jsfl_writer.h"

#include <cmath>
#include <cstdio>

#include "engine/SWF/timeline/element_style.h"
#include "engine/SWF/timeline/script_string.h"

namespace tarnel {
namespace {

constexpr const char* kNl = "\n";

std::string Int(int64_t v) { return std::to_string(v); }

// Declarations shared by every later line; both headers emit them, so either script runs on its
// own.
const char* const kVariables[] = {"var doc=fl.getDocumentDOM();\n", "var tl=doc.getTimeline();\n",
                                  "var lib=doc.library;\n",         "var newSel=new Array();\n",
                                  "var si,li,lb,m,tx,r0,ta,fs;\n",  "\n"};

} // namespace

// Failure is sticky: once a write fails, or there is no run, every later call returns false and no
// more text reaches the file.
bool ScriptFile::Append(std::string_view text) {
    if (failed) return false;
    if (!run) {
        failed = true;
        error = "no script file";
        return false;
    }
    if (!run->Append(relative, text, error)) failed = true;
    return !failed;
}

// The reserve matches kCapacity; callers flush near 17408 bytes, so the buffer rarely grows past
// it.
void CJsflWriter::Reset(std::string_view initialText) {
    buffer_.clear();
    buffer_.reserve(kCapacity);
    buffer_ += initialText;
}

bool CJsflWriter::AppendToFile() { return target_ && target_->Append(buffer_); }

// An empty buffer counts as success and touches no file. The buffer is cleared even when the write
// fails, so the lost text is never retried.
bool CJsflWriter::Flush() {
    const bool ok = buffer_.empty() || AppendToFile();
    Reset();
    return ok;
}

// Header A clears the output panel; header B starts with a commented-out line and otherwise
// declares the same variables.
void CJsflWriter::ResetWithHeaderA() {
    Reset("fl.outputPanel.clear();\n");
    for (const char* line : kVariables) Append(line);
}

void CJsflWriter::ResetWithHeaderB() {
    Reset("// fl.enableImmediateUpdates();\n");
    for (const char* line : kVariables) Append(line);
}

// Each slash-separated segment passes through UriSegment on its own and the pieces are rejoined
// with '/'. For "sound/a b.mp3" the segments "sound" and "a b.mp3" are encoded apart, so the
// separator is never escaped. `base` is not one of the header variables and has to exist when the
// script runs.
void CJsflWriter::ImportFile(const std::string& relativePath) {
    std::string uri;
    for (size_t i = 0; i < relativePath.size();) {
        const size_t slash = relativePath.find('/', i);
        const size_t end = slash == std::string::npos ? relativePath.size() : slash;
        uri += UriSegment(std::string_view(relativePath).substr(i, end - i));
        if (slash == std::string::npos) break;
        uri += '/';
        i = slash + 1;
    }
    Append("fl.getDocumentDOM().importFile(base+" + JsString(uri) + ",true);\n");
}

void CJsflWriter::DocumentSize(int32_t width, int32_t height) {
    Append("doc.width=" + Int(width) + ";\ndoc.height=" + Int(height) + ";\n");
}

void CJsflWriter::FrameRate(double rate) { Append("doc.frameRate=" + JsNumber(rate) + ";\n"); }

// %02X gives two uppercase hex digits per channel: r=255, g=0, b=16 gives "#FF0010". The fixed
// text plus six digits fits in 48 bytes.
void CJsflWriter::BackgroundColor(uint8_t r, uint8_t g, uint8_t b) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "doc.backgroundColor=\"#%02X%02X%02X\";\n", r, g, b);
    Append(buf);
}

// The imported item is found by its file name and then renamed. Only shape, morph and text items
// get a symbolType; sound and video items keep their own kind.
void CJsflWriter::NameItem(const std::string& fileName, const std::string& libraryName, int kind) {
    Append("si=lib.findItemIndex(" + JsString(fileName) + ");\n");
    Append("lib.items[si].name=" + JsString(libraryName) + ";\n");
    // Imported movies become symbols; sounds and videos are items of their own kind.
    if (kind == KindShape) Append("lib.items[si].symbolType=\"graphic\";\n");
    else if (kind == KindMorph || kind == KindText) Append("lib.items[si].symbolType=\"movie clip\";\n");
}

// The si>=0 guard leaves the script running when no item has this name.
void CJsflWriter::Linkage(const std::string& libraryName, const std::string& identifier) {
    Append("si=lib.findItemIndex(" + JsString(libraryName) + ");\n");
    Append(
        "if(si>=0){li=lib.items[si];li.linkageExportForAS=true;li.linkageExportInFirstFrame=true;"
        "li.linkageIdentifier=" +
        JsString(identifier) + ";}\n");
}

// Bit 0x20 (stop) wins over 0x10 (start); with neither, the sync is "event". Bit 0x04 adds the
// loop count and 0x08 the envelope. Only the first two envelope points are compared. For example,
// {0,0} then {32768,32768} gives dl=dr=32768, which is "fade in". Any other shape stays "custom".
void CJsflWriter::SoundSettings(const SoundInfo& info, int frame) {
    const std::string at = "tl.layers[0].frames[" + Int(frame) + "].";
    const char* sync = info.flags & 0x20 ? "stop" : info.flags & 0x10 ? "start" : "event";
    Append(at + "soundSync=\"" + sync + "\";\n");
    if (info.flags & 0x04) {
        Append(at + "soundLoopMode=\"repeat\";\n");
        Append(at + "soundLoop=" + Int(info.loopCount) + ";\n");
    }
    const auto& env = info.envelope;
    if (!(info.flags & 0x08) || env.empty()) return;
    const char* effect = "custom";
    if (env.size() == 1 && env[0].right == 0 && env[0].left == 32768) effect = "left channel";
    else if (env.size() == 1 && env[0].left == 0 && env[0].right == 32768) effect = "right channel";
    else if (env.size() >= 2) {
        const int dl = env[1].left - env[0].left, dr = env[1].right - env[0].right;
        if (dl == 32768 && dr == 32768) effect = "fade in";
        else if (dl == -32768 && dr == -32768) effect = "fade out";
        else if (dl == -32768 && dr == 32768) effect = "fade left to right";
        else if (dl == 32768 && dr == -32768) effect = "fade right to left";
    }
    Append(at + "soundEffect=\"" + effect + "\";\n");
}

// Only main-timeline definitions are declared. They are named by DefaultFileStem, the same stem
// Walker::Button passes to ButtonSymbol with declared=true.
void CJsflWriter::DeclareSymbols(const Catalog& catalog) {
    for (const RecordPtr& r : catalog.mainTags) {
        const uint16_t code = r->Code();
        if (code == tag::DefineSprite)
            Append("lib.addNewItem(\"movie clip\"," + JsString(DefaultFileStem(KindSprite, CharacterIdOf(*r))) +
                   ");\n");
        else if (code == tag::DefineButton || code == tag::DefineButton2)
            Append("lib.addNewItem(\"button\"," + JsString(DefaultFileStem(KindButton, CharacterIdOf(*r))) + ");\n");
    }
}

// Scale and skew are 16.16 fixed point (divided by 65536) and translation is in twips (divided by
// 20). Bounds 0..100 by 0..50 with no scale or rotation and translateX=200 give x=50+10=60 and
// y=25.
void InstanceCentre(const PixelBounds& bounds, const Matrix& m, double& x, double& y) {
    const double cx = (bounds.xMin + bounds.xMax) / 2.0, cy = (bounds.yMin + bounds.yMax) / 2.0;
    const double a = m.hasScale ? m.scaleX / 65536.0 : 1.0, d = m.hasScale ? m.scaleY / 65536.0 : 1.0;
    const double b = m.hasRotate ? m.rotateSkew0 / 65536.0 : 0.0, c = m.hasRotate ? m.rotateSkew1 / 65536.0 : 0.0;
    x = cx * a + cy * c + m.translateX / 20.0;
    y = cx * b + cy * d + m.translateY / 20.0;
}

std::vector<std::string> CJsflWriter::ButtonSymbol(const std::vector<ButtonLayerRecord>& records,
                                                   const std::string& libraryName, const Catalog& catalog,
                                                   bool declared) {
    std::vector<std::string> notes;
    if (records.empty() || libraryName.empty()) return notes;
    const std::string name = JsString(libraryName);
    // tl is fetched again after editItem, so the following lines write into the symbol's timeline.
    if (!declared) Append("lib.addNewItem(\"button\"," + name + ");\n");
    Append("lib.editItem(" + name + ");\n");
    Append("tl=doc.getTimeline();\n");
    for (size_t k = 0; k < records.size(); ++k) {
        const ButtonLayerRecord& r = records[k];
        // Every record's lines address tl.layers[0], relying on the layer just added taking index
        // 0.
        if (k > 0) Append("tl.setSelectedLayers(0);\ntl.addNewLayer();\n");
        // A sound carrier gives each of the four state frames its own sound; an id of 0 means that
        // state has none.
        if (r.buttonSound) {
            Append("tl.layers[0].name=\"button sounds\";\n");
            for (int t = 0; t < 4; ++t) {
                const uint16_t soundId = r.buttonSound->soundIds[t];
                if (soundId == 0) continue;
                const LibraryName sound = LibraryNameOf(catalog, soundId);
                if (sound.kind != KindSound) {
                    notes.push_back(libraryName + ": button sound " + std::to_string(soundId) + " is not a sound");
                    continue;
                }
                if (t > 0) Append("tl.convertToBlankKeyframes(" + Int(t) + ");\n");
                Append("tl.layers[0].frames[" + Int(t) + "].soundName=" + JsString(sound.name) + ";\n");
                SoundSettings(r.buttonSound->infos[t], t);
            }
            // The continue skips the state loop, because a carrier has no character to place.
            Flush();
            continue;
        }
        Append("tl.layers[0].name=" + JsString("L" + std::to_string(k + 1)) + ";\n");
        // Frames 0 to 3 are Up, Over, Down and Hit, in that order.
        const bool states[] = {r.inUp, r.inOver, r.inDown, r.inHitTest};
        bool shown = false;
        for (int f = 0; f < 4; ++f) {
            if (!states[f]) {
                // A state without this record must not go on showing the previous one.
                if (shown) Append("tl.convertToBlankKeyframes(" + Int(f) + ");\n");
                shown = false;
                continue;
            }
            shown = true;
            // With no library name, the record is noted once and the rest of its states are left
            // untouched.
            if (r.libraryName.empty()) {
                notes.push_back(libraryName + ": character " + std::to_string(r.characterId) +
                                " has no library symbol");
                break;
            }
            if (f > 0) Append("tl.convertToBlankKeyframes(" + Int(f) + ");\n");
            Append("tl.currentFrame=" + Int(f) + ";\n");
            Append("lib.addItemToDocument({x:0,y:0}," + JsString(r.libraryName) + ");\n");
            // The first element of the frame is taken to be the instance just added, and it
            // becomes the selection for the moves and styles below.
            Append("newSel[0]=tl.layers[0].frames[" + Int(f) + "].elements[0];\n");
            Append("doc.selectNone();\ndoc.selection=newSel;\n");
            double x = 0, y = 0;
            InstanceCentre(r.bounds, r.matrix, x, y);
            // Buttons keep their instances unscaled: only the position is carried.
            if (std::fabs(x) > 0.25 || std::fabs(y) > 0.25)
                Append("doc.moveSelectionBy({x:" + JsFixed3(x) + ",y:" + JsFixed3(y) + "});\n");
            if (r.hasColorTransform) Append(ColorTransformLines(r.colorTransform, kNl));
            if (r.hasFilterList) Append(FilterLines(r.filters, kNl));
            if (r.hasBlendMode) Append(BlendModeLine(r.blendMode, kNl));
            Append("doc.selectNone();\n");
            Flush();
        }
    }
    // The notes go back to the caller; this function does not report them.
    Append("doc.selectNone();\ndoc.exitEditMode();\n");
    Flush();
    return notes;
}

} // namespace tarnel
