#pragma once

#include "Db/Storage/RecordText.h"
#include "Lang/TypeName.h"

#include <cstddef>
#include <cstdint>

namespace Db {

// The row of one table in __tblTables; the header page keeps the row of
// __tblTables itself. 292 bytes, little-endian, 4-byte packing:
//
//   byte   0  id            the table id
//   byte   4  typeId        its record type
//   byte   8  name          256 bytes of UTF-8
//   byte 264  blockSize     bytes per record-list page
//   byte 268  recordSize    record size in bits
//   byte 272  nRecords      live records
//   byte 276  headId        first block of the first record-list page (0xFFFFFFFF: none)
//   byte 280  tailId        first block of the last record-list page (0xFFFFFFFF: none)
//   byte 284  primaryIndex  id of the index over the primary unique field (0x80000000: none)
//   byte 288  descId        the table's description
#pragma pack(push, 4)
struct TableRecord {
    std::int32_t id;            // table id
    std::int32_t typeId;        // record type
    NameText name;              // table name
    std::uint32_t blockSize;    // page size in bytes
    std::uint32_t recordSize;   // in bits
    std::uint32_t nRecords;     // records not deleted
    std::uint32_t headId;       // first node's block, or 0xFFFFFFFF
    std::uint32_t tailId;       // last node's block, or 0xFFFFFFFF
    std::int32_t primaryIndex;  // index id, or no id
    std::int32_t descId;        // description id, or no id
};
#pragma pack(pop)

static_assert(sizeof(TableRecord) == 292);
static_assert(offsetof(TableRecord, id) == 0);
static_assert(offsetof(TableRecord, typeId) == 4);
static_assert(offsetof(TableRecord, name) == 8);
static_assert(offsetof(TableRecord, blockSize) == 264);
static_assert(offsetof(TableRecord, recordSize) == 268);
static_assert(offsetof(TableRecord, nRecords) == 272);
static_assert(offsetof(TableRecord, headId) == 276);
static_assert(offsetof(TableRecord, tailId) == 280);
static_assert(offsetof(TableRecord, primaryIndex) == 284);
static_assert(offsetof(TableRecord, descId) == 288);

LANG_TYPE_NAME(TableRecord, "struct Db::TableRecord")

} // namespace Db
