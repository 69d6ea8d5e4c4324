#pragma once

#include <string>

namespace Platform {

// Copies the file of host name from (UTF-8) into a new file of host name to,
// made in one exclusive step with from's permission bits (less the umask),
// and pushes the copy to the device. An advisory lock another descriptor
// holds on from does not stop the copy. Returns 0, else the host error
// number: EEXIST when to is taken, which is then left alone; a copy that
// fails once made is removed again.
int copyFile(const std::string& from, const std::string& to) noexcept;

} // namespace Platform
