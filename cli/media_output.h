#pragma once
// Writing one image or sound in the format the output file's extension
// names. The engine writes an item as it is stored (ExportImage,
// ExportBitmap, ExportSound); where the extension asks for another format
// the command line converts (images through the codec layer, PCM into WAV),
// or stops with one line naming the format the item holds and the
// extension to use.
#include <string>

#include "cli/engine_client.h"

namespace tarnel::cli {

// method: "ExportImage" (the stored format when OUT names no image format)
// or "ExportBitmap" (BMP then). Returns the detail of the success line
// ("PNG, 20x10 px, 1.2 KB"); throws CommandError.
std::string WriteImageAs(EngineClient& engine, com::IFlashImage* image, const std::string& what,
                         const std::string& method, const std::string& out);

// Returns the detail of the success line ("MP3, 44100 Hz, stereo, 3.2 s");
// throws CommandError.
std::string WriteSoundAs(EngineClient& engine, com::IFlashSound* sound, const std::string& what,
                         const std::string& out);

} // namespace tarnel::cli
