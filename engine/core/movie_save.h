#pragma once
// Writing a loaded movie back as an uncompressed SWF or as a projector, and
// converting between SWF files and projectors.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/event_channel.h"
#include "engine/core/movie_document.h"
#include "engine/core/result.h"

namespace tarnel {

// The saved form of a loaded movie: signature 'F', the loaded version, the
// live frame header, then every top-level record through its writer.
Result<std::vector<uint8_t>> EncodeSwf(const MovieParser& parser);

// Template stub + SWF bytes + marker + SWF length.
std::vector<uint8_t> WrapProjector(const std::vector<uint8_t>& stub, const std::vector<uint8_t>& swf);

// Folder of the running program, and the projector template in it.
std::string ProgramFolder();
std::string DefaultProjectorTemplate();

// Saves synchronously. The movie is written to a unique temporary file in the
// temporary folder first, then moved over the target. An empty template path
// means the default template.
Status SaveMovie(const MovieDocument& doc, const std::string& path, bool asProjector,
                 const std::string& templatePath = {});

// Starts a detached save worker. A failure posts errc::SaveFailed through
// `events` (when given); `done` (when given) receives the outcome last. The
// document must stay open until the worker has finished.
void StartSaveWorker(const MovieDocument& doc, std::string path, bool asProjector, EventChannel* events,
                     std::function<void(const Status&)> done = {});

// Saves to the movie's own path: ".swf" as SWF, ".exe" as projector (any
// case); other extensions save nothing and fail. Clears the modified flag
// only when the save succeeded.
Status SaveToOwnPath(MovieDocument& doc, const std::string& templatePath = {});

Status SwfToProjector(const std::string& swfPath, const std::string& exePath, const std::string& templatePath = {});
Status ProjectorToSwf(const std::string& exePath, const std::string& swfPath);

// Writes bytes to a unique temporary file beside `path`, then renames it over
// `path`, so a failed write never leaves a half-written target.
Status WriteFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes, bool executable = false);
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out);

} // namespace tarnel
