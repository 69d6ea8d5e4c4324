#pragma once

#include "Lang/Exception.h"

namespace Lang {

// A buffer held fewer bytes than its use needs; the thrower composes the message.
class InsufficientBufferException : public Exception {
public:
    explicit InsufficientBufferException(std::string message);

    InsufficientBufferException(const InsufficientBufferException&) = default;
    InsufficientBufferException& operator=(const InsufficientBufferException&) = default;
    ~InsufficientBufferException() override;
};

LANG_TYPE_NAME(InsufficientBufferException, "class Lang::InsufficientBufferException")

} // namespace Lang
