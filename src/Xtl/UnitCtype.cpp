/*
 * Supplies the character facet for char16_t and Char32 streams and the locales that carry it.
 * Classification checks for ASCII and then asks the classic char facet; case changes are plain
 * arithmetic on the letters; widening and narrowing go through the Windows-1252 policy. The range
 * forms work unit by unit with the same rules as the single forms. Each locale is built once, on
 * the first call of unitLocale for its unit type.
 */
#include "Xtl/UnitCtype.h"

#include "Lang/Platform/Windows1252.h"

#include <cstdint>

namespace std {

// A locale stores and finds a facet by the address of its id, so each specialization needs one of
// its own.
locale::id ctype<char16_t>::id;
locale::id ctype<Char32>::id;

} // namespace std

namespace Xtl {

namespace {

const std::ctype<char>& asciiCtype()
{
    // The reference stays valid because the classic locale, which owns the facet, lasts for the
    // whole program.
    static const std::ctype<char>& facet = std::use_facet<std::ctype<char>>(std::locale::classic());
    return facet;
}

template <class C>
std::int64_t valueOf(C c)
{
    return static_cast<std::int64_t>(c);
}

template <class C>
bool isAscii(C c)
{
    // The lower bound matters where the unit type is signed: a negative value is not ASCII.
    return valueOf(c) >= 0 && valueOf(c) < 0x80;
}

} // namespace

template <class C>
UnitCtype<C>::~UnitCtype() = default;

template <class C>
bool UnitCtype<C>::do_is(mask m, char_type c) const
{
    // The ASCII test must come first, since the cast to char would fold a unit such as 0x0141 onto
    // 'A' (0x41).
    return isAscii(c) && asciiCtype().is(m, static_cast<char>(c));
}

template <class C>
auto UnitCtype<C>::do_is(const char_type* lo, const char_type* hi, mask* vec) const -> const char_type*
{
    // The table is read directly, which gives all classes of a unit at once; a unit outside ASCII
    // gets the empty mask.
    for (; lo < hi; ++lo, ++vec)
        *vec = isAscii(*lo) ? asciiCtype().table()[static_cast<unsigned char>(*lo)] : mask();
    return hi;
}

template <class C>
auto UnitCtype<C>::do_scan_is(mask m, const char_type* lo, const char_type* hi) const -> const char_type*
{
    while (lo < hi && !do_is(m, *lo))
        ++lo;
    return lo;
}

template <class C>
auto UnitCtype<C>::do_scan_not(mask m, const char_type* lo, const char_type* hi) const -> const char_type*
{
    while (lo < hi && do_is(m, *lo))
        ++lo;
    return lo;
}

template <class C>
auto UnitCtype<C>::do_toupper(char_type c) const -> char_type
{
    return valueOf(c) >= 'a' && valueOf(c) <= 'z' ? static_cast<char_type>(valueOf(c) - 'a' + 'A') : c;
}

template <class C>
auto UnitCtype<C>::do_toupper(char_type* lo, const char_type* hi) const -> const char_type*
{
    for (; lo < hi; ++lo)
        *lo = do_toupper(*lo);
    return hi;
}

template <class C>
auto UnitCtype<C>::do_tolower(char_type c) const -> char_type
{
    return valueOf(c) >= 'A' && valueOf(c) <= 'Z' ? static_cast<char_type>(valueOf(c) - 'A' + 'a') : c;
}

template <class C>
auto UnitCtype<C>::do_tolower(char_type* lo, const char_type* hi) const -> const char_type*
{
    for (; lo < hi; ++lo)
        *lo = do_tolower(*lo);
    return hi;
}

template <class C>
auto UnitCtype<C>::do_widen(char c) const -> char_type
{
    const char* p = &c;
    // The one byte is decoded as a complete range of Windows-1252 text.
    return static_cast<char_type>(Lang::Platform::Windows1252::toChar(p, p + 1));
}

template <class C>
const char* UnitCtype<C>::do_widen(const char* lo, const char* hi, char_type* to) const
{
    for (; lo < hi; ++lo, ++to)
        *to = do_widen(*lo);
    return hi;
}

template <class C>
char UnitCtype<C>::do_narrow(char_type c, char dfault) const
{
    const std::int64_t value = valueOf(c);
    // Values outside the code point range are turned away before the cast and the encoding.
    if (value < 0 || value > Lang::Platform::maxCodePoint)
        return dfault;
    char encoded[Lang::Platform::Windows1252::maxUnits];
    const char* end = Lang::Platform::Windows1252::toStorage(static_cast<Lang::Platform::CodePoint>(value), encoded,
                                                             encoded + sizeof encoded);
    // A code point without a Windows-1252 byte encodes to more than one unit, so any length other
    // than 1 yields the default.
    return end - encoded == 1 ? encoded[0] : dfault;
}

template <class C>
auto UnitCtype<C>::do_narrow(const char_type* lo, const char_type* hi, char dfault, char* to) const
    -> const char_type*
{
    for (; lo < hi; ++lo, ++to)
        *to = do_narrow(*lo, dfault);
    return hi;
}

template class UnitCtype<char16_t>;
template class UnitCtype<Char32>;

namespace {

template <class C>
const std::locale& makeUnitLocale()
{
    // The facet is created with a reference count of 0, so the locale owns and deletes it; its
    // destructor is protected.
    static const std::locale locale(std::locale::classic(), new std::ctype<C>);
    return locale;
}

} // namespace

template <>
const std::locale& unitLocale<char16_t>()
{
    return makeUnitLocale<char16_t>();
}

template <>
const std::locale& unitLocale<Char32>()
{
    return makeUnitLocale<Char32>();
}

} // namespace Xtl
