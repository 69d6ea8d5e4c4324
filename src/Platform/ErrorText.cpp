#include "Platform/ErrorText.h"

#include <string.h>

namespace Platform {

std::optional<std::string> errorText(int code)
{
    // Unlike strerror, this answers null for a code the host does not know
    // instead of composing an "Unknown error" text, and shares no buffer.
    const char* text = strerrordesc_np(code);
    if (text == nullptr)
        return std::nullopt;
    return std::string(text);
}

} // namespace Platform
