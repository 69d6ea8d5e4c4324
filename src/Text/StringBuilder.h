#pragma once

#include "Lang/Platform/Windows1252.h"
#include "Lang/Strings.h"
#include "Xtl/BasicOstringStream.h"

namespace Text {

// Builds a narrow message one value at a time, as throw expressions do:
//   Text::StringBuilder("Bad id ")(id)(" in ")(name)
// Each call appends what the narrow stream's inserter for the value writes
// (line feeds become carriage return and line feed) and returns the builder.
class StringBuilder {
public:
    StringBuilder() = default;
    explicit StringBuilder(const Lang::String& text);

    StringBuilder(const StringBuilder&) = delete;
    StringBuilder& operator=(const StringBuilder&) = delete;

    template <class T>
    StringBuilder& operator()(const T& value)
    {
        m_stream << value;
        return *this;
    }

    // The text built so far, up to its first zero unit.
    operator Lang::String() const;

private:
    Xtl::BasicOstringStream<Lang::Platform::Windows1252> m_stream; // the text
};

} // namespace Text
