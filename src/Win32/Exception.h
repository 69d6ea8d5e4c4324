#pragma once

#include "Lang/Exception.h"

#include <cstdint>
#include <string>

namespace Win32 {

// A host call failed with an error code (the last error of the failing call).
// The message is the host's text for the code, fetched on the first what() and
// kept; copying fixes the text in the copy.
class Exception : public Lang::Exception {
public:
    // The message starts empty; the location is stored as given (empty for a
    // site that sets it through LANG_THROW).
    explicit Exception(std::uint32_t errorCode, std::string location = std::string());

    Exception(const Exception&) = default;
    Exception& operator=(const Exception&) = default;
    ~Exception() override;

    // The host's text for the code, or "Win32 ::FormatMessage failed" when the
    // host has none. Never throws; a failure while fetching leaves the message
    // as it was.
    const char* what() const noexcept override;

    std::uint32_t errorCode() const noexcept { return m_errorCode; }

private:
    std::uint32_t m_errorCode; // the host's code of the failing call
};

LANG_TYPE_NAME(Exception, "class Win32::Exception")

} // namespace Win32
