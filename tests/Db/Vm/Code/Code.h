#pragma once

// Byte code for tests, assembled from words written the way the instruction
// tables read: (opcode, byte 1, 16-bit operand, 32-bit operand), extension
// words by their value. Code is a vector of words, so its operator+ and
// operator+= are found through a using-declaration.

#include "Db/Vm/Code/Word.h"

#include <bit>
#include <cstdint>
#include <vector>

namespace Testing {

using Code = std::vector<Db::Vm::Word>;

inline Code operator+(Code left, const Code& right)
{
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

// Appends in place: code built piece by piece is not copied at every piece.
inline Code& operator+=(Code& left, const Code& right)
{
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

inline Code word(std::uint8_t opcode, std::uint8_t control, std::uint16_t operand16 = 0, std::uint32_t operand32 = 0)
{
    return {Db::Vm::Word::instruction(opcode, control, operand16, operand32)};
}

// A whole word holding a 64-bit value.
inline Code extension(std::uint64_t value) { return {Db::Vm::Word::ofBits(value)}; }
inline Code extension(double value) { return extension(std::bit_cast<std::uint64_t>(value)); }

// The bits of a single-precision immediate.
inline std::uint32_t single(float value) { return std::bit_cast<std::uint32_t>(value); }

// Constants pushed as 64-bit immediates of their own type.
// A constant of type i from the word's own 32 bits, as the compiler writes
// small ones.
inline Code immediateI(std::int32_t value) { return word(1, 0x10, 0, static_cast<std::uint32_t>(value)); }
inline Code pushI(std::int64_t value) { return word(1, 0x30, 0) + extension(static_cast<std::uint64_t>(value)); }
inline Code pushU(std::uint64_t value) { return word(1, 0x31, 1) + extension(value); }
inline Code pushF(double value) { return word(1, 0x32, 2) + extension(value); }

// code, times over.
inline Code repeated(const Code& code, int times)
{
    Code result;
    for (int i = 0; i < times; ++i)
        result += code;
    return result;
}

} // namespace Testing
