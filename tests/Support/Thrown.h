#pragma once

// What a call throws, for tests that check a message and its throw site.

#include <string>
#include <utility>

namespace Testing {

// The message and the function named at the end of the location.
using Thrown = std::pair<std::string, std::string>;

// What f throws as E: its message and the function at the end of its location
// (the whole location when it names none); "<nothing thrown>" when f returns.
template <class E, class F>
Thrown thrown(F f)
{
    try {
        f();
    } catch (const E& e) {
        const std::string location = e.location();
        const std::size_t at = location.rfind(" : ");
        return {e.what(), at == std::string::npos ? location : location.substr(at + 3)};
    }
    return {"<nothing thrown>", ""};
}

} // namespace Testing
