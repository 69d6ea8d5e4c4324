/*
 * Reads a log item from its four columns and writes them back in the same order; both directions
 * end in or begin with the same rule check.
 */
#include "Legacy/LogItemRow.h"

#include "Legacy/ItemRule.h"
#include "Legacy/LineBuilder.h"
#include "Legacy/LineFields.h"

bool LogItemRow::parse(const Lang::String& line, LineNotes& notes)
{
    LineFields fields(line, columns, notes);
    // The count must be checked before the readers run, since they index columns unchecked.
    if (fields.count() < minFields)
        return false;
    code = fields.readUnsignedAnyBase(0);
    name = fields.readText(1);
    fields.readIdSet(2, categoryIds);
    flag = fields.readFlag(3);
    return isValid();
}

bool LogItemRow::isValid() const
{
    return itemRuleHolds(categoryIds, name, descriptionId);
}

bool LogItemRow::toLine(Lang::String& line) const
{
    return isValid() && LineBuilder().code(code).text(name).idSet(categoryIds).flag(flag).finish(line);
}
