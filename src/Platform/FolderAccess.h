#pragma once

// Who the process is to the folders it works in.

namespace Platform {

// The effective user id of this process.
unsigned effectiveUser() noexcept;

// The effective group id of this process: the group of the files it makes
// where the folder does not give its own.
unsigned effectiveGroup() noexcept;

} // namespace Platform
