#pragma once

// The record id of a subsystem item: the subsystem in the high 16 bits, the
// command code in the low 16.

#include <cstdint>

namespace ImportVelkDb {

// The item, or subsystem, whose records also answer for a second id that
// has no legacy rows of its own.
constexpr std::uint32_t aliasedId = 19;
constexpr std::uint32_t aliasId = 62;

struct SubsystemRecordId {
    std::uint32_t subsystem; // the high 16 bits
    std::uint32_t command;   // the low 16 bits
};

constexpr std::uint32_t subsystemRecordId(std::uint32_t subsystemId, std::uint32_t commandCode)
{
    return subsystemId << 16 | commandCode;
}

constexpr SubsystemRecordId splitSubsystemRecordId(std::int32_t recordId)
{
    const auto id = static_cast<std::uint32_t>(recordId);
    return {id >> 16, id & 0xFFFF};
}

} // namespace ImportVelkDb
