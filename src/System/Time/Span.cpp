/*
 * Builds spans from a checked millisecond count and adds or subtracts them with wrap-around on
 * overflow.
 */
#include "System/Time/Span.h"

#include "Lang/OutOfRangeException.h"
#include "Lang/Throw.h"

namespace System::Time {

namespace {

constexpr std::int64_t TICKS_PER_MILLISECOND = 10000;

// Two's-complement wrap-around without signed overflow.
std::int64_t wrap(std::uint64_t value) noexcept
{
    return static_cast<std::int64_t>(value);
}

} // namespace

Span Span::fromMilliseconds(std::int64_t milliseconds)
{
    // The check precedes the multiplication, which could otherwise overflow: the upper bound gives
    // 9223372036854770000 ticks, just under the 64-bit limit.
    if (milliseconds < MIN_MILLISECONDS || milliseconds > MAX_MILLISECONDS)
        LANG_THROW("System::Time::Span::fromMilliseconds",
                   Lang::OutOfRangeException("milliseconds", milliseconds, MIN_MILLISECONDS, MAX_MILLISECONDS));
    return Span(milliseconds * TICKS_PER_MILLISECOND);
}

Span& Span::operator+=(const Span& other) noexcept
{
    // Signed overflow is undefined behaviour, so the sum is formed in unsigned arithmetic, modulo
    // 2^64.
    m_ticks = wrap(static_cast<std::uint64_t>(m_ticks) + static_cast<std::uint64_t>(other.m_ticks));
    return *this;
}

Span& Span::operator-=(const Span& other) noexcept
{
    m_ticks = wrap(static_cast<std::uint64_t>(m_ticks) - static_cast<std::uint64_t>(other.m_ticks));
    return *this;
}

} // namespace System::Time
