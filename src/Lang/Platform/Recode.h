#pragma once

// The two loops every encoding policy shares: re-encoding a unit range into
// a string of another policy, and searching a range for one code point.

#include "Lang/Platform/CodePoint.h"

#include <cstddef>
#include <string_view>

namespace Lang::Platform {

// Appends the text in [first, last), decoded with Source, to target encoded
// with Target, and returns target. An exception from either policy leaves
// target with what was appended before the failing code point.
template <class Target, class Source, class String>
String& appendRecoded(const typename Source::Unit* first, const typename Source::Unit* last, String& target)
{
    while (first < last) {
        typename Target::Unit encoded[Target::maxUnits];
        const auto* end = Target::toStorage(Source::toChar(first, last), encoded, encoded + Target::maxUnits);
        target.append(encoded, static_cast<std::size_t>(end - encoded));
    }
    return target;
}

// The first place in [first, first + count) where the Policy encoding of the
// code point starts, or first + count.
template <class Policy>
const typename Policy::Unit* findEncoded(const typename Policy::Unit* first, std::size_t count, CodePoint codePoint)
{
    using Unit = typename Policy::Unit;
    Unit encoded[Policy::maxUnits];
    const Unit* encodedEnd = Policy::toStorage(codePoint, encoded, encoded + Policy::maxUnits);
    const std::basic_string_view<Unit> text(first, count);
    const auto at = text.find(std::basic_string_view<Unit>(encoded, static_cast<std::size_t>(encodedEnd - encoded)));
    return at == std::basic_string_view<Unit>::npos ? first + count : first + at;
}

} // namespace Lang::Platform
