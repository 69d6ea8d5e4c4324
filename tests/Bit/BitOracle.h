#pragma once

// Bit-by-bit reference of the bit kernels' layouts, written from their
// definitions one bit at a time, for comparison with the kernels.

#include <cstdint>
#include <random>
#include <vector>

namespace BitOracle {

using Bytes = std::vector<std::uint8_t>;

inline bool getBit(const Bytes& bytes, std::uint32_t byteIndex, std::uint32_t bit)
{
    return ((bytes[byteIndex] >> bit) & 1) != 0;
}

inline void setBit(Bytes& bytes, std::uint32_t byteIndex, std::uint32_t bit, bool on)
{
    if (on)
        bytes[byteIndex] = static_cast<std::uint8_t>(bytes[byteIndex] | (1u << bit));
    else
        bytes[byteIndex] = static_cast<std::uint8_t>(bytes[byteIndex] & ~(1u << bit));
}

// Position in a stream order: (byte, bit).
struct Place {
    std::uint32_t byteIndex;
    std::uint32_t bit;
};

inline Place streamPlace(std::uint32_t position, bool highToLow)
{
    return {position / 8, highToLow ? 7 - position % 8 : position % 8};
}

// Where layout position j lies for unit bits n and flags f (bits 0 and 1).
inline Place layoutPlace(std::uint32_t j, std::uint32_t n, unsigned f)
{
    f &= 3;
    if (n == 8 || f == 0 || f == 3)
        return streamPlace(j, f == 1 || f == 3);
    const std::uint32_t unitStart = (j / n) * (n / 8);
    if (f == 1) {
        const std::uint32_t unitBit = n - 1 - j % n;
        return {unitStart + unitBit / 8, unitBit % 8};
    }
    const std::uint32_t unitBit = j % n;
    return {unitStart + (n / 8 - 1 - unitBit / 8), unitBit % 8};
}

// The position of value bit k of a field of width w at p: flag bit 0 puts the
// most significant bit first.
inline std::uint32_t valuePosition(std::uint32_t p, std::uint32_t w, std::uint32_t k, unsigned f)
{
    return (f & 1) != 0 ? p + w - 1 - k : p + k;
}

// A field of width w at p written bit by bit: the value in the first n
// positions when w > n, zeros after it.
inline void writeField(Bytes& bytes, std::uint32_t p, std::uint32_t w, std::uint64_t x, std::uint32_t n, unsigned f)
{
    const std::uint32_t valueWidth = w < n ? w : n;
    for (std::uint32_t k = 0; k < valueWidth; ++k) {
        const Place place = layoutPlace(valuePosition(p, valueWidth, k, f), n, f);
        setBit(bytes, place.byteIndex, place.bit, ((x >> k) & 1) != 0);
    }
    for (std::uint32_t j = p + valueWidth; j < p + w; ++j) {
        const Place place = layoutPlace(j, n, f);
        setBit(bytes, place.byteIndex, place.bit, false);
    }
}

inline std::uint64_t readField(const Bytes& bytes, std::uint32_t p, std::uint32_t w, std::uint32_t n, unsigned f)
{
    if (w > n)
        w = n;
    std::uint64_t x = 0;
    for (std::uint32_t k = 0; k < w; ++k) {
        const Place place = layoutPlace(valuePosition(p, w, k, f), n, f);
        if (getBit(bytes, place.byteIndex, place.bit))
            x |= std::uint64_t{1} << k;
    }
    return x;
}

inline Bytes randomBytes(std::mt19937_64& random, std::size_t count)
{
    Bytes bytes(count);
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>(random());
    return bytes;
}

} // namespace BitOracle

namespace BitOracle {

// Copy of count bits in groups of 8 from the run's start, each group keeping
// its numeric value, one bit at a time.
inline void copyRange(const Bytes& source, std::uint32_t s, Bytes& destination, std::uint32_t d, std::uint32_t count,
                      bool sourceHighToLow, bool destinationHighToLow)
{
    for (std::uint32_t j = 0; j < count; ++j) {
        const std::uint32_t group = j / 8 * 8;
        const std::uint32_t n = count - group < 8 ? count - group : 8;
        const std::uint32_t i = j % 8;
        const std::uint32_t valueBit = sourceHighToLow ? n - 1 - i : i;
        const std::uint32_t target = destinationHighToLow ? n - 1 - valueBit : valueBit;
        const Place from = streamPlace(s + group + i, sourceHighToLow);
        const Place to = streamPlace(d + group + target, destinationHighToLow);
        setBit(destination, to.byteIndex, to.bit, getBit(source, from.byteIndex, from.bit));
    }
}

} // namespace BitOracle
