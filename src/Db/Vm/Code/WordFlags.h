#pragma once

#include <cstdint>

// Flag bits inside instruction words (Word.h holds the word's layout): the
// compiler writes them, the check, the evaluator and the decompiler read them.

namespace Db::Vm {

// The 16-bit operand of a field or attribute read.
inline constexpr std::uint16_t objectFlag = 1;   // an object was pushed before the read
inline constexpr std::uint16_t indexedFlag = 2;  // an element index was pushed (field reads)
inline constexpr std::uint16_t navigateFlag = 4; // the sub-frame becomes the top frame

// The field id that stands for the enclosing value.
inline constexpr std::uint32_t parentId = 0x80000000;

// Byte 4 of a conditional jump.
inline constexpr std::uint8_t jumpWhenZero = 0x01;  // jump when the condition is zero
inline constexpr std::uint8_t keepCondition = 0x02; // the condition stays on the stack

} // namespace Db::Vm
