#pragma once

#include "Lang/Strings.h"
#include "Lang/TypeName.h"

#include <array>
#include <cstdint>

namespace System {

// A 128-bit universally unique identifier, kept as the 16 bytes of the
// Windows GUID layout:
//   bytes 0-3   Data1, 32-bit little-endian
//   bytes 4-5   Data2, 16-bit little-endian
//   bytes 6-7   Data3, 16-bit little-endian (its top four bits hold the version)
//   bytes 8-15  Data4, in order (the top bits of byte 8 hold the variant)
// The object is exactly these 16 bytes, so it can be stored as it is.
class Guid {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    // A new random (version 4) identifier from the host's random source.
    // Throws Lang::Exception "Failed to create Uuid." when the source fails.
    Guid();

    // The identifier of these bytes, as stored.
    explicit Guid(const Bytes& bytes) noexcept : m_bytes(bytes) {}

    const Bytes& bytes() const noexcept { return m_bytes; }

    // The 36-character text: lower-case hexadecimal digits in the 8-4-4-4-12
    // grouping with hyphens, no braces, the first three groups being Data1,
    // Data2 and Data3 as numbers.
    Lang::String toString() const;

private:
    Bytes m_bytes; // the GUID layout above
};

static_assert(sizeof(Guid) == 16);

LANG_TYPE_NAME(Guid, "class System::Guid")

} // namespace System
