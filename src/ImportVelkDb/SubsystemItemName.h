#pragma once

#include <cstddef>
#include <string_view>

namespace ImportVelkDb {

// A subsystem item's name cut at its first "/": the subsystem part before
// it and the command part after it; without "/" the whole name is both.
struct SubsystemItemName {
    std::string_view subsystem; // names the subsystem's struct and dispatch member
    std::string_view command;   // names the command's member
};

inline SubsystemItemName splitSubsystemItemName(std::string_view name)
{
    const std::size_t slash = name.find('/');
    if (slash == std::string_view::npos)
        return {name, name};
    return {name.substr(0, slash), name.substr(slash + 1)};
}

} // namespace ImportVelkDb
