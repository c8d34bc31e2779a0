// The Python module `tarnel`: movies read through the engine object.
//   tarnel.scan_one(path, time_limit=120) -> dict
//                                   the movie's index row, as tarnel scan stores it
//   tarnel.open(path) -> Movie      header, item lists, scripts, calls, exports
// Each call makes its own engine object on the calling thread and releases
// the interpreter lock while the engine works, so threads read in parallel.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <dlfcn.h>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "cli/cli_common.h"
#include "cli/scan_reader_process.h"
#include "engine/com/tarnel_ids.h"
#include "index/movie_reader.h"
#include "index/sha256.h"
#include "platform/server_exports.h"

namespace py = pybind11;
using namespace tarnel;

namespace {

// Python is no program of ours, so the server is not beside the program:
// it is looked for beside this module (installed: PREFIX/lib/tarnel), in
// the build tree's cli/, then through the registration. Loaded once and
// kept for the life of the process, as the layer keeps every server.
// The folder it came from, or "" while none was found.
std::filesystem::path& ServerFolder() {
    static std::filesystem::path folder;
    return folder;
}

IClassFactory* ServerFactory() {
    static IClassFactory* factory = [] {
        IClassFactory* found = nullptr;
        Dl_info info{};
        if (!dladdr(reinterpret_cast<void*>(&ServerFactory), &info) || !info.dli_fname) return found;
        const std::filesystem::path here = std::filesystem::path(info.dli_fname).parent_path();
        for (const auto& candidate :
             {here / "libTarnel.so", here / ".." / "libTarnel.so", here / ".." / "cli" / "libTarnel.so"}) {
            void* lib = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!lib) continue;
            auto get = reinterpret_cast<DllGetClassObjectFn>(dlsym(lib, kDllGetClassObject));
            void* out = nullptr;
            if (get && SUCCEEDED(get(&com::kClsidFlashMain, &IClassFactory::kIid, &out)) && out) {
                found = static_cast<IClassFactory*>(out);
                ServerFolder() = candidate.parent_path();
                break;
            }
        }
        return found;
    }();
    return factory;
}

py::object FromJson(const nlohmann::json& j) {
    // Looked up each time: a kept reference would outlive the interpreter.
    return py::module_::import("json").attr("loads")(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// With a time limit the movie is read by a tarnel scan-worker process, as
// tarnel scan reads it: a movie that hangs or crashes costs that process,
// which is ended, not the caller (a Dask worker). The program is installed
// beside the server; each thread keeps its reader for the next movie.
index::MovieRow ReadInReader(const std::string& path, int timeLimitSeconds) {
    if (!ServerFactory()) throw std::runtime_error("the Tarnel engine (libTarnel.so) was not found");
    const std::filesystem::path program = ServerFolder() / "tarnel";
    if (access(program.c_str(), X_OK) != 0)
        throw std::runtime_error(program.string() + ": the tarnel program is needed for a time limit");
    thread_local cli::ReaderProcess reader(program.string());
    index::MovieRow row = reader.Read(path, timeLimitSeconds);
    // The reader's failure rows carry no identity: the file's is filled in
    // (not of what is no regular file: a pipe could block the hash).
    std::error_code ec;
    row.path = std::filesystem::absolute(path, ec).lexically_normal().string();
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        row.fileSize = st.st_size;
        row.mtime = st.st_mtime;
        if (row.sha256.empty() && S_ISREG(st.st_mode)) row.sha256 = index::Sha256OfFile(path).value_or("");
    }
    if (row.source.empty()) row.source = "swf";
    return row;
}

py::dict ScanOne(const std::string& path, int timeLimitSeconds) {
    if (timeLimitSeconds < 0) throw std::invalid_argument("time_limit must be 0 (none) or more seconds");
    index::MovieRow row;
    {
        py::gil_scoped_release unlocked;
        row = timeLimitSeconds > 0 ? ReadInReader(path, timeLimitSeconds) : index::ReadMovieRow(path, ServerFactory());
    }
    return FromJson(index::ToJson(row));
}

// A movie kept open in its engine object; used on the thread that opened it
// (the engine's events come back to that thread).
class Movie {
public:
    explicit Movie(const std::string& path) : owner_(std::this_thread::get_id()) {
        py::gil_scoped_release unlocked;
        try {
            session_ = std::make_unique<index::MovieSession>(path, ServerFactory());
            row_.path = std::filesystem::absolute(path).lexically_normal().string();
            session_->Fill(row_, false);
        } catch (const cli::CommandError& e) {
            throw std::runtime_error(e.message);
        }
    }
    py::dict Header() const {
        nlohmann::json j = index::ToJson(row_);
        for (const char* key : {"items", "scripts", "calls", "sha256", "fileSize", "mtime", "error"}) j.erase(key);
        return FromJson(j);
    }
    py::list Items(const std::string& kind) const {
        nlohmann::json j = index::ToJson(row_)["items"], out = nlohmann::json::array();
        int index = 0;
        std::string last;
        for (nlohmann::json& item : j) {
            // Each item's index in its own list, as export takes it.
            if (item["kind"] != last) index = 0, last = item["kind"];
            item["index"] = index++;
            item.erase("sha256");
            if (kind.empty() || item["kind"] == kind) out.push_back(item);
        }
        return FromJson(out);
    }
    py::list Scripts() const { return FromJson(index::ToJson(row_)["scripts"]); }
    py::list Calls() const { return FromJson(index::ToJson(row_)["calls"]); }
    void Export(const std::string& kind, int index, const std::string& out) {
        Check();
        std::string error;
        bool ok;
        {
            py::gil_scoped_release unlocked;
            ok = session_->Export(kind, index, out, &error);
        }
        if (!ok) throw std::runtime_error(out + ": " + error);
    }
    void ExportAll(const std::string& folder) {
        Check();
        std::string error;
        bool ok;
        {
            py::gil_scoped_release unlocked;
            ok = session_->ExportAll(folder, &error);
        }
        if (!ok) throw std::runtime_error(folder + ": " + error);
    }
    void Close() {
        Check();
        session_.reset();
    }

private:
    void Check() const {
        if (!session_) throw std::runtime_error("the movie is closed");
        if (std::this_thread::get_id() != owner_)
            throw std::runtime_error("a Movie works on the thread that opened it");
    }
    std::thread::id owner_;
    std::unique_ptr<index::MovieSession> session_;
    index::MovieRow row_;
};

} // namespace

PYBIND11_MODULE(tarnel, m) {
    m.doc() = "Flash movies (SWF files and projectors) read through the Tarnel engine";
    m.attr("__version__") = TARNEL_VERSION;
    m.def(
        "is_movie",
        [](const std::string& path) {
            py::gil_scoped_release unlocked;
            try {
                return index::IsMovieFile(path, ServerFactory());
            } catch (const cli::CommandError& e) {
                throw std::runtime_error(e.message);
            }
        },
        py::arg("path"), "Whether the file is a movie by its content (SWF signature or projector trailer)");
    m.def("scan_one", &ScanOne, py::arg("path"), py::arg("time_limit") = 120,
          "The movie's index row as a dict (the rows of tarnel scan; an unreadable movie has its error). "
          "Read by a tarnel scan-worker process ended after time_limit seconds (a row with the error then); "
          "time_limit=0 reads in this process without a limit");
    py::class_<Movie>(m, "Movie")
        .def_property_readonly("header", &Movie::Header, "version, compression, frame size, rate, count, ...")
        .def("items", &Movie::Items, py::arg("kind") = "",
             "Item lists: kind, index in its list, id, record, name, size; one kind, or every kind")
        .def_property_readonly("scripts", &Movie::Scripts, "Script items with their decompiled text")
        .def_property_readonly("calls", &Movie::Calls, "String arguments of URL and bridge calls in the scripts")
        .def("export", &Movie::Export, py::arg("kind"), py::arg("index"), py::arg("out"),
             "Writes one item: images as stored, sounds by the extension, videos as FLV, others as SWF")
        .def("export_all", &Movie::ExportAll, py::arg("folder"), "Every item into a folder per kind")
        .def("close", &Movie::Close)
        .def(
            "__enter__", [](Movie& self) -> Movie& { return self; }, py::return_value_policy::reference)
        .def("__exit__", [](Movie& self, py::args) { self.Close(); });
    m.def(
        "open", [](const std::string& path) { return std::make_unique<Movie>(path); }, py::arg("path"),
        "Opens a movie (raises RuntimeError saying why it cannot be read)");
}
