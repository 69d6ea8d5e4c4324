#pragma once

#include <optional>
#include <string>

namespace Platform {

// The host's text for an error code of a failing call, or nothing when the
// host knows no text for the code. The text is the host's; callers never
// compare it.
std::optional<std::string> errorText(int code);

} // namespace Platform
