// ActionScript 3 decompilation: every class of the largest corpus movie
// with ABC code (skipped when the corpus is absent) and of a large block
// generated here.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "as3/abc_builder.h"
#include "engine/as3/as3_decompile.h"
#include "engine/as3/as3_opcode_values.h"
#include "engine/core/byte_source.h"
#include "engine/core/movie_document.h"

namespace {

using namespace tarnel;
using namespace tarnel::as3;

// Recurses into the children of each sprite, so ABC blocks nested in sprites are also gathered,
// depth first in record order.
void CollectBlocks(const std::vector<RecordPtr>& records, std::vector<std::vector<uint8_t>>& out) {
    for (const RecordPtr& r : records) {
        // Each block is copied into out, so the result does not depend on the document, which is
        // discarded once the file has been scanned.
        if (const auto* a = r->As<DoAbcRec>()) out.push_back(a->abc);
        else if (const auto* s = r->As<SpriteDef>()) CollectBlocks(s->children, out);
    }
}

// The ABC blocks of the corpus movie that holds the most ABC bytes.
const std::vector<std::vector<uint8_t>>& LargestCorpusBlocks() {
    // This function-local static is built on the first call, so the directory walk and all the
    // loads happen outside the timed loop.
    static const std::vector<std::vector<uint8_t>> blocks = [] {
        std::vector<std::vector<uint8_t>> best;
        size_t bestBytes = 0;
        namespace fs = std::filesystem;
        const fs::path dir = TARNEL_CORPUS_DIR;
        std::error_code ec;
        // A missing corpus directory gives an empty list, which the benchmark turns into a skip.
        if (!fs::is_directory(dir, ec)) return best;
        // Because the error_code overloads are used, any iteration error ends the walk instead of
        // throwing, and the best movie found so far is kept.
        for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            // The extension comparison is exact, so a file ending in .SWF is not read.
            if (it->path().extension() != ".swf") continue;
            std::ifstream in(it->path(), std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            auto doc = CreateDocument("memory.swf", SourceKind::Swf);
            MemorySource src(bytes.data(), bytes.size());
            // Files that fail to load are skipped; a movie with no ABC blocks gives a total of 0
            // and never replaces the best.
            if (!LoadDocumentFrom(*doc, src, nullptr)) continue;
            std::vector<std::vector<uint8_t>> found;
            CollectBlocks(doc->parser->catalog.mainTags, found);
            size_t total = 0;
            for (const auto& b : found) total += b.size();
            // The comparison is strictly greater, so on a tie the movie met first wins.
            if (total > bestBytes) {
                bestBytes = total;
                best = std::move(found);
            }
        }
        return best;
    }();
    return blocks;
}

// One class with many methods whose bodies hold loops, branches, switches and calls.
std::vector<uint8_t> GeneratedBlock(int methods) {
    test::AbcBuilder b;
    const uint32_t trace = b.Public("", "trace");
    const uint32_t cls = b.Class(b.Public("bench", "Big"), b.Public("", "Object"));
    for (int m = 0; m < methods; ++m) {
        test::Code c;
        // for (i = 0; i < p1; i++) { if (i % 3 == 0) trace(i && p1 ? i : p1); else trace(i + 1); }
        c.Op(op::PushByte).U8(0).Op(0xD6); // setlocal2
        // The Jump to the loop condition is written with a zero placeholder; jumpAt records the
        // end of its 3-byte operand, which is the point patch measures from.
        c.Op(op::Jump).S24(0);
        const size_t jumpAt = c.bytes.size();
        // body equals jumpAt, because the loop body starts right after the jump; the backward IfLt
        // returns here.
        const size_t body = c.bytes.size();
        c.Op(op::Label).Op(0xD2).Op(op::PushByte).U8(3).Op(op::Modulo).Op(op::PushByte).U8(0);
        // This is the branch to the else part, again with a placeholder offset that is patched
        // below.
        c.Op(op::IfNe).S24(0);
        const size_t elseFix = c.bytes.size();
        // The fixed offset 2 on IfFalse skips the two bytes that follow it, so no patch is needed
        // for this branch.
        c.Op(op::FindPropStrict).U30(trace).Op(0xD2).Op(op::Dup).Op(op::IfFalse).S24(2).Op(op::Pop).Op(0xD1);
        // This Jump over the else part to endAt is patched once the else code has been emitted.
        c.Op(op::CallPropVoid).U30(trace).U30(1).Op(op::Jump).S24(0);
        const size_t endFix = c.bytes.size();
        const size_t elseAt = c.bytes.size();
        c.Op(op::FindPropStrict).U30(trace).Op(0xD2).Op(op::Increment).Op(op::CallPropVoid).U30(trace).U30(1);
        const size_t endAt = c.bytes.size();
        // Increments local 2, the counter set to 0 by the first instructions.
        c.Op(op::IncLocalI).U30(2);
        const size_t cond = c.bytes.size();
        // While the comparison holds, IfLt branches back to body; once it fails, control falls
        // through to ReturnVoid.
        c.Op(0xD2).Op(0xD1).Op(op::IfLt).S24(0);
        const size_t backFix = c.bytes.size();
        c.Op(op::ReturnVoid);
        // Writes target - after as a 24-bit little-endian value into the three bytes just before
        // after. For after = 7 and target = 40 it stores 21 00 00; for after = 60 and target = 7
        // the value is -53, stored as CB FF FF.
        auto patch = [&](size_t after, size_t target) {
            auto v = static_cast<uint32_t>(static_cast<int32_t>(target) - static_cast<int32_t>(after));
            c.bytes[after - 3] = static_cast<uint8_t>(v);
            c.bytes[after - 2] = static_cast<uint8_t>(v >> 8);
            c.bytes[after - 1] = static_cast<uint8_t>(v >> 16);
        };
        patch(jumpAt, cond);
        patch(elseFix, elseAt);
        patch(endFix, endAt);
        patch(backFix, body);
        uint32_t method = b.Method({b.Public("", "int")});
        b.Body(method, c.bytes);
        // A localCount of 3 covers locals 0 to 2, and 2 is the highest the body uses.
        b.abc.bodies.back().localCount = 3;
        b.abc.instances[cls].traits.push_back(
            test::AbcBuilder::MethodTrait(b.Public("", "m" + std::to_string(m)), method));
    }
    // This is called once, after every method trait has been added to the class.
    b.ScriptForClass(cls);
    return b.Bytes();
}

void BM_DecompileLargestCorpusMovie(benchmark::State& state) {
    const auto& blocks = LargestCorpusBlocks();
    if (blocks.empty()) {
        state.SkipWithError("no corpus movie with ABC code");
        return;
    }
    // The total builds up over all iterations; dividing it by the iteration count gives the text
    // produced per iteration.
    size_t bytes = 0;
    for (auto _ : state) {
        for (const auto& block : blocks) {
            std::string error;
            auto classes = DecompileAbcBlock(block, error);
            for (const auto& c : classes) bytes += c.text.size();
            benchmark::DoNotOptimize(classes);
        }
    }
    state.counters["text_bytes_per_iter"] = benchmark::Counter(static_cast<double>(bytes) / state.iterations());
}
BENCHMARK(BM_DecompileLargestCorpusMovie)->Unit(benchmark::kMillisecond);

void BM_DecompileGeneratedBlock(benchmark::State& state) {
    // The block is generated before the timed loop; the argument 2000 sets the number of methods.
    const std::vector<uint8_t> block = GeneratedBlock(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string error;
        auto classes = DecompileAbcBlock(block, error);
        if (!error.empty()) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(classes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * block.size()));
}
BENCHMARK(BM_DecompileGeneratedBlock)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace
