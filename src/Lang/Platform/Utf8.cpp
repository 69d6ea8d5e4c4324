/*
 * Encodes and decodes UTF-8 and fills buffers that the caller owns. toStorage throws for a bad
 * code point or too little room, whereas toChar answers malformed bytes with -1 and moves on by
 * one byte, so that a caller can resume at the next. The two bulk writers handle ASCII directly
 * and leave other code points to toStorage.
 */
#include "Lang/Platform/Utf8.h"

#include "Lang/Platform/Windows1252.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace Lang::Platform {

char* Utf8::toStorage(CodePoint codePoint, char* destination, char* destinationEnd)
{
    checkCodePoint(codePoint);
    const std::ptrdiff_t length = codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4;
    if (destination > destinationEnd || destinationEnd - destination < length)
        throw std::invalid_argument("insufficient space for UTF-32 to UTF-8 conversion");
    // Indexed by the sequence length.
    static const unsigned char leads[] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};
    auto rest = static_cast<std::uint32_t>(codePoint);
    // Fills from the last byte back, six bits each, and leaves the top bits for the lead: 0x20AC
    // gives 0xAC, then 0x82, then 0xE0 | 0x02 = 0xE2.
    for (std::ptrdiff_t i = length - 1; i > 0; --i) {
        destination[i] = static_cast<char>(0x80 | (rest & 0x3F));
        rest >>= 6;
    }
    destination[0] = static_cast<char>(leads[length] | rest);
    return destination + length;
}

CodePoint Utf8::toChar(const char*& position, const char* last)
{
    assert(position < last);
    const auto lead = static_cast<unsigned char>(*position);
    if (lead < 0x80) {
        ++position;
        return lead;
    }
    std::ptrdiff_t continuation;
    CodePoint value;
    // The smallest value that needs this length; it exposes overlong forms such as 0xC0 0x80,
    // which decodes to 0, below 0x80.
    CodePoint minimum;
    if ((lead & 0xE0) == 0xC0) {
        continuation = 1, value = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        continuation = 2, value = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        continuation = 3, value = lead & 0x07, minimum = 0x10000;
    } else {
        ++position;
        return -1;
    }
    // The lead and its continuation bytes must all lie before last: a three-byte lead with two
    // bytes left gives 2 <= 2 and is malformed.
    if (last - position <= continuation) {
        ++position;
        return -1;
    }
    for (std::ptrdiff_t i = 1; i <= continuation; ++i) {
        const auto next = static_cast<unsigned char>(position[i]);
        if ((next & 0xC0) != 0x80) {
            ++position;
            return -1;
        }
        value = (value << 6) | (next & 0x3F);
    }
    if (value < minimum || value > maxCodePoint || (value >= 0xD800 && value <= 0xDFFF)) {
        ++position;
        return -1;
    }
    position += continuation + 1;
    return value;
}

void Utf8::fill(char* destination, std::size_t count, CodePoint codePoint)
{
    if (count == 0)
        return;
    if (codePoint >= 0 && codePoint < 0x80) {
        std::memset(destination, codePoint, count);
        return;
    }
    char encoded[maxUnits + 1];
    const auto length = static_cast<std::size_t>(toStorage(codePoint, encoded, encoded + sizeof encoded) - encoded);
    // count is in bytes: 8 bytes and a three-byte code point give two copies, and the last two
    // bytes become zero.
    std::size_t written = 0;
    for (; count - written >= length; written += length)
        std::memcpy(destination + written, encoded, length);
    std::memset(destination + written, 0, count - written);
}

std::size_t Utf8::fromWindows1252(const char* first, const char* last, char* destination, char* destinationEnd)
{
    char* out = destination;
    // A full destination ends the loop with the remaining text unread, but an encoding longer than
    // the room left makes toStorage throw.
    while (first < last && out < destinationEnd) {
        // The ASCII range is the same byte in both encodings, but for the
        // '&' that may start a character reference.
        if (static_cast<unsigned char>(*first) < 0x80 && *first != '&') {
            *out++ = *first++;
            continue;
        }
        out = toStorage(Windows1252::toChar(first, last), out, destinationEnd);
    }
    return static_cast<std::size_t>(out - destination);
}

} // namespace Lang::Platform
