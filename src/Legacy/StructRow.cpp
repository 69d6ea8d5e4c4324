#include "Legacy/StructRow.h"

#include "Legacy/LineBuilder.h"
#include "Legacy/LineFields.h"

bool StructRow::parse(const Lang::String& line, LineNotes& notes)
{
    LineFields fields(line, columns, notes);
    if (fields.count() < minFields)
        return false;
    structId = fields.readUnsigned(0);
    index = fields.readUnsigned(1);
    elementKind = fields.readSigned(2);
    elementId = fields.readUnsigned(3);
    name = fields.readText(4);
    offsetBits = fields.readSigned(5);
    specifierKind = fields.readSigned(6);
    specifierText = fields.readText(7);
    return isValid();
}

bool StructRow::isValid() const
{
    if (elementKind < fieldElement || elementKind > littleEndian)
        return false;
    if (!name.has_value() || !specifierText.has_value())
        return false;
    if ((elementKind == bigEndian || elementKind == littleEndian) && index != 0)
        return false;
    if (elementKind == bitPadding && elementId == 0)
        return false;
    switch (specifierKind) {
    case noSpecifier:
        return specifierText->empty();
    case unchecked3:
    case unchecked4:
        return true;
    case fixedCount:
    case countField:
    case condition:
    case fieldDifference:
    case operation:
        return !specifierText->empty();
    case stringLength8:
    case stringLength9:
    case stringLength10:
        return !specifierText->empty() && elementKind == fieldElement;
    default:
        return false;
    }
}

bool StructRow::toLine(Lang::String& line) const
{
    return isValid() && LineBuilder()
                            .unsignedNumber(structId)
                            .unsignedNumber(index)
                            .signedNumber(elementKind)
                            .unsignedNumber(elementId)
                            .text(name)
                            .signedNumber(offsetBits)
                            .signedNumber(specifierKind)
                            .text(specifierText)
                            .finish(line);
}
