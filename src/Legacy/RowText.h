#pragma once

#include "Lang/Strings.h"

#include <optional>

// A text field of a legacy row: absent (its column was not quoted), the
// empty text, or a text.
using RowText = std::optional<Lang::String>;

inline bool isNonEmpty(const RowText& text)
{
    return text.has_value() && !text->empty();
}
