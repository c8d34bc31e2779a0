#pragma once
// The library pass: one walk over a timeline's records that exports the
// library files the document needs, writes their import and naming lines,
// writes button symbols and sprite timelines, and collects the frame,
// placement and removal records of the timeline it walks.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/SWF/timeline/rebuild_records.h"
#include "engine/SWF/timeline/timeline.h"
#include "engine/core/movie_document.h"
#include "engine/export/batch_export.h"
#include "engine/flarebuild/jsfl_writer.h"

namespace tarnel {

struct TimelineRecords {
    std::vector<FrameRecord> frames;
    std::vector<RemoveRecord> removes;
    PlacedTable placed;
};

// What one rebuild shares between the walks of its timelines.
struct LibraryPassContext {
    const MovieDocument& doc;
    BatchExporter& exporter;    // library files, named as the batch export names them
    OutputFolderRun& folderRun; // other files under the rebuild folder (sprite streams, classes)
    CJsflWriter& importWriter;
    CJsflWriter& partWriter;
    ScriptFile& partFile;
    CTimeline& spriteTimeline;
    ExportList& exports;
    std::vector<std::string>& notes;
    std::function<void(int)> progress;     // main timeline only
    std::set<uint16_t> librarySounds = {}; // sounds the library holds
    std::set<uint16_t> libraryFiles = {};  // characters whose file the library imports
    int lastProgress = 0;
};

// Exports the file of every shape, static text, morph, video and sound the
// movie defines and writes its import and naming lines, before any timeline
// is walked, so that a timeline may place a character defined after it.
void ExportLibraryFiles(LibraryPassContext& ctx);

// Walks `tags` (timelineId 0: the main timeline, else the sprite's id).
bool LibraryPass(LibraryPassContext& ctx, const std::vector<RecordPtr>& tags, TimelineRecords& out,
                 uint16_t timelineId);

} // namespace tarnel
