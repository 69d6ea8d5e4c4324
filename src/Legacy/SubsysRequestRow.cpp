/*
 * Converts a row from and to its line, with isValid deciding both results. parse and toLine use
 * the same column order and must change together.
 */
#include "Legacy/SubsysRequestRow.h"

#include "Legacy/ItemRule.h"
#include "Legacy/LineBuilder.h"
#include "Legacy/LineFields.h"

bool SubsysRequestRow::parse(const Lang::String& line, LineNotes& notes)
{
    LineFields fields(line, columns, notes);
    if (fields.count() < minFields)
        return false;
    subsystemId = fields.readUnsigned(0);
    commandCode = fields.readUnsigned(1);
    name = fields.readText(2);
    fields.readIdSet(3, categoryIds);
    // Fields are already filled when this gives false, so a refused row is not left at its
    // defaults.
    return isValid();
}

bool SubsysRequestRow::isValid() const
{
    return itemRuleHolds(categoryIds, name, descriptionId);
}

bool SubsysRequestRow::toLine(Lang::String& line) const
{
    return isValid() &&
           LineBuilder().unsignedNumber(subsystemId).unsignedNumber(commandCode).text(name).idSet(categoryIds).finish(
               line);
}
