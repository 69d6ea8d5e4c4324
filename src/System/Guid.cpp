#include "System/Guid.h"

#include "Lang/Throw.h"
#include "Platform/RandomBytes.h"

namespace System {

Guid::Guid() : m_bytes{}
{
    if (Platform::fillRandomBytes(m_bytes.data(), m_bytes.size()) != 0)
        LANG_THROW("System::Guid::Guid", Lang::Exception("Failed to create Uuid."));
    m_bytes[7] = static_cast<std::uint8_t>((m_bytes[7] & 0x0F) | 0x40); // version 4, high byte of Data3
    m_bytes[8] = static_cast<std::uint8_t>((m_bytes[8] & 0x3F) | 0x80); // variant 10xx
}

Lang::String Guid::toString() const
{
    static const char digits[] = "0123456789abcdef";
    // Byte order of the text: Data1, Data2 and Data3 are read as numbers.
    static const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    Lang::String text;
    text.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        const std::uint8_t byte = m_bytes[static_cast<std::size_t>(order[i])];
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

} // namespace System
