#pragma once

#include <string>

namespace Platform {

// What the host knows of a name.
struct FileStatus {
    bool exists;    // the name can be looked up
    bool directory; // it names a directory (false when it does not exist)
    bool regular;   // it names a regular file (false when it does not exist)
    int error;      // the host error number of a failed look-up, else 0
};

// Looks up a host file name (UTF-8), following symbolic links.
FileStatus queryFileStatus(const std::string& hostName) noexcept;

// What kind of entry a name is.
enum class FileKind {
    absent,       // nothing, or the name cannot be looked up
    regular,      // a regular file
    directory,    // a directory
    symbolicLink, // a symbolic link (only when links are not followed)
    special,      // a device, a named pipe or a socket
};

// The kind of what a host file name (UTF-8) names, from its name alone:
// nothing is opened, so a named pipe cannot block nor a device be reached.
// With followLinks, a symbolic link counts as what it points at (absent
// when that does not exist); without, as symbolicLink.
FileKind queryFileKind(const std::string& hostName, bool followLinks) noexcept;

// Deletes the file of that host name. Returns 0 on success, else the host
// error number (a directory is not deleted; EBUSY, with the file left in
// place, while another holds the exclusive lock that FileHandle::open takes).
int removeFile(const std::string& hostName) noexcept;

// Gives the file from the name to, in one atomic step, replacing a file that
// to names. Both names must lie on one file system. Returns 0 on success, else
// the host error number (EISDIR, with nothing changed, when to is a directory).
int renameFile(const std::string& from, const std::string& to) noexcept;

// Gives the file from a second name to, which must be free and on the same
// file system. Returns 0, else the host error number (EPERM, for instance,
// where the file system has no such names).
int linkFile(const std::string& from, const std::string& to) noexcept;

// Pushes the names in the directory of that host name (empty: the working
// directory) to the device. Returns 0, else the host error number.
int syncDirectory(const std::string& hostName) noexcept;

// Makes the directory of that host name with mode 0700 (the host's umask can
// only take bits away). Returns 0, else the host error number; EEXIST when
// the name is taken, whatever it names.
int makePrivateDirectory(const std::string& hostName) noexcept;

// Removes the empty directory of that host name. Returns 0, else the host
// error number (ENOTEMPTY or EEXIST while it holds entries).
int removeDirectory(const std::string& hostName) noexcept;

} // namespace Platform
