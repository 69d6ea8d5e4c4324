#pragma once

// The three next-id counters of a system table, one per id range: system
// ids up to 1000000, application ids up to 2000000, user ids above. The
// table hands ids out of them; the diagnostic database and the converter
// also read and set them directly.

#include <cstddef>
#include <cstdint>

namespace Db {

class NextIds {
public:
    // The ranges, in the order of their bounds.
    enum Range : std::size_t { systemRange = 0, applicationRange = 1, userRange = 2 };
    static constexpr std::size_t rangeCount = 3;
    // An id class of each range, for callers that name one.
    static constexpr std::int32_t systemClass = 1;
    static constexpr std::int32_t applicationClass = 2;
    static constexpr std::int32_t userClass = 3;

    NextIds(std::int32_t system, std::int32_t application, std::int32_t user) noexcept
        : m_counters{system, application, user}
    {
    }

    NextIds(const NextIds&) = delete;
    NextIds& operator=(const NextIds&) = delete;

    // The range of an id class: 1 system, 2 application, any other user.
    static Range rangeOf(std::int32_t idClass) noexcept
    {
        return idClass == 1 ? systemRange : idClass == 2 ? applicationRange : userRange;
    }

    // The counter of idClass, then advanced by 1 (wrapping past the largest
    // value rather than overflowing).
    std::int32_t next(std::int32_t idClass) noexcept
    {
        std::int32_t& counter = m_counters[rangeOf(idClass)];
        const std::int32_t value = counter;
        counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + 1u);
        return value;
    }

    std::int32_t get(std::int32_t idClass) const noexcept { return m_counters[rangeOf(idClass)]; }
    void set(std::int32_t idClass, std::int32_t value) noexcept { m_counters[rangeOf(idClass)] = value; }

    std::int32_t at(Range range) const noexcept { return m_counters[range]; }
    void setAt(Range range, std::int32_t value) noexcept { m_counters[range] = value; }

    // Raises the counter of range to value; a smaller value changes nothing.
    void raise(Range range, std::int32_t value) noexcept
    {
        if (value > m_counters[range])
            m_counters[range] = value;
    }

private:
    std::int32_t m_counters[rangeCount]; // system, application, user
};

} // namespace Db
