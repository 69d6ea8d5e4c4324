#pragma once

#include "Lang/TypeName.h"
#include "System/Path.h"

#include <cstdint>

namespace System {

// Questions about files asked by path, and deletion. A path with a drive or
// network root does not exist on this host: every operation given one throws
// Path::Exception (see System::hostFileName).
class FileSystem {
public:
    // The one object, created on first use.
    static FileSystem& instance();

    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    // True for the empty path; otherwise true when the name exists.
    bool exists(const Path& path) const;

    // False for the empty path; otherwise true when the name exists and is no
    // directory.
    bool isFile(const Path& path) const;

    // True for the empty path (the working directory); otherwise true when
    // the name exists and is a directory.
    bool isDirectory(const Path& path) const;

    // True when the names in the directory at path can be listed (the empty
    // path lists the working directory).
    bool canList(const Path& path) const;

    // Makes the directory at path, which only its owner may enter (mode
    // 0700). False, with nothing made, when the name is already taken.
    // Throws Win32::Exception with the host's error code for any other
    // failure (a missing parent, for instance).
    bool createPrivateDirectory(const Path& path) const;

    // Removes the empty directory at path. Throws Win32::Exception with the
    // host's error code when it is missing, not empty or not removable.
    void removeDirectory(const Path& path) const;

    // Gives the file at from the name to in one step, replacing a file that
    // to names; both must lie on one file system. Throws Win32::Exception
    // with the host's error code when the host refuses (nothing changed).
    void renameFile(const Path& from, const Path& to) const;

    // Copies the file at from into a new file at to, with from's
    // permission bits; a lock another holds on from does not stop it.
    // Throws Win32::Exception with the host's error code when from cannot
    // be read or to is taken or cannot be written; a partial copy is
    // removed, a file that to named before stays.
    void copyFile(const Path& from, const Path& to) const;

    // The host's temporary-files directory, with symbolic links resolved
    // where it exists, without a trailing separator.
    Path getTempDirectory() const;

    // The temporary directory joined with "Korvel-Tools-", the text of a new
    // Guid and ".tmp". Nothing is created on disk.
    Path getTempFileName() const;

    // False, without deleting anything, for a non-empty path that does not
    // exist; true once the file is deleted. Throws Win32::Exception with the
    // host's error code when the deletion fails (an empty path, a directory,
    // or a file another holds open with share 0, for instance).
    bool deleteFile(const Path& path) const;

    // The size in bytes of the file at path, as its directory entry tells it.
    // Throws Path::Exception "Failed to get size: Not a file" for the empty
    // path, a missing path or a directory. (Defined in FileSystemFileSize.cpp.)
    std::uint64_t getFileSize(const Path& path) const;

private:
    FileSystem() = default;
};

LANG_TYPE_NAME(FileSystem, "class System::FileSystem")

} // namespace System
