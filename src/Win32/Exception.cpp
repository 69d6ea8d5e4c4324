/*
 * Defers the lookup of the host's message until what() is first called, then keeps it through
 * storeMessage, so the base class returns stored text.
 */
#include "Win32/Exception.h"

#include "Platform/ErrorText.h"

#include <limits>
#include <optional>
#include <utility>

namespace Win32 {

Exception::Exception(std::uint32_t errorCode, std::string location)
    : Lang::Exception(std::string(), std::move(location)), m_errorCode(errorCode)
{
}

Exception::~Exception() = default;

const char* Exception::what() const noexcept
{
    if (storedMessage().empty()) {
        try {
            std::optional<std::string> text;
            // The lookup takes an int, so 0x80004005, above 0x7FFFFFFF, skips it and gets the
            // fallback text.
            if (m_errorCode <= static_cast<std::uint32_t>(std::numeric_limits<int>::max()))
                text = Platform::errorText(static_cast<int>(m_errorCode));
            storeMessage(text ? std::move(*text) : std::string("Win32 ::FormatMessage failed"));
        } catch (...) {
        }
    }
    return Lang::Exception::what();
}

} // namespace Win32
