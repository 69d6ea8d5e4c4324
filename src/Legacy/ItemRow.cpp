/*
 * Converts one item line to a row and back; both directions apply the same rule, so a row that
 * parses also passes the check made before writing.
 */
#include "Legacy/ItemRow.h"

#include "Legacy/ItemRule.h"
#include "Legacy/LineBuilder.h"
#include "Legacy/LineFields.h"

bool ItemRow::parse(const Lang::String& line, LineNotes& notes)
{
    LineFields fields(line, columns, notes);
    if (fields.count() < minFields)
        return false;
    id = fields.readUnsigned(0);
    name = fields.readText(1);
    fields.readIdSet(2, categoryIds);
    // The row's current value is handed in as well, which is -1 in a default row.
    descriptionId = fields.readSignedOrQuoted(3, descriptionId);
    // The members are already overwritten here, so a false result leaves the rejected values in
    // the row.
    return isValid();
}

bool ItemRow::isValid() const
{
    return itemRuleHolds(categoryIds, name, descriptionId);
}

bool ItemRow::toLine(Lang::String& line) const
{
    return isValid() &&
           LineBuilder().unsignedNumber(id).text(name).idSet(categoryIds).signedNumber(descriptionId).finish(line);
}
