#pragma once

#include "Lang/Exception.h"

namespace Lang {

// A pointer that must not be null was null.
class NullPointerException : public Exception {
public:
    // Message "NULL " + the type's readable name + " pointer".
    explicit NullPointerException(const TypeId& type, std::string location = unknownLocation());

    // The message as given ("NULL string parameter").
    explicit NullPointerException(std::string message, std::string location = unknownLocation());

    NullPointerException(const NullPointerException&) = default;
    NullPointerException& operator=(const NullPointerException&) = default;
    ~NullPointerException() override;
};

LANG_TYPE_NAME(NullPointerException, "class Lang::NullPointerException")

} // namespace Lang
