#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace Db::Vm {

// Operand types, the low four bits of byte 1; every formula value is 64 bits
// wide and read as one of them.
inline constexpr std::uint8_t typeI = 0; // signed integer
inline constexpr std::uint8_t typeU = 1; // unsigned integer
inline constexpr std::uint8_t typeF = 2; // IEEE double

// Forms, 2 * (bit 4 of byte 1) + (bit 5 of byte 1).
inline constexpr std::uint8_t formStack = 0;    // operands on the stack
inline constexpr std::uint8_t formRegister = 1; // a register (register load only)
inline constexpr std::uint8_t formImm = 2;      // the 32-bit operand
inline constexpr std::uint8_t formImm64 = 3;    // the whole next word, consumed

// Byte 1 bits that select the form.
inline constexpr std::uint8_t immediateBit = 0x10;
inline constexpr std::uint8_t registerBit = 0x20;

// Dispatch cells: 32 opcodes x 3 operand types x 4 forms.
inline constexpr std::size_t cellCount = 384;

// One instruction of formula byte code: 8 bytes, little-endian, stored as is
// in formula records.
//
//   byte 0      opcode (0 to 31; 0 is nop and the output type tag)
//   byte 1      bits 0-3 operand type (0 signed, 1 unsigned, 2 double),
//               bit 4 immediate, bit 5 register; form = 2 * bit 4 + bit 5;
//               bits 6-7 zero
//   bytes 2-3   16-bit operand: cast target type, jump offset (signed, in
//               words, from the next word), switch case count, field and
//               attribute access flags
//   bytes 4-7   32-bit operand: the 32-bit immediate, or an id (field,
//               attribute, global, function); byte 4 holds the jump flags
//               (bit 0 jump when zero, bit 1 keep the condition) and the mov
//               register, byte 7 the register of a register load
//
// A 64-bit immediate, a switch case value and a formula constant of 64 bits
// are whole words read as one little-endian 64-bit value (bits()).
struct Word {
    std::uint8_t bytes[8]; // the stored bytes, in file order

    // An instruction from its opcode, byte 1 and both operands.
    static constexpr Word instruction(std::uint8_t opcode, std::uint8_t control, std::uint16_t operand16 = 0,
                                      std::uint32_t operand32 = 0)
    {
        return {{opcode, control, static_cast<std::uint8_t>(operand16), static_cast<std::uint8_t>(operand16 >> 8),
                 static_cast<std::uint8_t>(operand32), static_cast<std::uint8_t>(operand32 >> 8),
                 static_cast<std::uint8_t>(operand32 >> 16), static_cast<std::uint8_t>(operand32 >> 24)}};
    }

    // A whole-word value: a 64-bit immediate or a switch case value.
    static constexpr Word ofBits(std::uint64_t value) { return std::bit_cast<Word>(value); }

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

    // The 16-bit operand read as signed (a jump offset).
    constexpr std::int16_t offset16() const { return static_cast<std::int16_t>(operand16()); }

    // The whole word as one 64-bit value.
    constexpr std::uint64_t bits() const { return std::bit_cast<std::uint64_t>(*this); }

    // The word's dispatch cell, opcode x 12 + operand type x 4 + form, or
    // cellCount when the word lies outside the tables: an opcode above 31, an
    // operand type above 2 or bits 6-7 of byte 1 set. Such words would
    // otherwise land in another opcode's cell or past the end.
    constexpr std::size_t cell() const
    {
        if (opcode() > 31 || operandType() > 2 || (bytes[1] & 0xC0) != 0)
            return cellCount;
        return std::size_t{opcode()} * 12 + std::size_t{operandType()} * 4 + form();
    }

    // Store value into 16-bit half number which (0 to 3: bytes 0-1, 2-3, 4-5,
    // 6-7), little-endian; return this word. which of 4 or more throws
    // Lang::OutOfRangeException "which (n) out of range" and changes nothing.
    Word& setI16(std::uint32_t which, std::int16_t value);
    Word& setU16(std::uint32_t which, std::uint16_t value);

    // Store value into byte number which (0 to 7); return this word. which of
    // 8 or more throws Lang::OutOfRangeException and changes nothing.
    Word& setU8(std::uint32_t which, std::uint8_t value);

    friend constexpr bool operator==(const Word&, const Word&) = default;
};

static_assert(sizeof(Word) == 8);
static_assert(alignof(Word) == 1);
static_assert(std::is_trivially_copyable_v<Word>);
static_assert(std::is_standard_layout_v<Word>);
// Whole-word values are the host's own 64-bit values.
static_assert(std::endian::native == std::endian::little);

} // namespace Db::Vm
