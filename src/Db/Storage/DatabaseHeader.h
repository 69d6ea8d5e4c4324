#pragma once

#include "Db/Storage/IndexRecord.h"
#include "Db/Storage/RecordText.h"
#include "Db/Storage/TableRecord.h"
#include "Lang/TypeName.h"
#include "System/Guid.h"

#include <cstddef>
#include <cstdint>

namespace Db {

// The first 728 bytes of the header page, which fills blocks 0 and 1 of the
// main block file; everything stored is reached from here. Little-endian,
// 4-byte packing:
//
//   byte   0  magic         0xEFFFFCFF
//   byte   4  version       5
//   byte   8  characterSet  0
//   byte  12  name          256 bytes of UTF-8: the database name
//   byte 268  pageSize      bits 0-30 the page size; bit 31 kept as read
//   byte 272  reserved      8 bytes, zero at creation and never written again
//   byte 280  tables        the Db::TableRecord of __tblTables (id 1)
//   byte 572  tablesIndex   the Db::IndexRecord of __tblTables' primary index
//   byte 632  indicesIndex  the Db::IndexRecord of __tblIndices' primary index
//   byte 692  word692       always 0x80000000
//   byte 696  word696       always 0xFFFFFFFF
//   byte 700  guid          the 16 bytes of a System::Guid as it holds them
//   byte 716  word716       carried from open to every flush, never read
//   byte 720  descriptionId the database's description; 0x80000000 or 0: none
//   byte 724  flags         bit 0: 64-bit pointers; bits 1-31 kept as read
//
// Bytes 728 to the end of the page are not interpreted; a new page is all
// zero, so every bit the system does not set is 0 in a new file.
#pragma pack(push, 4)
struct DatabaseHeader {
    static constexpr std::uint32_t magicValue = 0xEFFFFCFF;
    static constexpr std::uint32_t currentVersion = 5;
    static constexpr std::uint32_t pageSizeMask = 0x7FFFFFFF;  // of pageSize; bit 31 is kept
    static constexpr std::uint32_t word692Value = 0x80000000;
    static constexpr std::uint32_t word696Value = 0xFFFFFFFF;
    static constexpr std::uint32_t pointer64Flag = 0x1;        // of flags
    static constexpr std::int32_t noDescription = static_cast<std::int32_t>(0x80000000u);

    std::uint32_t magic;               // magicValue
    std::uint32_t version;             // currentVersion
    std::uint32_t characterSet;        // 0
    NameText name;                     // the database name
    std::uint32_t pageSize;            // page size in bits 0-30
    std::uint8_t reserved[8];          // written only at creation
    TableRecord tables;                // row of __tblTables
    IndexRecord tablesIndex;           // primary index of __tblTables
    IndexRecord indicesIndex;          // primary index of __tblIndices
    std::uint32_t word692;             // word692Value
    std::uint32_t word696;             // word696Value
    System::Guid::Bytes guid;          // the database's identity
    std::uint32_t word716;             // carried, not interpreted
    std::int32_t descriptionId;        // description id, or none
    std::uint32_t flags;               // pointer64Flag and kept bits
};
#pragma pack(pop)

static_assert(sizeof(DatabaseHeader) == 728);
static_assert(offsetof(DatabaseHeader, magic) == 0);
static_assert(offsetof(DatabaseHeader, version) == 4);
static_assert(offsetof(DatabaseHeader, characterSet) == 8);
static_assert(offsetof(DatabaseHeader, name) == 12);
static_assert(offsetof(DatabaseHeader, pageSize) == 268);
static_assert(offsetof(DatabaseHeader, reserved) == 272);
static_assert(offsetof(DatabaseHeader, tables) == 280);
static_assert(offsetof(DatabaseHeader, tablesIndex) == 572);
static_assert(offsetof(DatabaseHeader, indicesIndex) == 632);
static_assert(offsetof(DatabaseHeader, word692) == 692);
static_assert(offsetof(DatabaseHeader, word696) == 696);
static_assert(offsetof(DatabaseHeader, guid) == 700);
static_assert(offsetof(DatabaseHeader, word716) == 716);
static_assert(offsetof(DatabaseHeader, descriptionId) == 720);
static_assert(offsetof(DatabaseHeader, flags) == 724);

LANG_TYPE_NAME(DatabaseHeader, "struct Db::DatabaseHeader")

} // namespace Db
