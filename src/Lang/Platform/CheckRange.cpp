#include "Lang/Platform/CheckRange.h"

#include <stdexcept>
#include <string>

namespace Lang::Platform {

namespace {

// Works on addresses so that a range whose byte length is not a multiple of
// the unit size still counts its whole units only.
void checkAddresses(std::uintptr_t first, std::uintptr_t last, std::size_t unitSize, const char* unitName,
                    std::size_t required, const char* operation)
{
    const std::uintptr_t bytes = last - first; // wraps when reversed
    if (first <= last && bytes / unitSize >= required)
        return;
    const auto signedBytes = static_cast<std::intptr_t>(bytes);
    const std::intptr_t available = signedBytes / static_cast<std::intptr_t>(unitSize);
    throw std::range_error(std::string("Invalid pointer range passed to ") + operation + ": type=" + unitName +
                           ", required=" + std::to_string(required) + ", available=" + std::to_string(available));
}

std::uintptr_t address(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p);
}

} // namespace

void checkRange(const char* first, const char* last, std::size_t required, const char* operation)
{
    checkAddresses(address(first), address(last), 1, "char", required, operation);
}

void checkRange(const char16_t* first, const char16_t* last, std::size_t required, const char* operation)
{
    checkAddresses(address(first), address(last), 2, "wchar_t", required, operation);
}

void checkRange(const Char32* first, const Char32* last, std::size_t required, const char* operation)
{
    checkAddresses(address(first), address(last), 4, "enum Char32", required, operation);
}

} // namespace Lang::Platform
