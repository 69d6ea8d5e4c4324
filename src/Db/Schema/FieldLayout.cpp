// The layout questions of a field: what its offset, length and alignment are
// when the data do not decide them.

#include "Db/Schema/BuiltinType.h"
#include "Db/Schema/Field.h"
#include "Db/Schema/Formula.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/Catalogue.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Vm/Code/Opcode.h"

namespace Db {

namespace {

constexpr std::int64_t offsetInBytes = 0x10000000; // flag bit 28

// Lengths are products of stored 32-bit values: computed wide and kept to
// 32 bits the way the stored words wrap.
std::int32_t narrow(std::int64_t bits)
{
    // A byte offset of 0x20000000 times 8 is 0x100000000, which wraps to 0 here.
    return static_cast<std::int32_t>(bits);
}

// The product of three stored values, wrapped the same way (three 32-bit
// factors may pass 64 bits).
std::int32_t product(std::int64_t a, std::int64_t b, std::int64_t c)
{
    // Unsigned factors make the wrap well defined, where a signed 64-bit overflow would be
    // undefined. The low 32 bits are the same for negative factors.
    return static_cast<std::int32_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b) *
                                     static_cast<std::uint64_t>(c));
}

} // namespace

// The offset in bits, or -1 when a field or formula supplies it. The source flags are tested
// before the stored word is used, because that word then holds an id and not a distance. A stored
// 3 with bit 28 set gives 24.
std::int32_t Field::getFixedOffset() const noexcept
{
    if (isSynthetic())
        return 0;
    if ((m_record.flags & offsetSources) != 0 || m_record.offset == -1)
        return -1;
    if ((m_record.flags & offsetInBytes) != 0)
        return narrow(std::int64_t{m_record.offset} * 8);
    return m_record.offset;
}

// Bits per unit of the stored length. The byte flag wins over the character flag, and a character
// unit without a value type of a known character kind counts single bits.
std::int32_t Field::getLengthUnit() const
{
    if ((m_record.flags & FIELD_LENGTH_UNIT_BYTES) != 0)
        return 8;
    if ((m_record.flags & FIELD_LENGTH_UNIT_CHARS) == 0)
        return 1;
    const Rc::Pointer<Type>& type = valueType();
    switch (type ? type->getCharType() : -1) {
    case 9:
        return 8;
    case 10:
        return 16;
    default:
        return 1;
    }
}

// The length of the whole field in bits, all elements together; -1 when it cannot be told without
// the data. The order of the tests matters: elementCount is filled before the later exits, so a
// caller gets the count, possibly -1, even when the length is 0 or -1.
std::int32_t Field::getFixedLength(std::int32_t* elementCount) const
{
    if (isPointerField()) {
        if (elementCount != nullptr)
            *elementCount = 1;
        return getPointerWidth();
    }
    std::int32_t n = getFixedCount();
    if (elementCount != nullptr)
        *elementCount = n;
    // An overlay has the length of one element. The caller has already been given the real count.
    if (isArrayOverlay())
        n = 1;
    if (isSynthetic())
        return 0;
    const Rc::Pointer<Type>& type = valueType();
    if (!type)
        return 0;
    const std::int32_t typeLength = type->getLengthInBits();
    // Tested before the count, so a zero-length type gives 0 even when the count is not fixed.
    if (typeLength == 0)
        return 0;
    if (n == -1)
        return -1;
    if (n == 0)
        return 0;
    const std::int64_t unit = getLengthUnit();
    if (isPadding()) {
        const std::int64_t offset = getFixedOffset();
        if (offset == -1)
            return -1;
        // A zero length would make the multiple below zero and the remainder a division by zero.
        if (m_record.length == 0)
            return 0;
        // Padding fills up to the next multiple of its length. With unit 8 and length 4 the
        // multiple is 32: offset 40 leaves 8 and gives 24, offset 64 leaves nothing and gives 0.
        const std::int64_t multiple = unit * m_record.length;
        const std::int64_t rest = offset % multiple;
        return rest == 0 ? 0 : narrow(multiple - rest);
    }
    if (!isPointer()) {
        // Unit 8, length 4 and 3 elements give 96 bits.
        if (hasFixedLength())
            return product(unit, m_record.length, n);
        // A type length of -1 is passed on as it is; multiplied by the count it would look like a
        // real negative length.
        if (isLengthFromType())
            return typeLength == -1 ? -1 : narrow(std::int64_t{typeLength} * n);
        return -1;
    }
    return narrow(std::int64_t{getPointerWidth()} * n);
}

std::int32_t Field::getElementLength() const
{
    if (isSynthetic())
        return 0;
    // Padding depends on the offset it starts at, so it has no element length of its own.
    if (isPadding())
        return -1;
    if (isPointer())
        return getPointerWidth();
    if (!hasFixedLength()) {
        if (const Rc::Pointer<Type>& type = valueType())
            return isLengthFromType() ? type->getLengthInBits() : -1;
    }
    return narrow(std::int64_t{getLengthUnit()} * m_record.length);
}

std::uint16_t Field::getAlignment() const
{
    const Rc::Pointer<Type>& type = valueType();
    // This comes before the pointer test, so a pointer without a value type also gets 1.
    if (!type)
        return 1;
    if (m_record.ptr == 0)
        return type->getAlignment();
    return static_cast<std::uint16_t>(getPointerWidth());
}

bool Field::isBitField() const
{
    switch (getTypeClass()) {
    case TYPE_CLASS_INT:
    case TYPE_CLASS_CHAR:
    case TYPE_CLASS_ENUM:
    case TYPE_CLASS_BITMASK:
        break;
    default:
        return false;
    }
    // getStorageType gives 0 to 15, each a built-in type. Texts and blobs
    // have no storage width (-1) that a length could fall short of.
    const std::int32_t width = builtinRecordLength(getStorageType());
    if (width == -1)
        return false;
    // Compared unsigned so that a length of -1 becomes 0xFFFFFFFF and does not count as short. A
    // fixed 3 bits against a width of 32 is a bit field, a full 32 is not.
    return static_cast<std::uint32_t>(getFixedLength()) < static_cast<std::uint32_t>(width);
}

// Tells whether the count is really a yes or no. A count formula is judged by its last instruction
// alone, and an empty one is not boolean. The count field or formula must be loadable, as the
// result is used without a null test.
bool Field::isCountBoolean() const
{
    if (isCountField())
        return getCountField()->getTypeId() == BuiltinTypeId::Bool;
    if (!isCountFormula())
        return false;
    const Formula::Instructions& words = getCountFormula()->getInstructions();
    if (words.empty())
        return false;
    return Vm::isBooleanOpcode(words.back().opcode());
}

// Maps the storage type to a comparison by width and signedness; storage types 5 to 8 and 9 to 12
// share the unsigned ones. The field must have a value type.
std::int32_t Field::getComparisonType() const
{
    const Rc::Pointer<Type>& type = valueType();
    switch (type->getStorageType()) {
    case 0:
    case 1:
        return INT8_COMPARE;
    case 2:
        return INT16_COMPARE;
    case 3:
        return INT32_COMPARE;
    case 4:
        return INT64_COMPARE;
    case 5:
    case 9:
        return UINT8_COMPARE;
    case 6:
    case 10:
        return UINT16_COMPARE;
    case 7:
    case 11:
        return UINT32_COMPARE;
    case 8:
    case 12:
        return UINT64_COMPARE;
    case 13:
        return STRING8_COMPARE;
    case 14:
        return 11; // the index compares these texts itself
    default:
        return type->isSigned() ? SIGNED_COMPARE : UNSIGNED_COMPARE;
    }
}

} // namespace Db
