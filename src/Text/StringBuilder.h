#pragma once

#include "Lang/Platform/Windows1252.h"
#include "Lang/Strings.h"
#include "Xtl/BasicOstringStream.h"
#include "Xtl/StringCast.h"

#include <cstddef>

// Declared only: their headers throw with this builder, so they cannot be
// included here. The members below are instantiated where the types are known.
namespace Lang {
template <std::size_t N, class Encoding>
class Varchar;
}
namespace System {
template <class Traits>
class BasicPath;
}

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

    // A path appends its narrow form (references outside Windows-1252).
    template <class Traits>
    StringBuilder& operator()(const System::BasicPath<Traits>& path)
    {
        m_stream << Xtl::string_cast<Lang::String>(path.str());
        return *this;
    }

    // A name field appends its bytes as they are stored.
    template <std::size_t N, class Encoding>
    StringBuilder& operator()(const Lang::Varchar<N, Encoding>& name)
    {
        m_stream.write(name.data(), static_cast<std::streamsize>(name.length()));
        return *this;
    }

    // The text built so far, up to its first zero unit.
    operator Lang::String() const;

private:
    Xtl::BasicOstringStream<Lang::Platform::Windows1252> m_stream; // the text
};

} // namespace Text
