/*
 * Turns text into a normalised path and derives new paths from it. Text is trimmed and unquoted,
 * then PathStringParser rewrites it in a scratch object that replaces the target only on success.
 * Parent, file name and stem cut a substring at the last separator or dot and parse it again, so
 * the root is worked out afresh. Joining and changing the extension work on text that has already
 * been parsed.
 */
#include "System/Path.h"

#include "Lang/CharacterTables.h"
#include "Lang/Platform/Utf16.h"
#include "Lang/Platform/Windows1252.h"
#include "Lang/Quote.h"
#include "Lang/Throw.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace System {

namespace {

using Lang::CharacterTables;
using Lang::Platform::CodePoint;
using Lang::Platform::Utf16;

constexpr std::size_t none = Lang::StringUtf16::npos;

// Either mark counts at either end, so a text may open with one kind and close with the other.
bool isQuote(char16_t unit)
{
    return unit == u'"' || unit == u'\'';
}

// Whether a unit is White_Space. Every White_Space code point lies in the
// basic plane, so no surrogate unit is one, and units can be tested one at a
// time; plain ASCII needs no table.
bool isWhiteSpace(char16_t unit)
{
    if (unit < 0x80)
        return unit == u' ' || (unit >= u'\t' && unit <= u'\r');
    return CharacterTables::has(unit, CharacterTables::WhiteSpace);
}

// text without leading and trailing White_Space code points. Only the ends
// are looked at: the path parser decodes (and refuses) what lies between.
Lang::StringUtf16 trimmed(const Lang::StringUtf16& text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && isWhiteSpace(text[first]))
        ++first;
    while (last > first && isWhiteSpace(text[last - 1]))
        --last;
    if (first == 0 && last == text.size())
        return text;
    return text.substr(first, last - first);
}

} // namespace

template <class Traits>
BasicPath<Traits>::Exception::Exception(const std::string& message, const BasicPath& path, std::string location)
    : Lang::Exception(message + ": in path string " + Lang::quote(path.toString(), '"'), std::move(location))
{
}

template <class Traits>
BasicPath<Traits>::Exception::~Exception() = default;

template <class Traits>
BasicPath<Traits>::BasicPath(const Lang::StringUtf16& text)
{
    assign(text);
}

// The rule is set in the initialiser list, before assign copies it into the scratch path.
template <class Traits>
BasicPath<Traits>::BasicPath(const Lang::StringUtf16& text, DotNames dotNames) : m_dotNames(dotNames)
{
    assign(text);
}

template <class Traits>
BasicPath<Traits>::BasicPath(const char16_t* text) : BasicPath(Lang::StringUtf16(text))
{
}

template <class Traits>
BasicPath<Traits>::BasicPath(const Lang::String& text)
{
    Lang::StringUtf16 wide;
    Utf16::appendWindows1252(text.data(), text.data() + text.size(), wide);
    assign(wide);
}

template <class Traits>
Lang::StringUtf16 BasicPath<Traits>::unquoted(const Lang::StringUtf16& text)
{
    // Trimming comes first so that quotes behind outer spaces are found; spaces inside the quotes
    // stay.
    Lang::StringUtf16 result = trimmed(text);
    const bool trailingQuote = result.size() > 1 && isQuote(result.back());
    if (trailingQuote)
        result.pop_back();
    if (!result.empty() && isQuote(result.front()))
        result.erase(0, 1);
    return result;
}

template <class Traits>
void BasicPath<Traits>::assign(const Lang::StringUtf16& text)
{
    // Parsing rewrites the text in place and may throw half way, so it runs on a scratch path,
    // which needs the rule before the parser reads it.
    BasicPath parsed;
    parsed.m_dotNames = m_dotNames;
    parsed.m_text = unquoted(text);
    if (!parsed.m_text.empty())
        Private::PathStringParser<Traits>::processPathString(parsed);
    *this = std::move(parsed);
}

template <class Traits>
Lang::String BasicPath<Traits>::toString() const
{
    Lang::String narrow;
    Lang::Platform::Windows1252::appendUtf16(m_text.data(), m_text.data() + m_text.size(), narrow);
    return narrow;
}

template <class Traits>
BasicPath<Traits> BasicPath<Traits>::getParent() const
{
    const std::size_t last = m_text.rfind(Traits::separator);
    if (last == none || last < m_rootLength)
        return BasicPath(m_text.substr(0, m_rootLength), m_dotNames);
    return BasicPath(m_text.substr(0, last), m_dotNames);
}

template <class Traits>
BasicPath<Traits> BasicPath<Traits>::getFileName() const
{
    const std::size_t last = m_text.rfind(Traits::separator);
    if (last == none)
        return BasicPath(m_text, m_dotNames);
    if (last < m_rootLength)
        return BasicPath(m_text.substr(m_rootLength), m_dotNames);
    return BasicPath(m_text.substr(last + 1), m_dotNames);
}

template <class Traits>
BasicPath<Traits> BasicPath<Traits>::getStem() const
{
    const std::size_t last = m_text.rfind(Traits::separator);
    const std::size_t start = last == none ? 0 : last + 1;
    const std::size_t dot = m_text.rfind(u'.');
    if (dot == none)
        return BasicPath(m_text.substr(start), m_dotNames);
    // The dot must lie past the first unit of the last segment and outside the root. C:\a.b\c has
    // its dot at 4 but its segment starts at 7, so the stem is empty; \\srv.x is all root, so its
    // dot at 5 fails against length 7.
    if (dot > start && dot >= m_rootLength)
        return BasicPath(m_text.substr(start, dot - start), m_dotNames);
    return BasicPath();
}

template <class Traits>
void BasicPath<Traits>::setExtension(const BasicPath& extension)
{
    if (m_text.empty()) {
        *this = extension;
        return;
    }
    if (extension.m_rootLength != 0)
        LANG_THROW(Lang::memberName<BasicPath>("setExtension"), Lang::Exception("Cannot set extension to rooted path"));
    const std::size_t last = m_text.rfind(Traits::separator);
    const std::size_t start = last == none ? 0 : last + 1;
    const std::size_t dot = m_text.rfind(u'.');
    const bool leadingDot = !extension.m_text.empty() && extension.m_text.front() == u'.';
    // A dot before the last segment belongs to a directory and is passed over. For a.txt, "db"
    // replaces from 2 and keeps the old dot, ".db" replaces from 1 and brings its own; both give
    // a.db.
    if (dot != none && dot >= start) {
        m_text.replace(leadingDot ? dot : dot + 1, none, extension.m_text);
        return;
    }
    if (!leadingDot)
        m_text += u'.';
    m_text += extension.m_text;
}

template <class Traits>
BasicPath<Traits> BasicPath<Traits>::join(const BasicPath& left, const BasicPath& right)
{
    if (left.m_text.empty())
        return right;
    if (right.m_text.empty())
        return left;
    const bool leftEnds = left.m_text.back() == Traits::separator;
    const bool rightStarts = right.m_text.front() == Traits::separator;
    BasicPath joined;
    // A side read as host names keeps its names in the joined text.
    joined.m_dotNames = left.m_dotNames == DotNames::Plain ? DotNames::Plain : right.m_dotNames;
    joined.m_text = left.m_text;
    if (!leftEnds && !rightStarts)
        joined.m_text += Traits::separator;
    joined.m_text.append(right.m_text, leftEnds && rightStarts ? 1 : 0);
    // Normalising the whole text lets a ".." kept at the start of right remove segments of left:
    // C:\a\b with ..\c becomes C:\a\c.
    Private::PathStringParser<Traits>::processPathString(joined);
    // The parser can find a longer root in the combined text: \\srv with share reads as a root of
    // 12 units, and this puts back the 5 of left.
    joined.m_rootLength = left.m_rootLength;
    joined.m_rootKind = left.m_rootKind;
    return joined;
}

template <class Traits>
BasicPath<Traits> BasicPath<Traits>::join(const BasicPath& left, const Lang::String& right)
{
    Lang::StringUtf16 wide;
    Utf16::appendWindows1252(right.data(), right.data() + right.size(), wide);
    return join(left, BasicPath(wide, left.m_dotNames));
}

template <class Traits>
BasicPath<Traits> BasicPath<Traits>::join(const BasicPath& left, const char16_t* right)
{
    return join(left, BasicPath(Lang::StringUtf16(right), left.m_dotNames));
}

template <class Traits>
int BasicPath<Traits>::compare(const BasicPath& left, const BasicPath& right)
{
    auto folded = [](CodePoint c) {
        const auto u = static_cast<std::uint32_t>(c);
        return CharacterTables::has(u, CharacterTables::Lowercase)
                   ? static_cast<std::int64_t>(CharacterTables::casePartner(u))
                   : static_cast<std::int64_t>(u);
    };
    const char16_t* l = left.m_text.data();
    const char16_t* const lEnd = l + left.m_text.size();
    const char16_t* r = right.m_text.data();
    const char16_t* const rEnd = r + right.m_text.size();
    while (l < lEnd && r < rEnd) {
        // toChar moves l and r past the code point it reads, so a surrogate pair is compared as
        // one value.
        const std::int64_t a = folded(Utf16::toChar(l, lEnd));
        const std::int64_t b = folded(Utf16::toChar(r, rEnd));
        if (a != b)
            return static_cast<int>(a - b); // code points differ by less than 2^21
    }
    // One text is used up here, so the shorter sorts first: "ab" against "ABCD" gives 2 - 4 = -2.
    // The clamp keeps the sign when the difference does not fit an int.
    const auto difference = static_cast<std::int64_t>(left.m_text.size()) - static_cast<std::int64_t>(right.m_text.size());
    return static_cast<int>(std::clamp<std::int64_t>(difference, std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max()));
}

template class BasicPath<Win32::PathTraits>;

} // namespace System
