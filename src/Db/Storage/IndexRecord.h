#pragma once

#include "Lang/TypeName.h"

#include <cstddef>
#include <cstdint>

namespace Db {

// The row of one index in __tblIndices; the header page keeps the rows of
// the primary indexes of __tblTables and __tblIndices. 60 bytes,
// little-endian, 4-byte packing:
//
//   byte  0  id          the index id (the key field's id)
//   byte  4  keyFieldId  the key field
//   byte  8  keyTypeId   the key field's type
//   byte 12  tableId     the indexed table
//   byte 16  blockSize   bytes per B+tree page
//   byte 20  recordSize  the indexed table's record size in bits
//   byte 24  keySize     key width in bits
//   byte 28  keyOffset   key bit offset inside the record
//   byte 32  nRecords    entries
//   byte 36  height      tree height
//   byte 40  rootId      first block of the root page (0xFFFFFFFF: none)
//   byte 44  leftId      first block of the leftmost leaf (0xFFFFFFFF: none)
//   byte 48  rightId     first block of the rightmost leaf (0xFFFFFFFF: none)
//   byte 52  bMulti      non-zero when several entries may share a key
//   byte 56  comparison  a ComparisonType value
#pragma pack(push, 4)
struct IndexRecord {
    std::int32_t id;           // index id
    std::int32_t keyFieldId;   // key field id
    std::int32_t keyTypeId;    // key type id
    std::int32_t tableId;      // indexed table id
    std::uint32_t blockSize;   // page size in bytes
    std::uint32_t recordSize;  // in bits
    std::uint32_t keySize;     // in bits
    std::uint32_t keyOffset;   // in bits
    std::uint32_t nRecords;    // entries
    std::uint32_t height;      // levels
    std::uint32_t rootId;      // root page's block, or 0xFFFFFFFF
    std::uint32_t leftId;      // leftmost leaf's block, or 0xFFFFFFFF
    std::uint32_t rightId;     // rightmost leaf's block, or 0xFFFFFFFF
    std::int32_t bMulti;       // non-zero: keys may repeat
    std::int32_t comparison;   // a ComparisonType value
};
#pragma pack(pop)

static_assert(sizeof(IndexRecord) == 60);
static_assert(offsetof(IndexRecord, id) == 0);
static_assert(offsetof(IndexRecord, keyFieldId) == 4);
static_assert(offsetof(IndexRecord, keyTypeId) == 8);
static_assert(offsetof(IndexRecord, tableId) == 12);
static_assert(offsetof(IndexRecord, blockSize) == 16);
static_assert(offsetof(IndexRecord, recordSize) == 20);
static_assert(offsetof(IndexRecord, keySize) == 24);
static_assert(offsetof(IndexRecord, keyOffset) == 28);
static_assert(offsetof(IndexRecord, nRecords) == 32);
static_assert(offsetof(IndexRecord, height) == 36);
static_assert(offsetof(IndexRecord, rootId) == 40);
static_assert(offsetof(IndexRecord, leftId) == 44);
static_assert(offsetof(IndexRecord, rightId) == 48);
static_assert(offsetof(IndexRecord, bMulti) == 52);
static_assert(offsetof(IndexRecord, comparison) == 56);

LANG_TYPE_NAME(IndexRecord, "struct Db::IndexRecord")

} // namespace Db
