// Decompiling every action list of a script-heavy movie: one built in code,
// and the largest ActionScript 1/2 movie of the corpus when it is present.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "as2/action_assembler.h"
#include "as2/action_corpus_support.h"
#include "engine/as2/action_decompiler.h"
#include "support/test_support.h"

namespace {

using namespace tarnel::as2;
using namespace tarnel::as2::test;

// Functions with loops, branches, calls and member stores, repeated.
std::vector<uint8_t> ScriptHeavyList(int functions) {
    // The suffix n goes on every label name and on the end marker, so labels stay distinct across
    // the functions appended to the same assembler; for function 0 they are top0, odd0, next0,
    // out0 and end0.
    Asm a;
    for (int f = 0; f < functions; ++f) {
        const std::string n = std::to_string(f);
        // The last argument names the label that closes this function's body, and that label is
        // placed only after the function's final instruction.
        a.DefineFunction2("f" + n, 4, 0x0100, {{2, "a"}, {3, "b"}}, "end" + n);
        a.Push({I(0)}).StoreRegister(4).Op(0x17);
        // The label top + n is the loop head, which the Jump at the end of the next + n block
        // returns to; If(out + n) is the only branch out of the loop.
        a.Label("top" + n).Push({R(4), R(2)}).Op(0x48).Op(0x12).If("out" + n);
        a.Push({R(4), I(2)}).Op(0x3F).Push({I(0)}).Op(0x49).Op(0x12).If("odd" + n);
        a.Push({R(1), S("x"), R(1), S("x")}).Op(0x4E).Push({R(4)}).Op(0x47).Op(0x4F).Jump("next" + n);
        a.Label("odd" + n).Push({R(4), I(1), S("trace")}).Op(0x3D).Op(0x17);
        a.Label("next" + n).Push({R(4)}).Op(0x50).StoreRegister(4).Op(0x17).Jump("top" + n);
        a.Label("out" + n).Push({R(3), R(2)}).Op(0x0C).Op(0x3E);
        a.Label("end" + n);
    }
    return a.Bytes();
}

void BM_DecompileGeneratedMovie(benchmark::State& state) {
    const std::vector<uint8_t> list = ScriptHeavyList(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        DecompileResult r = DecompileActions(list, {});
        benchmark::DoNotOptimize(r.text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * list.size()));
}
BENCHMARK(BM_DecompileGeneratedMovie)->Arg(50)->Arg(500);

// The corpus movie below SWF 9 with the most action bytes.
struct CorpusLists {
    // The loaded document is kept beside the spans taken from its tags, and both move together
    // when a better movie replaces the current one.
    std::unique_ptr<tarnel::MovieDocument> doc;
    std::vector<std::span<const uint8_t>> lists;
    // The total of all list sizes ranks the movies and feeds the throughput figure.
    size_t bytes = 0;
    uint8_t version = 0;
};

const CorpusLists& LargestCorpusMovie() {
    // This function-local static is filled on the first call, so the corpus scan runs outside the
    // timed loop; if no movie qualifies, lists stays empty and the benchmark skips.
    static const CorpusLists largest = [] {
        CorpusLists best;
        for (const auto& path : tarnel::test::CorpusMovies()) {
            // Files under 4096 bytes are passed over without being loaded.
            if (std::filesystem::file_size(path) < 4096) continue;
            CorpusLists c;
            c.doc = LoadMovie(path);
            // Movies that fail to load, or whose version is 9 or above, are dropped.
            if (!c.doc || c.doc->parser->image.version >= 9) continue;
            c.version = c.doc->parser->image.version;
            ForEachContainer(c.doc->parser->catalog.mainTags, [&](const ActionContainer& box) {
                for (auto list : ListsOf(box, c.version)) {
                    c.lists.push_back(list);
                    c.bytes += list.size();
                }
            });
            // The comparison is strictly greater, so on a tie the movie found first is kept.
            if (c.bytes > best.bytes) best = std::move(c);
        }
        return best;
    }();
    return largest;
}

void BM_DecompileLargestCorpusMovie(benchmark::State& state) {
    const CorpusLists& c = LargestCorpusMovie();
    if (c.lists.empty()) {
        state.SkipWithError("corpus absent");
        return;
    }
    for (auto _ : state) {
        for (auto list : c.lists) {
            DecompileResult r = DecompileActions(list, {.swfVersion = c.version});
            benchmark::DoNotOptimize(r.text.data());
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.bytes));
}
BENCHMARK(BM_DecompileLargestCorpusMovie)->Unit(benchmark::kMillisecond);

} // namespace
