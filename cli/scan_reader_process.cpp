#include "cli/scan_reader_process.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "index/row_wire.h"

extern char** environ;

namespace tarnel::cli {

namespace {

// No row comes near this; a length over it means the answer is garbage.
constexpr size_t kLargestAnswer = size_t(1) << 31;
// How long a read for an answer waits before the time limit is looked at.
constexpr int kWaitSeconds = 1;

// The reader's scratch folder goes where exports cost no disk writes:
// memory (/dev/shm) when there is one, else the temporary folder.
std::string ScratchBase() {
    if (access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

} // namespace

ReaderProcess::~ReaderProcess() {
    if (parent_ != getpid()) {
        // A forked copy of the process that started the reader: not ours to end.
        if (fd_ >= 0) close(fd_);
        return;
    }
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
    std::string scratch = ScratchBase() + "/tarnel-reader-XXXXXX";
    if (mkdtemp(scratch.data())) scratch_ = scratch;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TMPDIR=", 7) != 0) env.emplace_back(*e);
    if (!scratch_.empty()) env.push_back("TMPDIR=" + scratch_);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char arg0[] = "tarnel", arg1[] = "scan-worker";
    char* argv[] = {arg0, arg1, nullptr};
    const int rc = posix_spawn(&pid_, program_.c_str(), &actions, nullptr, argv, envp.data());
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
    // Reads wake at least this often to look at the time limit.
    const timeval wait{kWaitSeconds, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    parent_ = getpid();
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

void ReaderProcess::ForgetForked() {
    if (pid_ >= 0 && parent_ != getpid()) {
        // Forked since the reader started: that reader and what it was sent
        // belong to the parent.
        if (fd_ >= 0) close(fd_);
        fd_ = pid_ = -1;
        scratch_.clear();
        pending_.clear();
        sent_.clear();
    }
}

bool ReaderProcess::Write(const std::string& path) {
    const std::string request =
        nlohmann::json(path).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    for (size_t sent = 0; sent < request.size();) {
        const ssize_t n = send(fd_, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool ReaderProcess::Launch() {
    if (!Start(&startError_)) return false;
    // A write that fails leaves the reader's end to the next Receive.
    for (const std::string& path : sent_)
        if (!Write(path)) break;
    return true;
}

void ReaderProcess::StartEarly() {
    ForgetForked();
    if (pid_ < 0) Launch();
}

void ReaderProcess::Send(const std::string& path) {
    ForgetForked();
    if (sent_.empty()) headSince_ = std::chrono::steady_clock::now();
    sent_.push_back(path);
    if (pid_ < 0) Launch(); // writes every path not answered, this one too
    else Write(path);
}

index::MovieRow ReaderProcess::Failed(std::string error) {
    index::MovieRow failed;
    failed.path = sent_.front();
    failed.error = std::move(error);
    sent_.pop_front();
    if (pid_ >= 0) Stop();
    pending_.clear();
    if (!sent_.empty()) {
        headSince_ = std::chrono::steady_clock::now();
        Launch();
    }
    return failed;
}

index::MovieRow ReaderProcess::Receive(int timeLimitSeconds) {
    if (pid_ < 0) return Failed(startError_);
    const auto deadline = headSince_ + std::chrono::seconds(timeLimitSeconds);
    // The answer: its length in 4 bytes, then the row.
    size_t want = 4;
    bool sized = false;
    for (;;) {
        if (!sized && pending_.size() >= 4) {
            want = 4 + index::WireLength(pending_);
            sized = true;
            if (want > kLargestAnswer) return Failed("the reader's answer was unreadable");
        }
        if (sized && pending_.size() >= want) break;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return Failed("over the time limit of " + std::to_string(timeLimitSeconds) + " s");
        const size_t had = pending_.size();
        // Straight into the buffer, as much as the answer still lacks; the
        // read waits at most kWaitSeconds (one call per piece, no poll before it).
        pending_.resize(had + std::clamp<size_t>(want > had ? want - had : 0, 1 << 16, 1 << 24));
        const ssize_t n = recv(fd_, pending_.data() + had, pending_.size() - had, 0);
        pending_.resize(had + static_cast<size_t>(std::max<ssize_t>(n, 0)));
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n <= 0) return Failed(Ended());
    }
    std::optional<index::MovieRow> row = index::RowFromWire(std::string_view(pending_).substr(4, want - 4));
    pending_.erase(0, want);
    if (!row) return Failed("the reader's answer was unreadable");
    sent_.pop_front();
    // The reader went on to the next path as it wrote this answer.
    headSince_ = std::chrono::steady_clock::now();
    return std::move(*row);
}

} // namespace tarnel::cli
