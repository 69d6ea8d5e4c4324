#pragma once

#include <cstdint>

namespace Bench {

// A small integer generator of fixed results on every library and host:
// the same seed gives the same sequence everywhere.
class SplitMix64 {
public:
    explicit SplitMix64(std::uint64_t seed) noexcept : m_state(seed) {}

    std::uint64_t next() noexcept
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // A number from 0 to bound - 1; bound 0 gives 0. The slight bias of the
    // remainder does not matter for test data.
    std::uint32_t below(std::uint32_t bound) noexcept
    {
        return bound == 0 ? 0 : static_cast<std::uint32_t>(next() % bound);
    }

    // True in about percent out of 100 draws.
    bool chance(std::uint32_t percent) noexcept { return below(100) < percent; }

private:
    std::uint64_t m_state; // advances by the golden-ratio step
};

} // namespace Bench
