#pragma once

// The records both engines store: 276 bytes, the size of the diagnostic
// tables' rows. Layout, little-endian:
//
//   0 id       int32, 0 to n - 1, the primary key
//   4 parent   int32, a fixed hash of id modulo ceil(n / 16): a secondary key
//   8 payload  268 bytes made from the id
//
// Records are made one at a time, as they are needed.

#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace StorageBench {

constexpr std::size_t recordBytes = 276;
constexpr std::size_t payloadBytes = recordBytes - 8;
using RecordImage = std::array<unsigned char, recordBytes>;

class Workload {
public:
    explicit Workload(std::uint32_t records) : m_records(records), m_parents((records + 15) / 16) {}

    std::uint32_t records() const noexcept { return m_records; }
    // Distinct parent values: 0 to parents() - 1.
    std::uint32_t parents() const noexcept { return m_parents; }

    std::int32_t parentOf(std::uint32_t id) const noexcept
    {
        std::uint32_t x = id * 0x9E3779B1u;
        x ^= x >> 15;
        x *= 0x85EBCA77u;
        x ^= x >> 13;
        return static_cast<std::int32_t>(x % m_parents);
    }

    static void payloadOf(std::uint32_t id, unsigned char* out) noexcept
    {
        std::uint32_t x = id ^ 0xA5A5A5A5u;
        for (std::size_t i = 0; i < payloadBytes; ++i) {
            x = x * 1664525u + 1013904223u;
            out[i] = static_cast<unsigned char>(x >> 24);
        }
    }

    RecordImage recordOf(std::uint32_t id) const noexcept
    {
        RecordImage image{};
        const std::int32_t key = static_cast<std::int32_t>(id);
        const std::int32_t parent = parentOf(id);
        std::memcpy(image.data(), &key, 4);
        std::memcpy(image.data() + 4, &parent, 4);
        payloadOf(id, image.data() + 8);
        return image;
    }

    // 0 to count - 1 in a fixed shuffled order.
    static std::vector<std::uint32_t> shuffled(std::uint32_t count)
    {
        std::vector<std::uint32_t> values(count);
        for (std::uint32_t i = 0; i < count; ++i)
            values[i] = i;
        std::mt19937 random(20261216u);
        for (std::uint32_t i = count; i > 1; --i) {
            const std::uint32_t j = static_cast<std::uint32_t>(random() % i);
            std::swap(values[i - 1], values[j]);
        }
        return values;
    }

private:
    std::uint32_t m_records; // n
    std::uint32_t m_parents; // ceil(n / 16)
};

// A checksum over records read, independent of the order they come in: the
// sum of each record's FNV-1a hash, and the count.
class Checksum {
public:
    void add(const unsigned char* record, std::size_t length) noexcept
    {
        std::uint64_t hash = 14695981039346656037ull;
        for (std::size_t i = 0; i < length; ++i) {
            hash ^= record[i];
            hash *= 1099511628211ull;
        }
        m_sum += hash;
        ++m_count;
    }

    std::uint64_t sum() const noexcept { return m_sum; }
    std::uint64_t count() const noexcept { return m_count; }

private:
    std::uint64_t m_sum = 0;   // sum of the record hashes
    std::uint64_t m_count = 0; // records added
};

} // namespace StorageBench
