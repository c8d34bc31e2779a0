/*
 * Implements the render and thumbs sub-commands. Both open the movie through EngineClient, get the
 * engine's render extension interface and ask it to write PNG files. render draws one frame, or
 * every frame into a folder, of either the main timeline or a sprite. thumbs collects the
 * character IDs of every shape, morph, text, button and sprite and draws a thumbnail of each.
 * RenderCommands binds the options of both sub-commands to shared fields, and Run dispatches on
 * whichever one CLI11 marked as given.
 */
#include "cli/cmd_render.h"

#include <cstdio>

#include "cli/cli_common.h"
#include "cli/engine_client.h"
#include "cli/item_lists.h"
#include "cli/record_walk.h"
#include "engine/com/render_interfaces.h"

namespace tarnel::cli {
namespace {

using namespace tarnel::com;

ComPtr<IFlashRenderExt> RenderExt(EngineClient& engine) {
    ComPtr<IFlashRenderExt> ext;
    // The extension is queried from the main interface; a failed query and a null result both end
    // the command.
    if (FAILED(ComPtr<IFlashMain>(engine.Get()).As(&ext)) || !ext)
        throw CommandError{"the Tarnel server lacks its render interface"};
    return ext;
}

// The same error text is the reason for a failed render and, after a successful one, a warning.
std::string LastError(IFlashRenderExt* ext) {
    Bstr why;
    ext->get_RenderError(why.Put());
    return why.ToUtf8();
}

// Frame n of a timeline into a file; throws with the engine's reason.
void WriteFrame(IFlashRenderExt* ext, int32_t timeline, int32_t frame, double scale, const std::string& path) {
    if (ext->RenderFramePNG(timeline, frame, scale, Bstr::FromUtf8(path).Get()) != S_OK)
        throw CommandError{path + ": " + LastError(ext)};
    // A non-empty error text after S_OK is only a warning, so the frame still counts as written.
    const std::string warning = LastError(ext);
    if (!warning.empty()) PrintWarning(path, warning);
}

int RunRender(const std::string& file, long spriteId, long frame, bool all, double scale, const std::string& out) {
    EngineClient engine;
    engine.Open(file);
    ComPtr<IFlashRenderExt> ext = RenderExt(engine);
    // Without --sprite, spriteId stays -1 and maps to timeline 0; any other value is used as the
    // sprite's ID.
    const int32_t timeline = spriteId < 0 ? 0 : static_cast<int32_t>(spriteId);
    int32_t frames = 0;
    // IDs above 0xFFFF are refused before the engine is asked; a failed frame count also means
    // there is no such sprite.
    if (spriteId > 0xFFFF || ext->get_TimelineFrameCount(timeline, &frames) != S_OK)
        throw CommandError{file + ": no sprite " + std::to_string(spriteId)};
    if (!all) {
        // Frames run from 1 to the count; for example, with 10 frames, --frame 11 is a usage
        // error.
        if (frame < 1 || frame > frames)
            throw UsageError(file + ": frame " + std::to_string(frame) + " is outside 1.." + std::to_string(frames));
        WriteFrame(ext.Get(), timeline, static_cast<int32_t>(frame), scale, out);
        PrintWrote(out, "PNG, frame " + std::to_string(frame));
        return WalkStatus(engine, file);
    }
    MakeOutputFolder(out);
    for (int32_t f = 1; f <= frames; ++f) {
        char name[32];
        // Zero-padded to four digits, so frame 7 becomes frame0007.png; from frame 10000 on, the
        // names simply grow longer.
        std::snprintf(name, sizeof name, "/frame%04d.png", f);
        WriteFrame(ext.Get(), timeline, f, scale, out + name);
    }
    PrintWrote(out, std::to_string(frames) + " frames");
    return WalkStatus(engine, file);
}

int RunThumbs(const std::string& file, const std::string& outDir, int size) {
    EngineClient engine;
    engine.Open(file);
    ComPtr<IFlashRenderExt> ext = RenderExt(engine);
    MakeOutputFolder(outDir);
    // IDs are gathered kind by kind (shapes, morphs, texts, buttons, then sprites), and the
    // thumbnails are written in that order.
    std::vector<std::pair<std::string, uint32_t>> ids;
    IFlashMain* m = engine.Get();
    for (auto& it : Items(m, &IFlashMain::get_FlashShapeCount, &IFlashMain::get_FlashShapeItem))
        ids.emplace_back("shape", static_cast<uint32_t>(Int(it.Get(), &IFlashShape::get_CharacterID)));
    for (auto& it : Items(m, &IFlashMain::get_FlashMorphCount, &IFlashMain::get_FlashMorphItem))
        ids.emplace_back("morph", static_cast<uint32_t>(Int(it.Get(), &IFlashMorph::get_CharacterID)));
    for (auto& it : Items(m, &IFlashMain::get_FlashTextCount, &IFlashMain::get_FlashTextItem))
        ids.emplace_back("text", static_cast<uint32_t>(Int(it.Get(), &IFlashText::get_CharacterID)));
    for (auto& it : Items(m, &IFlashMain::get_FlashButtonCount, &IFlashMain::get_FlashButtonItem))
        ids.emplace_back("button", static_cast<uint32_t>(Int(it.Get(), &IFlashButton::get_CharacterID)));
    for (auto& it : Items(m, &IFlashMain::get_FlashSpriteCount, &IFlashMain::get_FlashSpriteItem))
        ids.emplace_back("sprite", static_cast<uint32_t>(Int(it.Get(), &IFlashSprite::get_CharacterID)));
    int written = 0, skipped = 0;
    for (const auto& [kind, id] : ids) {
        // For example, a sprite with ID 12 goes to OUTDIR/sprite12.png.
        const std::string path = outDir + "/" + kind + std::to_string(id) + ".png";
        if (ext->RenderThumbnailPNG(static_cast<int32_t>(id), size, Bstr::FromUtf8(path).Get()) == S_OK) {
            ++written;
        } else {
            // Items with nothing to draw (empty texts, empty sprites) are only counted.
            ++skipped;
            std::fprintf(stderr, "tarnel: %s %u: %s\n", kind.c_str(), id, LastError(ext.Get()).c_str());
        }
    }
    PrintWrote(outDir,
               std::to_string(written) + " thumbnails, " + std::to_string(skipped) + " items without a picture");
    return WalkStatus(engine, file);
}

} // namespace

void RenderCommands::Register(CLI::App& app) {
    render_ = app.add_subcommand("render", "Draw frames of the main timeline or of a sprite as PNG");
    render_->add_option("FILE", file_, "SWF file or projector")->required();
    render_->add_option("OUT", out_, "PNG file, or the folder for --all")->required();
    render_->add_option("--sprite", spriteId_, "Frames of this sprite instead of the main timeline");
    auto* frame = render_->add_option("--frame", frame_, "Frame number, from 1 (default 1)");
    auto* all = render_->add_flag("--all", all_, "Every frame, as OUT/frame0001.png and on");
    // Giving both --frame and --all is rejected by the parser.
    frame->excludes(all);
    render_->add_option("--scale", scale_, "Pixels per movie pixel (default 1)")->check(CLI::Range(0.01, 100.0));
    thumbs_ = app.add_subcommand("thumbs", "Write a thumbnail of every shape, morph, text, button and sprite");
    thumbs_->add_option("FILE", file_, "SWF file or projector")->required();
    thumbs_->add_option("OUTDIR", out_, "Folder for the <kind><ID>.png files")->required();
    thumbs_->add_option("--size", size_, "Side of the square the thumbnails fit in (default 95)")
        ->check(CLI::Range(1, 4096));
}

// A CLI11 sub-command tests true once it has been given on the command line; the null checks cover
// the case where Register has not run.
bool RenderCommands::Chosen() const { return (render_ && *render_) || (thumbs_ && *thumbs_); }

int RenderCommands::Run() const {
    // Run relies on Chosen(): when render was not given, thumbs runs. file_ and out_ are shared by
    // both sub-commands because only one can be given.
    if (render_ && *render_) return RunRender(file_, spriteId_, frame_, all_, scale_, out_);
    return RunThumbs(file_, out_, size_);
}

} // namespace tarnel::cli
