/*
 * Converts one field definition line to a row and back, and holds the table of sizes that plain
 * values may have. Both directions end in isValid, which picks the size rule by kind and asks
 * sizeFits only for plain values.
 */
#include "Legacy/FieldRow.h"

#include "Legacy/LineBuilder.h"
#include "Legacy/LineFields.h"

namespace {

// The sizes a plain value of a type code may have.
struct SizeRange {
    std::uint32_t least;    // the smallest size in bits
    std::uint32_t most;     // the largest size in bits
    std::uint32_t multiple; // the size is a multiple of it; 1 for any
};

// The largest 32-bit value, so as an upper bound it refuses no size.
constexpr std::uint32_t noLimit = FieldRow::unsized;

// By type code, 0 to 17.
constexpr SizeRange sizeRanges[] = {
    {1, 64, 1},       // 0
    {1, 8, 1},        // 1
    {1, 8, 1},        // 2
    {1, 16, 1},       // 3
    {1, 16, 1},       // 4
    {1, 32, 1},       // 5
    {1, 32, 1},       // 6
    {1, 64, 1},       // 7
    {1, 64, 1},       // 8
    {8, noLimit, 8},  // 9
    {16, noLimit, 16}, // 10
    {0, noLimit, 1},  // 11
    {0, noLimit, 1},  // 12
    {1, 32, 1},       // 13
    {1, 64, 1},       // 14
    {8, noLimit, 8},  // 15
    {0, noLimit, 1},  // 16
    {16, 64, 1},      // 17
};

} // namespace

bool FieldRow::parse(const Lang::String& line, LineNotes& notes)
{
    LineFields fields(line, columns, notes);
    if (fields.count() < minFields)
        return false;
    id = fields.readUnsigned(0);
    name = fields.readText(1);
    sizeBits = fields.readUnsigned(2);
    kind = fields.readSigned(3);
    type = fields.readUnsigned(4);
    hexDisplay = fields.readFlag(5);
    // A line of six or seven columns leaves the absent members at the values they had, -1 and
    // false in a default row.
    if (fields.count() > 6)
        descriptionId = fields.readSigned(6);
    if (fields.count() > 7)
        internalFlag = fields.readFlag(7);
    return isValid();
}

bool FieldRow::sizeFits(std::uint32_t typeCode, std::uint32_t sizeBits)
{
    // Must come before the lookup, since the code indexes the array directly.
    if (typeCode >= std::size(sizeRanges))
        return false;
    const SizeRange& range = sizeRanges[typeCode];
    // Type code 9 takes 24 but not 20, as 20 % 8 is 4. Unsized, 4294967295, is odd, so codes 9, 10
    // and 15 refuse it, while 11, 12 and 16 accept it.
    return sizeBits >= range.least && sizeBits <= range.most && sizeBits % range.multiple == 0;
}

bool FieldRow::isValid() const
{
    if (!isNonEmpty(name) || name->find_first_of("^,") != Lang::String::npos)
        return false;
    if (descriptionId < -1)
        return false;
    switch (kind) {
    case 0:
        return sizeFits(type, sizeBits);
    // Here type is an enumeration's id, so it is not held to the 0 to 17 range.
    case 1:
    case 2:
        return sizeBits >= 1 && sizeBits <= 32;
    default:
        return false;
    }
}

bool FieldRow::toLine(Lang::String& line) const
{
    return isValid() && LineBuilder()
                            .unsignedNumber(id)
                            .text(name)
                            .unsignedNumber(sizeBits)
                            .signedNumber(kind)
                            .unsignedNumber(type)
                            .flag(hexDisplay)
                            .signedNumber(descriptionId)
                            .flag(internalFlag)
                            .finish(line);
}
