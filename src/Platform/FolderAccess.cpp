/*
 * Asks the system on each call, so a changed effective id shows at once.
 */
#include "Platform/FolderAccess.h"

#include <unistd.h>

namespace Platform {

unsigned effectiveUser() noexcept
{
    return static_cast<unsigned>(::geteuid());
}

unsigned effectiveGroup() noexcept
{
    return static_cast<unsigned>(::getegid());
}

} // namespace Platform
