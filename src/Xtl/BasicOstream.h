#pragma once

#include "Lang/Strings.h"
#include "Xtl/UnitCtype.h"

#include <cstdint>
#include <istream>
#include <ostream>
#include <type_traits>

namespace Xtl {

// Formatting on the UTF-16 and UTF-32 streams: the runtime has no facets for
// char16_t and Char32, so a stream over them would throw std::bad_cast as soon
// as its fill character is read or set, or a narrow character is widened.
// These streams therefore stay the standard stream classes, and each one is
// imbued with the classic locale plus a classification facet of our own
// (Xtl::UnitCtype, installed as std::ctype<char16_t> and std::ctype<Char32>).
// Flags, width, precision and fill are the standard ones (std::ios_base,
// std::basic_ios::fill, the std::setw family of manipulators) and work on all
// three widths. There are no number facets: numbers and values reach these
// streams through the inserters of Xtl, which write units themselves.
template <class C>
void imbueUnitLocale(std::basic_ios<C>& stream)
{
    if constexpr (!std::is_same_v<C, char>)
        stream.imbue(unitLocale<C>());
}

// The output stream of the system over units C (char, char16_t or Char32).
// REQUIRES: buffer outlives the stream, or is replaced before it dies.
template <class C>
class BasicOstream : public std::basic_ostream<C> {
public:
    explicit BasicOstream(std::basic_streambuf<C>* buffer) : std::basic_ostream<C>(buffer) { imbueUnitLocale(*this); }
    ~BasicOstream() override = default;

    BasicOstream(const BasicOstream&) = delete;
    BasicOstream& operator=(const BasicOstream&) = delete;

    // Number insertion of the system, the same on all three widths (defined
    // with Xtl/StreamInsert.h): integers in the standard way, floating-point
    // values by the system's own conversion (Xtl::insertDouble). The stream's
    // width, fill and adjustment pad the whole text.
    BasicOstream& insertInt64(std::int64_t value);
    BasicOstream& insertUint64(std::uint64_t value);
    BasicOstream& insertDouble(double value);
    BasicOstream& insertFloat(float value);
};

// The input and output stream of the system over units C.
template <class C>
class BasicIostream : public BasicOstream<C>, public std::basic_istream<C> {
public:
    explicit BasicIostream(std::basic_streambuf<C>* buffer)
        : BasicOstream<C>(buffer), std::basic_istream<C>(buffer)
    {
        // The input base's set-up reset the locale the output base imbued.
        imbueUnitLocale(*this);
    }
    ~BasicIostream() override = default;
};

} // namespace Xtl
