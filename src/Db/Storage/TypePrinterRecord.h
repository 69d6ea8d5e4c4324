#pragma once

#include "Db/Storage/RecordText.h"
#include "Lang/TypeName.h"

#include <cstddef>
#include <cstdint>

namespace Db {

// The row of one type printer in __tblTypePrinters. 260 bytes, little-endian:
//
//   byte 0  id    the printer id; its table reads it as unsigned, 0xFFFFFFFF for none
//   byte 4  name  256 bytes of UTF-8
#pragma pack(push, 4)
struct TypePrinterRecord {
    std::int32_t id;  // printer id
    NameText name;    // printer name
};
#pragma pack(pop)

static_assert(sizeof(TypePrinterRecord) == 260);
static_assert(offsetof(TypePrinterRecord, id) == 0);
static_assert(offsetof(TypePrinterRecord, name) == 4);

LANG_TYPE_NAME(TypePrinterRecord, "struct Db::TypePrinterRecord")

} // namespace Db
