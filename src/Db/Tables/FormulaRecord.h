#pragma once

#include "Db/Vm/Code/Word.h"
#include "Lang/TypeName.h"

#include <cstddef>
#include <cstdint>

namespace Db {

// One chunk of a stored formula in __tblFormulas. 412 bytes, little-endian,
// 4-byte packing (the words start at byte 12):
//
//   byte  0  id             the chunk id
//   byte  4  formulaId      the formula it belongs to
//   byte  8  nInstructions  words in use, at most 50
//   byte 12  instructions   50 instruction words of 8 bytes (Db::Vm::Word)
#pragma pack(push, 4)
struct FormulaRecord {
    static constexpr std::uint32_t capacity = 50;  // words a chunk holds

    std::int32_t id;                     // chunk id
    std::int32_t formulaId;              // formula id
    std::uint32_t nInstructions;         // words in use
    Vm::Word instructions[capacity];     // byte code, in order
};
#pragma pack(pop)

static_assert(sizeof(FormulaRecord) == 412);
static_assert(offsetof(FormulaRecord, id) == 0);
static_assert(offsetof(FormulaRecord, formulaId) == 4);
static_assert(offsetof(FormulaRecord, nInstructions) == 8);
static_assert(offsetof(FormulaRecord, instructions) == 12);

LANG_TYPE_NAME(FormulaRecord, "struct Db::FormulaRecord")

} // namespace Db
