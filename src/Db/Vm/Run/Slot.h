#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

namespace Db::Vm {

// One untagged 64-bit value of the evaluator's stack or registers, read as a
// signed integer, an unsigned integer or a double by the operand type of the
// instruction that uses it.
struct Slot {
    std::uint64_t bits; // the value's bits

    constexpr std::int64_t asInt64() const { return static_cast<std::int64_t>(bits); }
    constexpr std::uint64_t asUint64() const { return bits; }
    constexpr double asDouble() const { return std::bit_cast<double>(bits); }

    friend constexpr bool operator==(Slot, Slot) = default;
};

static_assert(sizeof(Slot) == 8);
static_assert(std::is_trivially_copyable_v<Slot>);

} // namespace Db::Vm
