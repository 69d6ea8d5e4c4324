#pragma once

// The two catalogue rows that describe where a table's pages lie, read from
// their stored bytes. Layouts, little-endian:
//
//   table row (292 bytes)         index row (60 bytes)
//     0 id            int32         0 id          int32    32 nRecords  uint32
//     4 typeId        int32         4 keyFieldId  int32    36 height    uint32
//     8 name          256 bytes     8 keyTypeId   int32    40 rootId    uint32
//   264 blockSize     uint32       12 tableId     int32    44 leftId    uint32
//   268 recordSize    uint32 bits  16 blockSize   uint32   48 rightId   uint32
//   272 nRecords      uint32       20 recordSize  uint32   52 bMulti    int32
//   276 headId        uint32       24 keySize     uint32   56 comparison int32
//   280 tailId        uint32       28 keyOffset   uint32 (bits)
//   284 primaryIndex  int32
//   288 descId        int32
//
// Page ids of none are 0xFFFFFFFF.

#include "RawBytes.h"

#include <cstdint>
#include <string>

namespace RawFile {

constexpr std::uint32_t noPage = 0xFFFFFFFF;
constexpr std::uint64_t tableRowBytes = 292;
constexpr std::uint64_t indexRowBytes = 60;

struct RawTableRow {
    std::int32_t id = 0;            // table id
    std::int32_t typeId = 0;        // record type
    std::string name;               // table name
    std::uint32_t blockSize = 0;    // page bytes
    std::uint32_t recordSize = 0;   // record bits
    std::uint32_t nRecords = 0;     // live records
    std::uint32_t headId = 0;       // first node
    std::uint32_t tailId = 0;       // last node
    std::int32_t primaryIndex = 0;  // primary index id
    std::int32_t descId = 0;        // description id

    static RawTableRow read(const RawBytes& file, std::uint64_t at)
    {
        RawTableRow row;
        row.id = file.i32(at);
        row.typeId = file.i32(at + 4);
        row.name = file.text(at + 8, 256);
        row.blockSize = file.u32(at + 264);
        row.recordSize = file.u32(at + 268);
        row.nRecords = file.u32(at + 272);
        row.headId = file.u32(at + 276);
        row.tailId = file.u32(at + 280);
        row.primaryIndex = file.i32(at + 284);
        row.descId = file.i32(at + 288);
        return row;
    }
};

struct RawIndexRow {
    std::int32_t id = 0;          // index id: its key field's id
    std::int32_t keyFieldId = 0;  // key field
    std::int32_t keyTypeId = 0;   // key storage type
    std::int32_t tableId = 0;     // indexed table
    std::uint32_t blockSize = 0;  // page bytes
    std::uint32_t recordSize = 0; // the table's record bits
    std::uint32_t keySize = 0;    // key bits
    std::uint32_t keyOffset = 0;  // key bit offset in the record
    std::uint32_t nRecords = 0;   // entries
    std::uint32_t height = 0;     // interior levels
    std::uint32_t rootId = 0;     // root node
    std::uint32_t leftId = 0;     // first leaf
    std::uint32_t rightId = 0;    // last leaf
    std::int32_t bMulti = 0;      // several entries per key allowed
    std::int32_t comparison = 0;  // key ordering

    static RawIndexRow read(const RawBytes& file, std::uint64_t at)
    {
        RawIndexRow row;
        row.id = file.i32(at);
        row.keyFieldId = file.i32(at + 4);
        row.keyTypeId = file.i32(at + 8);
        row.tableId = file.i32(at + 12);
        row.blockSize = file.u32(at + 16);
        row.recordSize = file.u32(at + 20);
        row.keySize = file.u32(at + 24);
        row.keyOffset = file.u32(at + 28);
        row.nRecords = file.u32(at + 32);
        row.height = file.u32(at + 36);
        row.rootId = file.u32(at + 40);
        row.leftId = file.u32(at + 44);
        row.rightId = file.u32(at + 48);
        row.bMulti = file.i32(at + 52);
        row.comparison = file.i32(at + 56);
        return row;
    }
};

} // namespace RawFile
