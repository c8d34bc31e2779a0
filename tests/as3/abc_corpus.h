#pragma once
// The ABC blocks of the corpus movies, found through the core's catalog walk
// and gathered once per test program.
#include <string>
#include <vector>

#include "core/catalog_helpers.h"
#include "support/test_support.h"

namespace tarnel::as3::test {

struct CorpusAbc {
    std::string where; // movie path and record number
    std::vector<uint8_t> bytes;
};

inline void CollectAbc(const std::vector<RecordPtr>& records, const std::string& movie, std::vector<CorpusAbc>& out) {
    for (size_t i = 0; i < records.size(); ++i) {
        const Record& r = *records[i];
        std::string where = movie + " record " + std::to_string(i);
        if (const auto* a = r.As<DoAbcRec>()) out.push_back({where, a->abc});
        // The older DoABC form carries the block as its whole body.
        else if (const auto* g = r.As<GenericTag>(); g && r.Code() == 72) out.push_back({where, g->body});
        else if (const auto* s = r.As<SpriteDef>()) CollectAbc(s->children, movie, out);
    }
}

inline const std::vector<CorpusAbc>& CorpusAbcBlocks() {
    static const std::vector<CorpusAbc> blocks = [] {
        std::vector<CorpusAbc> out;
        for (const auto& path : tarnel::test::CorpusMovies()) {
            auto doc = tarnel::test::LoadMovieBytes(tarnel::test::ReadFileBytes(path));
            if (doc) CollectAbc(doc->parser->catalog.mainTags, path.string(), out);
        }
        return out;
    }();
    return blocks;
}

} // namespace tarnel::as3::test
