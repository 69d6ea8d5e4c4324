/*
 * Converts between a Buffer and text in both directions. The three fromText overloads share one
 * template, which hands the text to readByteTokens and stores the resulting bytes one after
 * another in a new buffer. toString8 goes the other way and prints the buffer's bits as
 * blank-separated bytes, in binary when mode is 1 and in hexadecimal otherwise.
 */
#include "Bit/Buffer.h"

#include "Bit/ByteTokens.h"
#include "Bit/Range.h"
#include "Lang/Platform/Windows1252.h"

#include <string>

namespace Bit {
namespace {

template <typename Unit>
Buffer bufferFromText(const Unit* text)
{
    Buffer buffer;
    std::uint32_t position = 0;
    for (std::uint8_t byte : readByteTokens(text)) {
        buffer.setUint8(byte, position, 8, 0, Buffer::toEnd);
        // Positions count bits, so byte i is written at bit 8 * i.
        position += 8;
    }
    return buffer;
}

} // namespace

Buffer Buffer::fromText(const char* text)
{
    return bufferFromText(text);
}

Buffer Buffer::fromText(const char16_t* text)
{
    return bufferFromText(text);
}

Buffer Buffer::fromText(const Char32* text)
{
    return bufferFromText(text);
}

Lang::String Buffer::toString8(int mode) const
{
    const std::uint32_t bits = length();
    Lang::String text;
    text.reserve(bits);
    if (bits == 0)
        return text;
    // A window that starts inside a byte shows its own bits, copied to bit 0 of
    // a byte; an aligned one shows its bytes as they are.
    const std::uint32_t byteCount = (bits + 7) / 8;
    std::string aligned;
    const std::uint8_t* bytes = data();
    if (firstBit() % 8 != 0) {
        // The zero fill matters because copyRange changes only the bits of the run: with 12 bits,
        // the upper four bits of the second byte stay 0 and print as a 0 digit.
        aligned.assign(byteCount, '\0');
        copyRange(m_shared->storage(), firstBit(), reinterpret_cast<std::uint8_t*>(aligned.data()), 0, bits,
                  false, false);
        bytes = reinterpret_cast<const std::uint8_t*>(aligned.data());
    }

    char encoded[Lang::Platform::Windows1252::maxUnits];
    const auto append = [&](char character) {
        const char* end = Lang::Platform::Windows1252::toStorage(static_cast<unsigned char>(character), encoded,
                                                                 encoded + sizeof encoded);
        text.append(encoded, static_cast<std::size_t>(end - encoded));
    };
    static const char digits[] = "0123456789ABCDEF";
    std::uint32_t written = 0;
    for (std::uint32_t i = 0; i < byteCount; ++i) {
        if (i != 0)
            append(' ');
        if (mode == 1) {
            // Binary digits run from the least significant bit up, and written stops the last byte
            // at the window's end: 12 bits with bytes 0x01 0x01 give "10000000 1000".
            for (std::uint32_t bit = 0; bit < 8 && written < bits; ++bit, ++written)
                append(((bytes[i] >> bit) & 1) != 0 ? '1' : '0');
        } else {
            append(digits[bytes[i] >> 4]);
            append(digits[bytes[i] & 0x0F]);
        }
    }
    return text;
}

} // namespace Bit
