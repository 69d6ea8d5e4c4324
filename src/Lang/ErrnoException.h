#pragma once

#include "Lang/Exception.h"

#include <cerrno>
#include <string>

namespace Lang {

// A runtime-library call failed with an error number. The number is not kept.
class ErrnoException : public Exception {
public:
    // Message what + ": " + errorText(error). Pass the number saved right after
    // the failing call; the default reads errno where the exception is built.
    explicit ErrnoException(const std::string& what, int error = errno);

    ErrnoException(const ErrnoException&) = default;
    ErrnoException& operator=(const ErrnoException&) = default;
    ~ErrnoException() override;

    // The system's text for an error number, selected by its symbolic name;
    // for a number without one the host's text, and "Unknown Errno" when the
    // host has none either.
    static std::string errorText(int error);
};

LANG_TYPE_NAME(ErrnoException, "class Lang::ErrnoException")

} // namespace Lang
