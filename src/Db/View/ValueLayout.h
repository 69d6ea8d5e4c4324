#pragma once

// How a field's bits read as a value: the storage kind they unpack as and
// the bit buffer's flags, shared by the frames and the places kept.

#include "Db/Schema/Field.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Variant/Atom.h"

#include <cstdint>

namespace Db {

// The field's storage kind; pointers are read and written as 32-bit numbers.
inline std::uint32_t storageKind(const Field& field)
{
    if (field.isPointer())
        return Lang::Atom::Uint32;
    return static_cast<std::uint32_t>(field.getStorageType());
}

// The bit buffer's flags for the field: high-to-low packing 1, big-endian 2,
// signed 4.
inline unsigned packFlags(const Field& field)
{
    const std::int64_t flags = field.getRecord().flags;
    unsigned result = 0;
    if ((flags & FIELD_PACK_HI_LO) != 0)
        result |= 1;
    if ((flags & FIELD_ENDIAN_BIG) != 0)
        result |= 2;
    if (field.isSigned())
        result |= 4;
    return result;
}

} // namespace Db
