/*
 * Finds the temporary directory and resolves names through the host.
 */
#include "Platform/TempDirectory.h"

#include <cstdlib>
#include <memory>

namespace Platform {

std::string tempDirectory()
{
    const char* fromEnvironment = std::getenv("TMPDIR");
    if (fromEnvironment != nullptr && *fromEnvironment != '\0')
        return fromEnvironment;
    return "/tmp";
}

bool resolveFileName(const std::string& hostName, std::string& result)
{
    // Given a null buffer, realpath allocates the name with malloc, so free must release it, also
    // when the assignment below throws.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(hostName.c_str(), nullptr), &std::free);
    if (!resolved)
        return false;
    result = resolved.get();
    return true;
}

} // namespace Platform
