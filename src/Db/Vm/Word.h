#pragma once

#include <cstdint>
#include <type_traits>

namespace Db::Vm {

// One instruction of formula byte code: 8 bytes, little-endian, stored as is
// in formula records.
//
//   byte 0      opcode (0 to 31; 0 is nop and the output type tag)
//   byte 1      bits 0-3 operand type (0 signed, 1 unsigned, 2 double),
//               bit 4 immediate, bit 5 register; form = 2 * bit 4 + bit 5
//   bytes 2-3   16-bit operand
//   bytes 4-7   32-bit operand
struct Word {
    std::uint8_t bytes[8];  // the stored bytes, in file order

    constexpr std::uint8_t opcode() const { return bytes[0]; }
    constexpr std::uint8_t operandType() const { return bytes[1] & 0x0F; }
    constexpr std::uint8_t form() const
    {
        return static_cast<std::uint8_t>(((bytes[1] >> 4) & 1) * 2 + ((bytes[1] >> 5) & 1));
    }
    constexpr std::uint16_t operand16() const
    {
        return static_cast<std::uint16_t>(bytes[2] | (bytes[3] << 8));
    }
    constexpr std::uint32_t operand32() const
    {
        return static_cast<std::uint32_t>(bytes[4]) | (static_cast<std::uint32_t>(bytes[5]) << 8) |
               (static_cast<std::uint32_t>(bytes[6]) << 16) | (static_cast<std::uint32_t>(bytes[7]) << 24);
    }

    friend constexpr bool operator==(const Word&, const Word&) = default;
};

static_assert(sizeof(Word) == 8);
static_assert(std::is_trivially_copyable_v<Word>);

}  // namespace Db::Vm
