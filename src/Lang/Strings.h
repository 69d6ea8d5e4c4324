#pragma once

// The three kinds of text of the system: narrow text (Windows-1252 bytes in
// which code points the code page lacks are written as "&#x...;" numeric
// references), UTF-16 text of char16_t units, and UTF-32 text of Char32 units.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <ios>
#include <string>
#include <type_traits>

// A UTF-32 code unit. A distinct type (not wchar_t, which is 32 bits here, and
// not char32_t) so that overloads on UTF-32 text never collide with either.
enum Char32 : std::int32_t {};

namespace std {

// Character traits for Char32. Every Char32 value, including negative ones,
// maps to a non-negative int_type, so eof() (-1) is never a character.
template <>
struct char_traits<Char32> {
    using char_type = Char32;
    using int_type = std::int64_t;
    using off_type = std::streamoff;
    using pos_type = std::streampos;
    using state_type = std::mbstate_t;
    using comparison_category = std::strong_ordering;

    static constexpr void assign(char_type& to, const char_type& from) noexcept { to = from; }
    static constexpr bool eq(char_type a, char_type b) noexcept { return a == b; }
    static constexpr bool lt(char_type a, char_type b) noexcept
    {
        return static_cast<std::int32_t>(a) < static_cast<std::int32_t>(b);
    }

    static constexpr int compare(const char_type* a, const char_type* b, std::size_t n) noexcept
    {
        for (std::size_t i = 0; i < n; ++i) {
            if (lt(a[i], b[i]))
                return -1;
            if (lt(b[i], a[i]))
                return 1;
        }
        return 0;
    }

    static constexpr std::size_t length(const char_type* s) noexcept
    {
        std::size_t n = 0;
        while (s[n] != char_type{})
            ++n;
        return n;
    }

    static constexpr const char_type* find(const char_type* s, std::size_t n, const char_type& c) noexcept
    {
        for (std::size_t i = 0; i < n; ++i)
            if (s[i] == c)
                return s + i;
        return nullptr;
    }

    static constexpr char_type* move(char_type* to, const char_type* from, std::size_t n) noexcept
    {
        if (n == 0 || to == from)
            return to;
        if (std::is_constant_evaluated()) {
            // Overlap direction cannot be tested on unrelated pointers here.
            bool backwards = false;
            for (std::size_t i = 0; i < n; ++i)
                if (from + i == to) {
                    backwards = true;
                    break;
                }
            if (backwards)
                for (std::size_t i = n; i-- > 0;)
                    to[i] = from[i];
            else
                for (std::size_t i = 0; i < n; ++i)
                    to[i] = from[i];
            return to;
        }
        __builtin_memmove(to, from, n * sizeof(char_type));
        return to;
    }

    static constexpr char_type* copy(char_type* to, const char_type* from, std::size_t n) noexcept
    {
        for (std::size_t i = 0; i < n; ++i)
            to[i] = from[i];
        return to;
    }

    static constexpr char_type* assign(char_type* s, std::size_t n, char_type c) noexcept
    {
        for (std::size_t i = 0; i < n; ++i)
            s[i] = c;
        return s;
    }

    static constexpr char_type to_char_type(int_type i) noexcept
    {
        return static_cast<char_type>(static_cast<std::int32_t>(static_cast<std::uint32_t>(i)));
    }
    static constexpr int_type to_int_type(char_type c) noexcept
    {
        return static_cast<int_type>(static_cast<std::uint32_t>(c));
    }
    static constexpr bool eq_int_type(int_type a, int_type b) noexcept { return a == b; }
    static constexpr int_type eof() noexcept { return -1; }
    static constexpr int_type not_eof(int_type i) noexcept { return i == eof() ? 0 : i; }
};

} // namespace std

namespace Lang {

using String = std::string;                     // Windows-1252 with numeric references
using StringUtf16 = std::basic_string<char16_t>; // UTF-16 units
using StringUtf32 = std::basic_string<Char32>;   // UTF-32 units

} // namespace Lang
