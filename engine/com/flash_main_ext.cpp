/*
 * Answers the extension interface by reaching into the FlashMain it holds. The header getters read
 * FlashMain's Header(), and the file probes (FileKind, FileKindReason, RecordList) load the named
 * file on their own without touching the open movie. The per-item exports first need a finished
 * parse through Parsed(). The option properties read and write atomics that FlashMain owns.
 * Members() maps dispatch names and ids to these methods, and failures reach the client as error
 * events through FlashMain's Raise while the call returns S_FALSE.
 */
#include "engine/com/flash_main_ext.h"

#include <filesystem>
#include <sys/stat.h>

#include "engine/as3/script_files.h"
#include "engine/core/movie_file.h"
#include "engine/core/output_files.h"
#include "engine/core/record_listing.h"
#include "engine/core/tag_names.h"
#include "engine/export/shape_svg_export.h"
#include "engine/export/standalone_swf.h"

namespace tarnel::com {
namespace {

// Shared return path for text getters: E_POINTER on a null out, otherwise S_OK even for an empty
// string, which FileKindReason uses to mean the file is accepted.
HRESULT GiveText(BSTR* out, const std::string& s) {
    if (!out) return E_POINTER;
    *out = SysAllocStringUtf8(s);
    return S_OK;
}

// Builds tab-separated lines: one "record" line per walked record (depth, offset, header size,
// length, code, tag name), one "fault" line per sprite timeline fault, then a closing "end" line
// with the stop kind and offset.
std::string ListingText(const RecordListing& listing) {
    std::string text;
    for (const ListedRecord& r : listing.records) {
        text += "record\t" + std::to_string(r.depth) + "\t" + std::to_string(r.offset) + "\t" +
                std::to_string(r.header.headerSize) + "\t" + std::to_string(r.header.length) + "\t" +
                std::to_string(r.header.code) + "\t" + TagName(r.header.code) + "\n";
    }
    for (const TimelineFault& f : listing.spriteFaults)
        text += "fault\t" + std::to_string(f.timelineOffset) + "\t" + std::to_string(f.stopOffset) + "\t" +
                WalkStopText(f.stop) + "\n";
    // Every stop other than End and NoEnd is written as "Cut".
    const char* stop = listing.stop == WalkStop::End ? "End" : listing.stop == WalkStop::NoEnd ? "NoEnd" : "Cut";
    text += std::string("end\t") + stop + "\t" + std::to_string(listing.stopOffset) + "\t" +
            WalkStopText(listing.stop) + "\n";
    return text;
}

} // namespace

// Only the extension IID is answered and counted on this object. Everything else, IUnknown
// included, goes to FlashMain so the client sees one identity, and a null out is left for
// FlashMain to judge.
HRESULT FlashMainExt::QueryInterface(const IID& iid, void** out) {
    if (out && iid == kIidFlashMainExt) {
        *out = static_cast<IFlashMainExt*>(this);
        AddRef();
        return S_OK;
    }
    return main_->QueryInterface(iid, out);
}

// Stricter than RequireDocument: an open document whose parse has not set ready also counts as
// missing, so catalog lists are never read mid-parse.
MovieDocument* FlashMainExt::Parsed() const {
    if (!main_->doc_ || !main_->doc_->ready.load()) {
        Raise(error_code::NoMovie);
        return nullptr;
    }
    return main_->doc_.get();
}

// out is zeroed first, so it holds 0 whenever there is no header, and Header() has then already
// raised the error.
HRESULT FlashMainExt::get_CompressionMethod(uint8_t* out) {
    if (!out) return E_POINTER;
    *out = 0;
    const auto h = main_->Header();
    if (!h) return S_FALSE;
    *out = h->signature == 'C' ? 1 : h->signature == 'Z' ? 2 : 0;
    return S_OK;
}

HRESULT FlashMainExt::get_MovieXmin(int32_t* out) {
    if (!out) return E_POINTER;
    const auto h = main_->Header();
    *out = h ? h->xmin : 0;
    return h ? S_OK : S_FALSE;
}

HRESULT FlashMainExt::get_MovieYmin(int32_t* out) {
    if (!out) return E_POINTER;
    const auto h = main_->Header();
    *out = h ? h->ymin : 0;
    return h ? S_OK : S_FALSE;
}

// Any kind other than 1 or 2 folds into 0 with S_FALSE, so callers only ever see 0, 1 or 2.
HRESULT FlashMainExt::get_FileKind(BSTR path, int32_t* out) {
    if (!out) return E_POINTER;
    const int kind = CheckFileKind(Utf8FromBstr(path));
    *out = kind == 1 || kind == 2 ? kind : 0;
    return *out ? S_OK : S_FALSE;
}

// Checks run in order: missing path, not a regular file, accepted (empty text), then a trial load
// to find a more specific refusal.
HRESULT FlashMainExt::get_FileKindReason(BSTR bpath, BSTR* out) {
    const std::string path = Utf8FromBstr(bpath);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return GiveText(out, "no such file");
    if (!S_ISREG(st.st_mode)) return GiveText(out, "not a regular file");
    const int kind = CheckFileKind(path);
    if (kind == 1 || kind == 2) return GiveText(out, "");
    // A file that looks like a movie but is still refused says why.
    MovieImage image;
    // The file is loaded as a plain SWF whatever it is. Only a failure mentioning "file length" is
    // passed through; other failures, and even a successful load, fall back to the generic text.
    Status load = LoadMovieImage(path, SourceKind::Swf, image);
    if (!load && load.message.find("file length") != std::string::npos) return GiveText(out, load.message);
    return GiveText(out, "not a movie (no SWF header and no projector trailer)");
}

HRESULT FlashMainExt::get_RecordList(BSTR bpath, BSTR* out) {
    if (!out) return E_POINTER;
    const std::string path = Utf8FromBstr(bpath);
    // The accepted kind doubles as the SourceKind to load with.
    const int kind = CheckFileKind(path);
    if (kind != 1 && kind != 2) {
        *out = SysAllocStringUtf8("not a movie");
        return S_FALSE;
    }
    MovieImage image;
    FrameHeader fh;
    Status st = LoadMovieImage(path, static_cast<SourceKind>(kind), image);
    // The frame header is read only after a good load, so st keeps the first failure; failures
    // come back as text with S_FALSE, not as events.
    if (st) st = ReadFrameHeader(image, fh);
    if (!st) {
        *out = SysAllocStringUtf8(st.message);
        return S_FALSE;
    }
    // The walk starts at the first record after the frame header.
    return GiveText(out, ListingText(ListRecords(image, fh.firstRecordOffset)));
}

HRESULT FlashMainExt::get_FontHasInfo(int32_t index, VARIANT_BOOL* out) {
    if (!out) return E_POINTER;
    *out = VARIANT_FALSE;
    MovieDocument* doc = Parsed();
    if (!doc) return S_FALSE;
    const auto& fonts = doc->parser->catalog.fonts;
    // Negative indexes are caught before the size_t cast, where -1 would otherwise become a huge
    // unsigned value and pass the bound.
    if (index < 0 || static_cast<size_t>(index) >= fonts.size()) {
        Raise(error_code::IndexOutOfRange);
        return S_FALSE;
    }
    *out = ToVariantBool(fonts[static_cast<size_t>(index)].info != nullptr);
    return S_OK;
}

HRESULT FlashMainExt::ExportShapeSVG(int32_t index, BSTR bpath) {
    MovieDocument* doc = Parsed();
    if (!doc) return S_FALSE;
    const auto& shapes = doc->parser->catalog.shapes;
    if (index < 0 || static_cast<size_t>(index) >= shapes.size()) {
        Raise(error_code::IndexOutOfRange);
        return S_FALSE;
    }
    const std::filesystem::path target(Utf8FromBstr(bpath));
    if (!PathFolderExists(target.string())) {
        Raise(error_code::FolderMissing);
        return S_FALSE;
    }
    const CatalogItem& item = shapes[static_cast<size_t>(index)];
    // An entry without a record returns S_FALSE without raising an event.
    if (!item.record) return S_FALSE;
    // Side files from the callback go beside the target. A bare file name has no parent, so they
    // go to ".".
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    const ShapeSvgResult svg =
        BuildShapeSvg(*doc->parser, *item.record, [&](const std::string& name, const std::vector<uint8_t>& bytes) {
            std::string why;
            return WriteFileNoFollow(folder / name,
                                     std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), why);
        });
    // A failed build writes nothing, including the SVG itself.
    if (!svg.ok) return S_FALSE;
    std::string why;
    if (!WriteFileNoFollow(target, svg.svg, why)) {
        Raise(error_code::SaveFailed);
        return S_FALSE;
    }
    // The SVG is on disk, but an incomplete build still reports S_FALSE.
    return svg.complete ? S_OK : S_FALSE;
}

HRESULT FlashMainExt::ExportItemSWF(int32_t list, int32_t index, BSTR bpath) {
    MovieDocument* doc = Parsed();
    if (!doc) return S_FALSE;
    // Only the lower bound is checked here; the list number and the upper bound are left to
    // ExportItemSwf, whose result decides S_OK.
    if (index < 0) {
        Raise(error_code::IndexOutOfRange);
        return S_FALSE;
    }
    return ExportItemSwf(*doc, list, static_cast<size_t>(index), Utf8FromBstr(bpath)) ? S_OK : S_FALSE;
}

HRESULT FlashMainExt::ExportScriptFiles(BSTR bfolder) {
    MovieDocument* doc = Parsed();
    if (!doc) return S_FALSE;
    const std::filesystem::path folder(Utf8FromBstr(bfolder));
    std::error_code ec;
    // The error_code overload keeps a filesystem error from throwing; such an error counts as a
    // missing folder.
    if (!std::filesystem::is_directory(folder, ec)) {
        Raise(error_code::FolderMissing);
        return S_FALSE;
    }
    const as3::ScriptFilesResult r = as3::WriteScriptFiles(*doc, folder);
    if (!r.errors.empty()) {
        Raise(error_code::SaveFailed);
        return S_FALSE;
    }
    return S_OK;
}

HRESULT FlashMainExt::get_LosslessImageFormat(uint8_t* out) {
    if (!out) return E_POINTER;
    *out = main_->losslessImageFormat_.load();
    return S_OK;
}

HRESULT FlashMainExt::put_LosslessImageFormat(uint8_t value) {
    // Only 0 and 2 are accepted; any other value leaves the setting unchanged and returns S_FALSE
    // without an event.
    if (value != 0 && value != 2) return S_FALSE;
    main_->losslessImageFormat_.store(value);
    return S_OK;
}

HRESULT FlashMainExt::get_MaxBodyMB(uint32_t* out) {
    if (!out) return E_POINTER;
    *out = main_->maxBodyMB_.load();
    return S_OK;
}

HRESULT FlashMainExt::put_MaxBodyMB(uint32_t value) {
    // Zero is refused, keeping the previous limit.
    if (value == 0) return S_FALSE;
    main_->maxBodyMB_.store(value);
    return S_OK;
}

HRESULT FlashMainExt::get_FlatExport(VARIANT_BOOL* out) {
    if (!out) return E_POINTER;
    *out = ToVariantBool(main_->flatExport_.load());
    return S_OK;
}

HRESULT FlashMainExt::put_FlatExport(VARIANT_BOOL value) {
    // Any nonzero VARIANT_BOOL counts as true, not only VARIANT_TRUE.
    main_->flatExport_.store(value != VARIANT_FALSE);
    return S_OK;
}

HRESULT FlashMainExt::get_ExportFailures(BSTR* out) { return GiveText(out, main_->exportReport_->Text()); }

HRESULT FlashMainExt::get_ExportWritten(int32_t* out) {
    if (!out) return E_POINTER;
    *out = static_cast<int32_t>(main_->exportReport_->Written());
    return S_OK;
}

HRESULT FlashMainExt::CancelExport() {
    // S_FALSE when no export thread is joinable, meaning none was started or it was already
    // joined.
    if (!main_->exportThread_.joinable()) return S_FALSE;
    main_->StopExport();
    return S_OK;
}

std::span<const Member> FlashMainExt::Members() const {
    using X = IFlashMainExt;
    // The table is static, so the returned span stays valid. A read-write property has a Get and a
    // Put entry sharing one name and id.
    static constexpr Member kTable[] = {
        Get<&X::get_CompressionMethod>("CompressionMethod", ext_id::CompressionMethod),
        Get<&X::get_MovieXmin>("MovieXmin", ext_id::MovieXmin),
        Get<&X::get_MovieYmin>("MovieYmin", ext_id::MovieYmin),
        Get<&X::get_FileKind>("FileKind", ext_id::FileKind),
        Get<&X::get_FileKindReason>("FileKindReason", ext_id::FileKindReason),
        Get<&X::get_RecordList>("RecordList", ext_id::RecordList),
        Get<&X::get_FontHasInfo>("FontHasInfo", ext_id::FontHasInfo),
        Call<&X::ExportShapeSVG>("ExportShapeSVG", ext_id::ExportShapeSVG),
        Call<&X::ExportItemSWF>("ExportItemSWF", ext_id::ExportItemSWF),
        Call<&X::ExportScriptFiles>("ExportScriptFiles", ext_id::ExportScriptFiles),
        Get<&X::get_LosslessImageFormat>("LosslessImageFormat", ext_id::LosslessImageFormat),
        Put<&X::put_LosslessImageFormat>("LosslessImageFormat", ext_id::LosslessImageFormat),
        Get<&X::get_FlatExport>("FlatExport", ext_id::FlatExport),
        Put<&X::put_FlatExport>("FlatExport", ext_id::FlatExport),
        Get<&X::get_ExportFailures>("ExportFailures", ext_id::ExportFailures),
        Get<&X::get_ExportWritten>("ExportWritten", ext_id::ExportWritten),
        Get<&X::get_MaxBodyMB>("MaxBodyMB", ext_id::MaxBodyMB),
        Put<&X::put_MaxBodyMB>("MaxBodyMB", ext_id::MaxBodyMB),
        Call<&X::CancelExport>("CancelExport", ext_id::CancelExport),
    };
    return kTable;
}

} // namespace tarnel::com
