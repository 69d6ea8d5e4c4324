#pragma once

#include <string>

namespace Platform {

class FileHandle;

// Copies the file of host name from (UTF-8) into a new file of host name to,
// made in one exclusive step with from's permission bits (less the umask),
// and pushes the copy to the device. An advisory lock another descriptor
// holds on from does not stop the copy. Returns 0, else the host error
// number: EEXIST when to is taken, which is then left alone; a copy that
// fails once made is removed again.
int copyFile(const std::string& from, const std::string& to) noexcept;

// Copies every byte of from, read from its start whatever its position,
// to to's position onwards, and pushes to's data to the device. Returns 0,
// else the host error number. REQUIRES: both open, from for reading and to
// for writing.
int copyContents(FileHandle& from, FileHandle& to) noexcept;

} // namespace Platform
