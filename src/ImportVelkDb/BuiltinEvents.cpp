#include "ImportVelkDb/BuiltinEvents.h"

#include <array>
#include <cstddef>

namespace ImportVelkDb {
namespace {

// One run of consecutive known ids, both ends included.
struct EventRun {
    std::uint32_t first; // the run's lowest id
    std::uint32_t last;  // the run's highest id
};

constexpr std::array<EventRun, 23> eventRuns{{
    {0, 0},       {256, 1069},  {1071, 1150}, {1156, 1359}, {1375, 1398}, {1402, 1887},
    {1924, 1925}, {1930, 1934}, {1953, 1954}, {1995, 1995}, {2040, 2041}, {2049, 2111},
    {2141, 2142}, {2150, 2150}, {2152, 2152}, {2158, 2164}, {2167, 2167}, {2176, 2177},
    {2201, 2201}, {2228, 2228}, {2239, 2242}, {2259, 2259}, {2475, 2475},
}};

// These ids carry the plural prefix in their names.
constexpr std::uint32_t firstPluralId = 1825;
constexpr std::uint32_t lastPluralId = 1878;

constexpr std::size_t countEvents()
{
    std::size_t count = 0;
    for (const EventRun& run : eventRuns)
        count += run.last - run.first + 1;
    return count;
}

constexpr std::size_t eventCount = countEvents();

// Room for the longest name, "EVENTS_" and four digits, and its zero.
using EventName = std::array<char, 12>;

// "EVENT_" or "EVENTS_" and the id in four decimal digits.
constexpr EventName makeName(std::uint32_t id)
{
    EventName name{};
    const char* prefix = id >= firstPluralId && id <= lastPluralId ? "EVENTS_" : "EVENT_";
    std::size_t at = 0;
    while (prefix[at] != 0) {
        name[at] = prefix[at];
        ++at;
    }
    for (std::uint32_t scale = 1000; scale != 0; scale /= 10)
        name[at++] = static_cast<char>('0' + id / scale % 10);
    return name;
}

constexpr std::array<EventName, eventCount> makeNames()
{
    std::array<EventName, eventCount> names{};
    std::size_t next = 0;
    for (const EventRun& run : eventRuns)
        for (std::uint32_t id = run.first; id <= run.last; ++id)
            names[next++] = makeName(id);
    return names;
}

// The names, in id order, in read-only storage.
constexpr std::array<EventName, eventCount> eventNames = makeNames();

std::map<std::uint32_t, const char*> buildEventMap()
{
    std::map<std::uint32_t, const char*> map;
    std::size_t next = 0;
    for (const EventRun& run : eventRuns)
        for (std::uint32_t id = run.first; id <= run.last; ++id)
            map.emplace_hint(map.end(), id, eventNames[next++].data());
    return map;
}

} // namespace

const std::map<std::uint32_t, const char*>& getBuiltinEventNames()
{
    static const std::map<std::uint32_t, const char*> names = buildEventMap();
    return names;
}

bool isKnownEvent(std::uint32_t id)
{
    return getBuiltinEventNames().count(id) != 0;
}

} // namespace ImportVelkDb
