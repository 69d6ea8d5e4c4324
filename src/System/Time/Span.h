#pragma once

#include "Lang/TypeName.h"

#include <cstdint>

namespace System::Time {

// A signed duration in 100-nanosecond ticks (10000 ticks a millisecond).
class Span {
public:
    // The largest millisecond counts whose tick count fits in 64 bits.
    static constexpr std::int64_t MIN_MILLISECONDS = -922337203685477;
    static constexpr std::int64_t MAX_MILLISECONDS = 922337203685477;

    // A zero span.
    constexpr Span() noexcept = default;

    // The span of that many milliseconds. Throws Lang::OutOfRangeException
    // "milliseconds (<value>) out of range [MIN_MILLISECONDS, MAX_MILLISECONDS]"
    // beyond the bounds (both bounds are allowed).
    static Span fromMilliseconds(std::int64_t milliseconds);

    constexpr std::int64_t ticks() const noexcept { return m_ticks; }

    // Sums and differences wrap around on overflow.
    Span& operator+=(const Span& other) noexcept;
    Span& operator-=(const Span& other) noexcept;
    friend Span operator+(const Span& left, const Span& right) noexcept
    {
        Span sum = left;
        sum += right;
        return sum;
    }

    friend constexpr bool operator==(const Span&, const Span&) noexcept = default;

private:
    constexpr explicit Span(std::int64_t ticks) noexcept : m_ticks(ticks) {}

    std::int64_t m_ticks = 0; // 100-nanosecond ticks
};

LANG_TYPE_NAME(Span, "class System::Time::Span")

} // namespace System::Time
