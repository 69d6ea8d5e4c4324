#pragma once

#include "Lang/Exception.h"

#include <cstdint>

namespace Lang {

// A value lay outside the range its use allows.
class OutOfRangeException : public Exception {
public:
    // Message name + " (" + value + ") out of range"; the value is unsigned.
    OutOfRangeException(const std::string& name, std::uint32_t value, std::string location = unknownLocation());

    // Message name + " (" + value + ") out of range [" + minimum + ", " + maximum + "]".
    OutOfRangeException(const std::string& name, std::int64_t value, std::int64_t minimum, std::int64_t maximum,
                        std::string location = unknownLocation());

    OutOfRangeException(const OutOfRangeException&) = default;
    OutOfRangeException& operator=(const OutOfRangeException&) = default;
    ~OutOfRangeException() override;
};

LANG_TYPE_NAME(OutOfRangeException, "class Lang::OutOfRangeException")

} // namespace Lang
