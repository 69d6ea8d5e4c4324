#pragma once

#include "Lang/Strings.h"

#include <cstddef>
#include <locale>

namespace Xtl {

// Character classification and narrow-to-unit mapping for the UTF-16 and
// UTF-32 streams, whose unit types have no such facet in the runtime. Only
// ASCII units are classified and change case; widen and narrow map through
// Windows-1252, so a narrow byte becomes the code point it stands for.
template <class C>
class UnitCtype : public std::locale::facet, public std::ctype_base {
public:
    using char_type = C;

    explicit UnitCtype(std::size_t refs = 0) : std::locale::facet(refs) {}

    bool is(mask m, char_type c) const { return do_is(m, c); }
    const char_type* is(const char_type* lo, const char_type* hi, mask* vec) const { return do_is(lo, hi, vec); }
    const char_type* scan_is(mask m, const char_type* lo, const char_type* hi) const { return do_scan_is(m, lo, hi); }
    const char_type* scan_not(mask m, const char_type* lo, const char_type* hi) const
    {
        return do_scan_not(m, lo, hi);
    }
    char_type toupper(char_type c) const { return do_toupper(c); }
    const char_type* toupper(char_type* lo, const char_type* hi) const { return do_toupper(lo, hi); }
    char_type tolower(char_type c) const { return do_tolower(c); }
    const char_type* tolower(char_type* lo, const char_type* hi) const { return do_tolower(lo, hi); }
    char_type widen(char c) const { return do_widen(c); }
    const char* widen(const char* lo, const char* hi, char_type* to) const { return do_widen(lo, hi, to); }
    char narrow(char_type c, char dfault) const { return do_narrow(c, dfault); }
    const char_type* narrow(const char_type* lo, const char_type* hi, char dfault, char* to) const
    {
        return do_narrow(lo, hi, dfault, to);
    }

protected:
    ~UnitCtype() override;

    virtual bool do_is(mask m, char_type c) const;
    virtual const char_type* do_is(const char_type* lo, const char_type* hi, mask* vec) const;
    virtual const char_type* do_scan_is(mask m, const char_type* lo, const char_type* hi) const;
    virtual const char_type* do_scan_not(mask m, const char_type* lo, const char_type* hi) const;
    virtual char_type do_toupper(char_type c) const;
    virtual const char_type* do_toupper(char_type* lo, const char_type* hi) const;
    virtual char_type do_tolower(char_type c) const;
    virtual const char_type* do_tolower(char_type* lo, const char_type* hi) const;
    virtual char_type do_widen(char c) const;
    virtual const char* do_widen(const char* lo, const char* hi, char_type* to) const;
    virtual char do_narrow(char_type c, char dfault) const;
    virtual const char_type* do_narrow(const char_type* lo, const char_type* hi, char dfault, char* to) const;
};

extern template class UnitCtype<char16_t>;
extern template class UnitCtype<Char32>;

// The locale the UTF-16 and UTF-32 streams are imbued with: the classic
// locale with the unit's classification facet added.
template <class C>
const std::locale& unitLocale();

template <>
const std::locale& unitLocale<char16_t>();
template <>
const std::locale& unitLocale<Char32>();

} // namespace Xtl

// These must precede every use of a stream over the units, so each stream and
// stream-buffer header of Xtl includes this one; nothing else makes streams
// of char16_t or Char32.
namespace std {

template <>
class ctype<char16_t> : public Xtl::UnitCtype<char16_t> {
public:
    using Xtl::UnitCtype<char16_t>::UnitCtype;
    static locale::id id;

protected:
    ~ctype() override = default;
};

template <>
class ctype<Char32> : public Xtl::UnitCtype<Char32> {
public:
    using Xtl::UnitCtype<Char32>::UnitCtype;
    static locale::id id;

protected:
    ~ctype() override = default;
};

} // namespace std
