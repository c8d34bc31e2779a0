// Throughput of tarnel scan over an even sample of the corpus (every
// movie/ folder order, TARNEL_SCAN_BENCH_SAMPLE movies, default 300) into
// a fresh index, with 1 and 2 reader processes: movies and megabytes of
// movie files read per second, the speed-up of 2 jobs over 1, and the
// processor time of a run (the scan and its readers, user and system): on
// a shared machine the wall time says little, the processor time more.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace tarnel;

std::vector<std::string> Sample(double* megabytes) {
    const auto movies = test::CorpusMovies();
    const char* env = std::getenv("TARNEL_SCAN_BENCH_SAMPLE");
    const size_t want = env ? std::strtoul(env, nullptr, 10) : 300;
    std::vector<std::string> sample;
    *megabytes = 0;
    if (movies.empty() || want == 0) return sample;
    const double step = std::max(1.0, double(movies.size()) / double(want));
    for (double i = 0; size_t(i) < movies.size() && sample.size() < want; i += step) {
        sample.push_back(movies[size_t(i)].string());
        std::error_code ec;
        *megabytes += double(fs::file_size(movies[size_t(i)], ec)) / 1e6;
    }
    return sample;
}

double secondsOneJob = 0;

// Processor seconds of the children waited for so far (with theirs).
double ChildrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void BM_ScanCorpusSample(benchmark::State& state) {
    double megabytes = 0;
    const std::vector<std::string> sample = Sample(&megabytes);
    if (sample.empty() || !fs::exists(test::TarnelBinary())) {
        state.SkipWithError("no corpus, or tarnel not built");
        return;
    }
    const std::string jobs = std::to_string(state.range(0));
    double total = 0;
    const double cpuBefore = ChildrenCpuSeconds();
    for (auto _ : state) {
        test::TempDir dir;
        std::vector<std::string> args = {test::TarnelBinary().string(), "scan", "--jobs", jobs, "--db",
                                         (dir / "i.sqlite").string()};
        args.insert(args.end(), sample.begin(), sample.end());
        const auto start = std::chrono::steady_clock::now();
        const test::RunResult r = test::RunProgram(args);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (r.status != 0) {
            state.SkipWithError(r.err.c_str());
            return;
        }
        state.SetIterationTime(seconds);
        total += seconds;
    }
    const double perRun = total / double(state.iterations());
    state.counters["movies"] = double(sample.size());
    state.counters["movies_per_s"] = double(sample.size()) / perRun;
    state.counters["MB_per_s"] = megabytes / perRun;
    state.counters["cpu_s"] = (ChildrenCpuSeconds() - cpuBefore) / double(state.iterations());
    if (state.range(0) == 1) secondsOneJob = perRun;
    else if (secondsOneJob > 0) state.counters["speedup_over_1_job"] = secondsOneJob / perRun;
}
BENCHMARK(BM_ScanCorpusSample)->Arg(1)->Arg(2)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
