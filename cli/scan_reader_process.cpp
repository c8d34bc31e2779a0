#include "cli/scan_reader_process.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <iostream>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "index/movie_reader.h"

extern char** environ;

namespace tarnel::cli {

ReaderProcess::~ReaderProcess() {
    // An idle reader ends when its input does; one that does not is killed.
    if (fd_ >= 0) {
        shutdown(fd_, SHUT_WR);
        pollfd p{fd_, POLLIN, 0};
        char c;
        while (poll(&p, 1, 5000) > 0 && read(fd_, &c, 1) > 0) {}
    }
    Stop();
}

bool ReaderProcess::Start(std::string* error) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        *error = "cannot make a socket pair";
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pair[1], 0);
    posix_spawn_file_actions_adddup2(&actions, pair[1], 1);
    // The reader's own messages would break the progress line.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Exports for the asset hashes go into a folder of ours, removed even
    // when the reader is killed in the middle of one.
    const char* tmp = std::getenv("TMPDIR");
    std::string scratch = std::string(tmp && *tmp ? tmp : "/tmp") + "/tarnel-reader-XXXXXX";
    if (mkdtemp(scratch.data())) scratch_ = scratch;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TMPDIR=", 7) != 0) env.emplace_back(*e);
    if (!scratch_.empty()) env.push_back("TMPDIR=" + scratch_);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = "/proc/self/exe";
    char arg0[] = "tarnel", arg1[] = "scan-worker";
    char* argv[] = {arg0, arg1, nullptr};
    const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pair[1]);
    if (rc != 0) {
        close(pair[0]);
        pid_ = -1;
        RemoveScratch();
        *error = "cannot start the reader process";
        return false;
    }
    fd_ = pair[0];
    pending_.clear();
    return true;
}

void ReaderProcess::Stop() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {}
    }
    pid_ = -1;
    RemoveScratch();
}

void ReaderProcess::RemoveScratch() {
    std::error_code ec;
    if (!scratch_.empty()) std::filesystem::remove_all(scratch_, ec);
    scratch_.clear();
}

std::string ReaderProcess::Ended() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    int status = 0;
    pid_t done;
    while ((done = waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {}
    pid_ = -1;
    RemoveScratch();
    if (done > 0 && WIFSIGNALED(status))
        return "the reader stopped on signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) +
               ")";
    return "the reader ended without an answer";
}

index::MovieRow ReaderProcess::Read(const std::string& path, int timeLimitSeconds) {
    index::MovieRow failed;
    failed.path = path;
    std::string error;
    if (pid_ < 0 && !Start(&error)) {
        failed.error = error;
        return failed;
    }
    const std::string request =
        nlohmann::json(path).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    for (size_t sent = 0; sent < request.size();) {
        const ssize_t n = send(fd_, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed.error = Ended();
            return failed;
        }
        sent += static_cast<size_t>(n);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeLimitSeconds);
    std::string line;
    for (;;) {
        const size_t eol = pending_.find('\n');
        if (eol != std::string::npos) {
            line = pending_.substr(0, eol);
            pending_.erase(0, eol + 1);
            break;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            Stop();
            failed.error = "over the time limit of " + std::to_string(timeLimitSeconds) + " s";
            return failed;
        }
        pollfd p{fd_, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(std::min<int64_t>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR) {
            failed.error = Ended();
            return failed;
        }
        if (ready <= 0) continue;
        char buf[1 << 16];
        const ssize_t n = read(fd_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed.error = Ended();
            return failed;
        }
        pending_.append(buf, static_cast<size_t>(n));
    }
    try {
        return index::MovieRowFromJson(nlohmann::json::parse(line));
    } catch (const std::exception& e) {
        Stop();
        failed.error = std::string("the reader's answer was unreadable: ") + e.what();
        return failed;
    }
}

int RunScanWorker() {
    std::string line;
    while (std::getline(std::cin, line)) {
        std::string path;
        try {
            path = nlohmann::json::parse(line).get<std::string>();
        } catch (const std::exception&) {
            return 1;
        }
        const index::MovieRow row = index::ReadMovieRow(path);
        const std::string out =
            index::ToJson(row).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
        std::fwrite(out.data(), 1, out.size(), stdout);
        std::fflush(stdout);
    }
    return 0;
}

} // namespace tarnel::cli
