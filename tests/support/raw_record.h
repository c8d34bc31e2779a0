#pragma once
// A record of a structured body, encoded by the record writer: how tests
// build movies from the same record types the engine reads.
#include <cstdint>
#include <utility>

#include "engine/core/movie_builder.h"
#include "engine/core/record_write.h"

namespace tarnel::test {

template <class T>
RawRecord Raw(uint16_t code, T body) {
    Record r;
    r.header.code = code;
    r.body = std::move(body);
    return RawRecord{code, EncodeRecordBody(r)};
}

} // namespace tarnel::test
