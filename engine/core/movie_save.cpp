/*
 * Writes a loaded movie back out. EncodeSwf rebuilds an uncompressed SWF from the parser's live
 * frame header and its top-level records, and WrapProjector appends one to a template stub
 * followed by the marker and length. SaveMovie encodes and wraps first, then writes the bytes to a
 * private temporary file and renames it over the target, writing beside the target instead when
 * the rename fails. StartSaveWorker runs SaveMovie on a detached thread, SaveToOwnPath picks the
 * form from the path's extension, and SwfToProjector and ProjectorToSwf convert files on disk
 * without loading a movie.
 */
#include "engine/core/movie_save.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "engine/core/bit_writer.h"
#include "engine/core/byte_source.h"
#include "engine/core/error_codes.h"
#include "engine/core/movie_header.h"
#include "engine/core/record_write.h"

namespace tarnel {
namespace {

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    // write may take fewer bytes than asked, so the loop advances by what was written; an
    // interrupted call is retried.
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Creates a unique file from a template ending in XXXXXX; writes the bytes.
// mkstemp makes the file private; the finished file gets ordinary permissions.
Status WriteTemp(std::string& tmpl, const std::vector<uint8_t>& bytes, mode_t mode) {
    // mkstemp replaces the XXXXXX in tmpl in place, which is how the caller learns the name it
    // must rename or unlink.
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return Status::Fail("cannot create a temporary file: " + std::string(std::strerror(errno)));
    const bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes.data(), bytes.size());
    // Saved before close, so that close cannot overwrite the cause of a failed chmod or write.
    const int err = errno;
    if (::close(fd) != 0 || !ok) {
        ::unlink(tmpl.c_str());
        // When the write succeeded but close failed, close's errno is the one reported.
        return Status::Fail("cannot write the temporary file: " + std::string(std::strerror(ok ? errno : err)));
    }
    return Status::Ok();
}

// "x/y/a.swf" gives "x/y", "/a.swf" gives "/", and "a.swf" gives ".".
std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string TempFolder() {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::temp_directory_path(ec);
    // Falls back to /tmp when the standard library cannot name a temporary folder.
    return ec ? std::string("/tmp") : p.string();
}

bool EndsWithNoCase(const std::string& s, const char* suffix) {
    const size_t n = std::strlen(suffix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
    return true;
}

} // namespace

Result<std::vector<uint8_t>> EncodeSwf(const MovieParser& p) {
    if (!p.loaded) return Status::Fail("no movie is loaded");
    // The test is on catalog.stop; any other stop value lets the save go ahead.
    switch (p.catalog.stop) {
        case WalkStop::Cancelled:
        case WalkStop::TooDeep:
        case WalkStop::TooManyRecords:
            // Only part of the movie was read; writing it would lose the rest.
            return Status::Fail(std::string("the movie was not read whole: ") + WalkStopText(p.catalog.stop));
        default: break;
    }
    BitWriter w(p.image.bytes.size() + 64);
    // Always written as 'F', uncompressed, whatever the loaded signature was.
    w.UI8('F');
    w.UI8('W');
    w.UI8('S');
    w.UI8(p.image.version);
    w.UI32(0); // file length, patched below
    WriteRect(w, p.frame.frameSize);
    w.UI16(p.frame.frameRate);
    w.UI16(p.frame.frameCount);
    // Records are written in catalog order; each one's writer decides its bytes.
    for (const RecordPtr& rec : p.catalog.mainTags) WriteRecord(w, *rec);
    w.Align();
    // Counts the 8 header bytes too, as the file-length field requires.
    const size_t size = w.BytePos();
    if (size > 0xffffffffull) return Status::Fail("the movie is larger than a SWF file can be");
    w.PatchUI32(4, static_cast<uint32_t>(size));
    return w.Take();
}

// The length is cut to 32 bits here, so callers check the size beforehand; the result is stub,
// then SWF, then the 4 marker bytes, then the length.
std::vector<uint8_t> WrapProjector(const std::vector<uint8_t>& stub, const std::vector<uint8_t>& swf) {
    std::vector<uint8_t> out;
    out.reserve(stub.size() + swf.size() + kProjectorTrailerSize);
    out.insert(out.end(), stub.begin(), stub.end());
    out.insert(out.end(), swf.begin(), swf.end());
    out.insert(out.end(), kProjectorMarker, kProjectorMarker + 4);
    const uint32_t len = static_cast<uint32_t>(swf.size());
    // Little-endian: length 0x00012345 is written as 45 23 01 00.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(len >> (8 * i)));
    return out;
}

std::string ProgramFolder() {
    std::vector<char> buf(4096);
    // readlink adds no terminating NUL, so n alone gives the path's length.
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return ".";
    return FolderOf(std::string(buf.data(), static_cast<size_t>(n)));
}

std::string DefaultProjectorTemplate() { return ProgramFolder() + "/player.dll"; }

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out) {
    auto src = FileSource::Open(path);
    if (!src) return false;
    // Fails when the file cannot be opened or the read comes up short.
    out.resize(static_cast<size_t>(src->Size()));
    return src->ReadAt(0, out.data(), out.size()) == out.size();
}

// The temporary file sits in the target's folder, so the rename stays on one file system and the
// target is either the old file or the new one.
Status WriteFileReplacing(const std::string& path, const std::vector<uint8_t>& bytes, bool executable) {
    if (!PathFolderExists(path)) return Status::Fail("the folder of " + path + " does not exist");
    std::string tmpl = FolderOf(path) + "/.tarnel-XXXXXX";
    if (Status st = WriteTemp(tmpl, bytes, executable ? 0755 : 0644); !st) return st;
    if (::rename(tmpl.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmpl.c_str());
        return Status::Fail("cannot replace " + path + ": " + std::strerror(err));
    }
    return Status::Ok();
}

Status SaveMovie(const MovieDocument& doc, const std::string& path, bool asProjector, const std::string& templatePath) {
    // Encoding and wrapping are done before any file is touched, so their failures leave the disk
    // unchanged.
    if (!doc.parser || !doc.parser->loaded) return Status::Fail("no movie is loaded");
    Result<std::vector<uint8_t>> encoded = EncodeSwf(*doc.parser);
    if (!encoded) return encoded.status();
    std::vector<uint8_t> bytes = std::move(encoded.value());
    if (asProjector) {
        const std::string tpl = templatePath.empty() ? DefaultProjectorTemplate() : templatePath;
        std::vector<uint8_t> stub;
        if (!ReadWholeFile(tpl, stub)) return Status::Fail("cannot read the projector template " + tpl);
        bytes = WrapProjector(stub, bytes);
    }
    if (!PathFolderExists(path)) return Status::Fail("the folder of " + path + " does not exist");
    // A unique temporary file per save, so that concurrent saves never meet.
    std::string tmpl = TempFolder() + "/tarnel-save-XXXXXX";
    if (Status st = WriteTemp(tmpl, bytes, asProjector ? 0755 : 0644); !st) return st;
    // Any rename failure, such as the temporary folder being on another file system, falls through
    // to writing beside the target.
    if (::rename(tmpl.c_str(), path.c_str()) == 0) return Status::Ok();
    // Another file system: write beside the target and rename there.
    ::unlink(tmpl.c_str());
    return WriteFileReplacing(path, bytes, asProjector);
}

void StartSaveWorker(const MovieDocument& doc, std::string path, bool asProjector, EventChannel* events,
                     std::function<void(const Status&)> done) {
    // doc is captured by reference, so the caller must keep it open until the worker ends. The
    // default template is used.
    std::thread([&doc, path = std::move(path), asProjector, events, done = std::move(done)] {
        Status st = SaveMovie(doc, path, asProjector);
        // The error is posted before done runs, so done always comes last.
        if (!st && events) events->Error(errc::SaveFailed);
        if (done) done(st);
    }).detach();
}

Status SaveToOwnPath(MovieDocument& doc, const std::string& templatePath) {
    bool asProjector;
    if (EndsWithNoCase(doc.path, ".swf")) asProjector = false;
    else if (EndsWithNoCase(doc.path, ".exe")) asProjector = true;
    else return Status::Fail("the movie's path ends in neither .swf nor .exe");
    Status st = SaveMovie(doc, doc.path, asProjector, templatePath);
    // A failed save keeps the document marked modified.
    if (st) doc.modified = false;
    return st;
}

// Both folders are checked before either file is read; the target's folder is checked by
// WriteFileReplacing.
Status SwfToProjector(const std::string& swfPath, const std::string& exePath, const std::string& templatePath) {
    const std::string tpl = templatePath.empty() ? DefaultProjectorTemplate() : templatePath;
    if (!PathFolderExists(tpl)) return Status::Fail("the folder of the projector template does not exist");
    if (!PathFolderExists(swfPath)) return Status::Fail("the folder of " + swfPath + " does not exist");
    std::vector<uint8_t> stub, swf;
    if (!ReadWholeFile(tpl, stub)) return Status::Fail("cannot read the projector template " + tpl);
    if (!ReadWholeFile(swfPath, swf)) return Status::Fail("cannot read " + swfPath);
    if (swf.size() > 0xffffffffull) return Status::Fail("the movie is too large for a projector");
    return WriteFileReplacing(exePath, WrapProjector(stub, swf), true);
}

// Parses the trailer the way LocateSwf does, without comparing the marker, and writes the embedded
// bytes unchanged, compressed or not.
Status ProjectorToSwf(const std::string& exePath, const std::string& swfPath) {
    auto src = FileSource::Open(exePath);
    if (!src) return Status::Fail("cannot read " + exePath);
    const uint64_t size = src->Size();
    uint8_t tail[4];
    if (size < 4 || src->ReadAt(size - 4, tail, 4) < 4) return Status::Fail("the projector trailer cannot be read");
    const uint64_t len =
        uint64_t{tail[0]} | (uint64_t{tail[1]} << 8) | (uint64_t{tail[2]} << 16) | (uint64_t{tail[3]} << 24);
    if (len <= 8) return Status::Fail("the projector trailer gives a movie length of 8 or less");
    if (len + kProjectorTrailerSize > size) return Status::Fail("the projector trailer points before the file start");
    std::vector<uint8_t> swf(static_cast<size_t>(len));
    if (src->ReadAt(size - len - kProjectorTrailerSize, swf.data(), swf.size()) < swf.size())
        return Status::Fail("cannot read the embedded movie");
    return WriteFileReplacing(swfPath, swf, false);
}

} // namespace tarnel
