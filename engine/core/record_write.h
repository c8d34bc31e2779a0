#pragma once
// Record writers mirroring the structure readers: fields in the published
// order, optional fields by their flags, lengths and offsets recomputed.
#include "engine/core/bit_writer.h"
#include "engine/core/records.h"

namespace tarnel {

// The body bytes of a record (trailing bytes included). For DefineSprite:
// id, frame count and every child record.
ByteVec EncodeRecordBody(const Record& rec);

// Header and body. The header takes the short or long form by the writer's
// rule; DefineSprite is written in place with a long header patched at the end.
void WriteRecord(BitWriter& w, const Record& rec);

} // namespace tarnel
