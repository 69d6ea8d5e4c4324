/*
 * Reads a message level row from its four columns and writes it back in the same order, refusing
 * an invalid row either way.
 */
#include "Legacy/MessageLevelRow.h"

#include "Legacy/ItemRule.h"
#include "Legacy/LineBuilder.h"
#include "Legacy/LineFields.h"

bool MessageLevelRow::parse(const Lang::String& line, LineNotes& notes)
{
    LineFields fields(line, columns, notes);
    if (fields.count() < minFields)
        return false;
    ssid = fields.readUnsigned(0);
    level = fields.readUnsigned(1);
    name = fields.readText(2);
    fields.readIdSet(3, categoryIds);
    // The fields are already filled when this returns false, so a failed parse leaves the row
    // changed.
    return isValid();
}

bool MessageLevelRow::isValid() const
{
    return itemRuleHolds(categoryIds, name, descriptionId);
}

bool MessageLevelRow::toLine(Lang::String& line) const
{
    return isValid() &&
           LineBuilder().unsignedNumber(ssid).unsignedNumber(level).text(name).idSet(categoryIds).finish(line);
}
