#pragma once
// Structure readers: one per tag code the catalog parses, following the
// published SWF layout field by field.
#include <cstddef>
#include <cstdint>

#include "engine/core/bit_reader.h"
#include "engine/core/records.h"

namespace tarnel {

// Reads the structure of `code` from a reader bounded to the record body.
// Returns false when the code has no structure of its own, or when the
// structure does not fit its body (the caller then keeps the record generic).
// For DefineSprite only the id and frame count are read.
bool ReadRecordBody(uint16_t code, BitReader& r, RecordBody& out);

// Parses one record whose body starts at `body`: the structure when it fits,
// else a generic record holding the body; bytes after the structure are kept
// as trailing bytes. DefineSprite children are left to the caller.
RecordPtr ParseRecord(const TagRecord& header, uint32_t imageOffset, const uint8_t* body);

// Whether a code has a structure reader of its own.
bool HasStructureReader(uint16_t code);

// The inflated data of a lossless bitmap: the colour table (format 3), then
// padded rows. Never more than the image can hold nor than the data could
// inflate to; data cut short gives what there is.
ByteVec InflateLosslessData(const LosslessImageDef& img, bool withAlpha);
// Bytes a lossless bitmap of this format and size holds once inflated.
uint64_t LosslessInflatedSize(uint8_t format, uint16_t width, uint16_t height, uint8_t colorTableSize, bool withAlpha);

} // namespace tarnel
