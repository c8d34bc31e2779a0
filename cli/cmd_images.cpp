#include "cli/commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <unistd.h>

#include "cli/catalog_load.h"
#include "cli/cli_common.h"
#include "engine/export/image_export.h"

namespace tarnel::cli {
namespace {

// Creates or truncates a file inside the output folder without following a
// link that already stands at its name, so nothing lands outside the folder.
bool WriteNoFollow(const std::filesystem::path& file, const std::vector<uint8_t>& bytes, std::string& why) {
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            why = std::strerror(errno);
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) {
        why = std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace

int RunImages(const std::string& path, const std::string& outDir) {
    namespace fs = std::filesystem;
    auto doc = LoadCatalog(path);
    std::error_code ec;
    fs::create_directories(outDir, ec);
    if (!fs::is_directory(outDir, ec)) throw CommandError{outDir + ": cannot create the output folder"};

    const MovieParser& parser = *doc->parser;
    std::set<uint32_t> done;  // an id defined twice is exported once, as its last definition
    int written = 0, problems = 0;
    for (const ImageItem& item : parser.catalog.images) {
        if (!done.insert(item.characterId).second) continue;
        EncodedImage img;
        if (ImageOpResult r = EncodeImageOf(parser, item.characterId, img); !r) {
            std::fprintf(stderr, "tarnel: %s: %s\n", path.c_str(), r.message.c_str());
            ++problems;
            continue;
        }
        // The name is built from the id alone, so it cannot leave the folder.
        const fs::path file = fs::path(outDir) / ("image" + std::to_string(item.characterId) + "." +
                                                  ImageFileExtension(img.type));
        std::string why;
        if (!WriteNoFollow(file, img.bytes, why)) {
            std::fprintf(stderr, "tarnel: %s: %s\n", file.c_str(), why.c_str());
            ++problems;
            continue;
        }
        ++written;
    }
    std::printf("%d image%s written to %s\n", written, written == 1 ? "" : "s", outDir.c_str());
    return problems ? 1 : 0;
}

} // namespace tarnel::cli
