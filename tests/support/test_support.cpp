/*
 * Filesystem, temporary-folder and process helpers shared by the tests. The corpus folder comes
 * from TARNEL_CORPUS or the built-in default. It is an empty path when that location is not a
 * directory, so corpus tests can find no movies. RunProgram forks and execs a program, collects
 * its standard output and error until both close, and then reports its exit status.
 */
#include "support/test_support.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <random>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace tarnel::test {
namespace fs = std::filesystem;

fs::path CorpusDir() {
    const char* env = std::getenv("TARNEL_CORPUS");
    fs::path p = env ? fs::path(env) : fs::path(TARNEL_CORPUS_DIR);
    std::error_code ec;
    // The error_code overload keeps an unreadable path from throwing. An empty result means there
    // is no corpus.
    return fs::is_directory(p, ec) ? p : fs::path();
}

std::vector<fs::path> CorpusMovies() {
    std::vector<fs::path> out;
    fs::path dir = CorpusDir();
    if (dir.empty()) return out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (e.is_regular_file() && e.path().extension() == ".swf") out.push_back(e.path());
    }
    // Sorting gives tests a stable order, whatever order the directory iteration produced.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<uint8_t> ReadFileBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + p.string());
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + p.string());
}

TempDir::TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "tarnel-test-XXXXXX").string();
    // mkdtemp creates the folder and replaces XXXXXX in place, so afterwards tmpl holds the real
    // path.
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Removal errors go into ec, so the destructor does not throw.
    fs::remove_all(path_, ec);
}

fs::path TarnelBinary() { return fs::path(TARNEL_BINARY_DIR) / "cli" / "tarnel"; }

RunResult RunProgram(const std::vector<std::string>& argv) {
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    // In the child, the pipes' write ends become descriptors 1 and 2, and every original pipe
    // descriptor is closed. execv does not search PATH, so argv[0] must be a path. If exec fails,
    // the child exits with 127.
    if (pid == 0) {
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        close(outPipe[0]);
        close(outPipe[1]);
        close(errPipe[0]);
        close(errPipe[1]);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    RunResult r;
    // Both pipes are polled together so that a child filling one pipe is not blocked while the
    // parent waits on the other. A read of 0 or less closes that pipe and removes it from polling.
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int open = 2;
    char buf[65536];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
                continue;
            }
            (i == 0 ? r.out : r.err).append(buf, static_cast<size_t>(n));
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal reports 128 plus the signal number.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

} // namespace tarnel::test
