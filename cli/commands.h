#pragma once
// Entry points of the tarnel sub-commands; each returns the exit status.
#include <string>
#include <utility>
#include <vector>

namespace tarnel::cli {

struct ExportSettings {
    std::vector<std::string> kinds;                       // kind names; none: everything
    std::vector<std::string> ids;                         // with one kind: those items only
    std::vector<std::pair<std::string, int32_t>> formats; // IConfig kind name, export code
    bool png = false;                                     // lossless images as PNG
    bool svg = false;                                     // shapes as SVG
    bool flat = false;                                    // no kind folders
};
// Exports a whole movie, some kinds, or some items of one kind into OUTDIR
// through the engine's export worker; exit status 1 when an item failed.
int RunExport(const std::string& path, const std::string& outDir, const ExportSettings& settings);

int RunInfo(const std::string& path, bool json);
int RunTags(const std::string& path, bool json);
// Writes every shape of the movie as OUTDIR/shape<ID>.svg (a DefineShape4 as .swf).
int RunShapes(const std::string& path, const std::string& outDir);
// Writes every image of the movie as OUTDIR/image<ID>.<ext>.
int RunImages(const std::string& path, const std::string& outDir);
// ExportImage or ExportBitmap of the image at index (0-based) in the format
// the target's extension names, or ReplaceImage; a replaced movie is saved
// to savedPath when one is given.
int RunImageMethod(const std::string& path, long index, const std::string& method, const std::string& target,
                   const std::string& savedPath);
// Writes the sound at INDEX (0-based) of the sound list to OUT, in the format
// OUT's extension names (see media_output.h).
int RunSound(const std::string& path, long index, const std::string& out);
// args: OUT (the text file), or ReplaceText TEXT FONTID COLOR ALPHA; a
// replaced movie is saved to savedPath when one is given.
int RunText(const std::string& path, long index, const std::vector<std::string>& args, const std::string& savedPath);
// Writes the video at INDEX (0-based) of the video list as an FLV.
int RunVideo(const std::string& path, long index, const std::string& out);
// kind: "" for every list, else one of image ... other.
int RunList(const std::string& path, const std::string& kind, bool json);
// spriteId < 0: the main timeline.
int RunFrames(const std::string& path, long spriteId, bool json);
// A projector when OUT ends in .exe, else an uncompressed SWF.
int RunSave(const std::string& in, const std::string& out);
// SWF to projector or projector to SWF, by the extensions.
int RunConvert(const std::string& in, const std::string& out);
// The script items (index, name, owner type and id).
int RunScripts(const std::string& path, bool json);
// The decompiled text of the script at INDEX (from 0): to stdout, or to OUT.
int RunScript(const std::string& path, long index, const std::string& out);
// tarnel script FILE INDEX --replace SOURCE --save OUT: the item's actions
// compiled from SOURCE; a source fault prints as SOURCE:LINE:COL: message.
int RunScriptReplace(const std::string& path, long index, const std::string& sourcePath, const std::string& saveTo);
// Calls the Tarnel server's registration (or unregistration) entry point.
int RunRegister(bool unregister);
// Writes the item at INDEX (0-based) of a list as a single-item SWF; for the
// kind frame INDEX is the frame number (from 1), of the sprite when a sprite
// id (>= 0) is given.
int RunSwf(const std::string& path, const std::string& kind, long index, const std::string& out, long spriteId);
// The SVG of one shape item (index from 0), its bitmap fills beside it.
int RunShapeSvg(const std::string& path, long index, const std::string& out);
// Calls a member of the item at INDEX (0-based) of a list by name through
// IDispatch and prints its result (image and sound exports write the format
// the file name asks for).
int RunItem(const std::string& path, const std::string& kind, long index, const std::string& member,
            const std::vector<std::string>& args, const std::string& saveTo = {});

} // namespace tarnel::cli
