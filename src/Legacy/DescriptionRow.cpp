/*
 * Converts one description line to a row and back; an empty text fails both ways, in parse after
 * the row's members have already been set.
 */
#include "Legacy/DescriptionRow.h"

#include "Legacy/LineBuilder.h"
#include "Legacy/LineFields.h"

bool DescriptionRow::parse(const Lang::String& line, LineNotes& notes)
{
    LineFields fields(line, columns, notes);
    if (fields.count() < minFields)
        return false;
    id = fields.readUnsigned(0);
    text = fields.readText(1);
    return isValid();
}

bool DescriptionRow::isValid() const
{
    return isNonEmpty(text);
}

bool DescriptionRow::toLine(Lang::String& line) const
{
    return isValid() && LineBuilder().unsignedNumber(id).text(text).finish(line);
}
