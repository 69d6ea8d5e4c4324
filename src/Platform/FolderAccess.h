#pragma once

// Whether this process may put new entries in place of old ones in a
// folder, asked before any work that ends in such a replacement.

#include <string>

namespace Platform {

// 0 when the process may make, rename and remove entries in the folder of
// that host name (UTF-8), as its effective user; else the host error number
// (EACCES for a folder it may not write, EROFS for a read-only file system,
// ENOENT when there is no such folder).
int folderWriteAccess(const std::string& hostFolder) noexcept;

// 0 when the process may look up names in the folder of that host name
// (UTF-8) and in every folder on its way, as its effective user; else the
// host error number (EACCES where one of them may not be looked into,
// ENOENT when there is no such folder).
int folderSearchAccess(const std::string& hostFolder) noexcept;

// Whether the folder's sticky bit keeps the process from replacing or
// removing the entry name (a host name in that folder): the folder is
// sticky, the entry exists (not followed when it is a link), and neither
// the entry nor the folder belongs to the effective user, who is not root.
bool stickyFolderKeeps(const std::string& hostFolder, const std::string& hostName) noexcept;

// The effective user id of this process.
unsigned effectiveUser() noexcept;

// The effective group id of this process: the group of the files it makes
// where the folder does not give its own.
unsigned effectiveGroup() noexcept;

} // namespace Platform
