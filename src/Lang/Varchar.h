#pragma once

// A text field of exactly N bytes inside a stored record. It is not a C string:
// the value is the bytes before the first zero byte, or all N bytes when there
// is none (a text of exactly N bytes has no terminator). Readers take length()
// and never rely on a terminator.

#include "Lang/NullPointerException.h"
#include "Lang/Platform/Utf8.h"
#include "Lang/Throw.h"
#include "Lang/TypeName.h"

#include <cstddef>
#include <cstring>
#include <string>

namespace Lang {

template <std::size_t N, class Encoding>
class Varchar;

// UTF-8 text, assigned from narrow text. Exactly N bytes, no other member, so
// that it lies in a record at a fixed place and is copied with it.
template <std::size_t N>
class Varchar<N, Platform::Utf8> {
public:
    // All N bytes zero: the empty value.
    constexpr Varchar() noexcept : m_bytes{} {}

    // A constant text: the literal's bytes as they are (built-in texts are
    // ASCII, whose UTF-8 is the same bytes), the rest of the field zero. A
    // literal longer than the field does not compile.
    template <std::size_t M>
        requires(M >= 1 && M - 1 <= N)
    constexpr Varchar(const char (&text)[M]) noexcept : m_bytes{}
    {
        for (std::size_t i = 0; i + 1 < M; ++i)
            m_bytes[i] = text[i];
    }

    // Fills all N bytes with zero.
    void clear() noexcept { Platform::Utf8::fill(m_bytes, N, 0); }

    // Assigns zero-terminated narrow text; see the range form.
    Varchar& assign(const char* text)
    {
        if (text == nullptr)
            LANG_THROW(memberName<Varchar>("assign"), NullPointerException(std::string("NULL string parameter")));
        return store(text, std::strlen(text));
    }

    // Assigns count bytes of narrow text, converted to UTF-8 code point by
    // code point; a zero byte follows when fewer than N bytes were written, and
    // bytes after it keep what they held. Text longer than the field is cut
    // where a code point ends exactly at byte N. Throws NullPointerException
    // for a null text, and std::invalid_argument ("insufficient space for
    // UTF-32 to UTF-8 conversion") when a code point would straddle byte N;
    // after a throw the field is exactly as it was.
    Varchar& assign(const char* text, std::size_t count)
    {
        if (text == nullptr)
            LANG_THROW(memberName<Varchar>("assign"), NullPointerException(std::string("NULL string parameter")));
        return store(text, count);
    }

    // Assigns count bytes of UTF-8 text as they are. Text longer than the
    // field is cut after the last code point that ends by byte N, so no
    // sequence is split; a zero byte follows when fewer than N bytes were
    // written. Throws NullPointerException for a null text.
    Varchar& assignUtf8(const char* text, std::size_t count)
    {
        if (text == nullptr)
            LANG_THROW(memberName<Varchar>("assignUtf8"), NullPointerException(std::string("NULL string parameter")));
        std::size_t cut = count < N ? count : N;
        // A continuation byte right after the cut means a code point crosses it.
        while (cut > 0 && cut < count && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        std::memmove(m_bytes, text, cut);
        if (cut < N)
            m_bytes[cut] = '\0';
        return *this;
    }

    // The number of bytes before the first zero byte; N when there is none.
    std::size_t length() const noexcept
    {
        const void* zero = std::memchr(m_bytes, 0, N);
        return zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - m_bytes) : N;
    }

    // The first differing byte (as unsigned) decides: -1 or +1; when one value
    // is a prefix of the other, the difference of the lengths.
    int compare(const Varchar& other) const noexcept
    {
        const std::size_t mine = length();
        const std::size_t theirs = other.length();
        const int order = std::memcmp(m_bytes, other.m_bytes, mine < theirs ? mine : theirs);
        if (order != 0)
            return order < 0 ? -1 : 1;
        return static_cast<int>(mine) - static_cast<int>(theirs);
    }

    // The N bytes of the field; the value is the first length() of them.
    const char* data() const noexcept { return m_bytes; }

    friend std::string typeNameOf(TypeTag<Varchar>)
    {
        return "class Lang::Varchar<" + std::to_string(N) + "," + templateArgumentName<Platform::Utf8>() + ">";
    }

private:
    Varchar& store(const char* text, std::size_t count)
    {
        // Converted aside first, so that a throw leaves the field untouched
        // (the text may also lie inside the field itself).
        char staged[N];
        const std::size_t written = Platform::Utf8::fromWindows1252(text, text + count, staged, staged + N);
        if (written < N) {
            staged[written] = '\0';
            std::memcpy(m_bytes, staged, written + 1);
        } else {
            std::memcpy(m_bytes, staged, N);
        }
        return *this;
    }

    char m_bytes[N]; // UTF-8, zero-terminated only when shorter than N
};

} // namespace Lang
