/*
 * Converts an over-the-air type row from its line and back. Both directions go through isValid,
 * which applies the shared item rule, so a row that breaks it is neither accepted nor written.
 */
#include "Legacy/OtaTypeRow.h"

#include "Legacy/ItemRule.h"
#include "Legacy/LineBuilder.h"
#include "Legacy/LineFields.h"

IdList OtaTypeRow::key() const
{
    // Code 5 with ids 1 and 2 gives {5, 1, 2}.
    IdList key{code};
    key.insert(key.end(), ids.begin(), ids.end());
    return key;
}

bool OtaTypeRow::parse(const Lang::String& line, LineNotes& notes)
{
    LineFields fields(line, columns, notes);
    if (fields.count() < minFields)
        return false;
    code = fields.readUnsignedAnyBase(0);
    // The opening quote alone selects the list form; an unquoted 7 becomes the one-element list
    // {7}.
    if (fields.field(1)[0] == '"') {
        fields.readIdList(1, ids);
    } else {
        ids.clear();
        ids.push_back(fields.readUnsigned(1));
    }
    name = fields.readText(2);
    fields.readIdSet(3, categoryIds);
    return isValid();
}

bool OtaTypeRow::isValid() const
{
    return itemRuleHolds(categoryIds, name, descriptionId);
}

bool OtaTypeRow::toLine(Lang::String& line) const
{
    return isValid() && LineBuilder().code(code).idList(ids).text(name).idSet(categoryIds).finish(line);
}
