#pragma once

// How byte code reads its values: a 32-bit immediate by operand type (i
// extended with its sign, u with zeros, f a single-precision number widened
// to double), and any 64-bit value as a double by its bits; and the shifts,
// which the handlers and the checked run compute alike.

#include <bit>
#include <cstdint>

namespace Db::Vm {

constexpr std::uint64_t signExtended(std::uint32_t immediate)
{
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(immediate)));
}

constexpr std::uint64_t zeroExtended(std::uint32_t immediate) { return immediate; }

constexpr double widened(std::uint32_t immediate) { return std::bit_cast<float>(immediate); }

constexpr double realOf(std::uint64_t bits) { return std::bit_cast<double>(bits); }

constexpr std::uint64_t bitsOf(double value) { return std::bit_cast<std::uint64_t>(value); }

// The bits of an f immediate as the stack holds it: the single-precision
// number widened to double.
constexpr std::uint64_t realImmediateBits(std::uint32_t immediate) { return bitsOf(widened(immediate)); }

constexpr std::int64_t signedOf(std::uint64_t bits) { return static_cast<std::int64_t>(bits); }

constexpr std::uint64_t truth(bool value) { return value ? 1 : 0; }

// Shifts of i and u alike, logical both ways, by the low 32 bits of count:
// counts of 64 or more (a negative one among them) shift every bit out, as
// shifting bit by bit would.
constexpr std::uint64_t shiftedRight(std::uint64_t value, std::uint64_t count)
{
    const std::uint32_t bits = static_cast<std::uint32_t>(count);
    return bits >= 64 ? 0 : value >> bits;
}
constexpr std::uint64_t shiftedLeft(std::uint64_t value, std::uint64_t count)
{
    const std::uint32_t bits = static_cast<std::uint32_t>(count);
    return bits >= 64 ? 0 : value << bits;
}

} // namespace Db::Vm
