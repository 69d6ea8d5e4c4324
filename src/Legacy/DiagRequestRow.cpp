/*
 * Converts one request or response line to a row and back, sharing the name and category rule of
 * itemRuleHolds.
 */
#include "Legacy/DiagRequestRow.h"

#include "Legacy/ItemRule.h"
#include "Legacy/LineBuilder.h"
#include "Legacy/LineFields.h"

namespace {

constexpr std::uint32_t maxId = 255; // request and response ids are one byte

} // namespace

bool DiagRequestRow::parse(const Lang::String& line, LineNotes& notes)
{
    LineFields fields(line, columns, notes);
    if (fields.count() < minFields)
        return false;
    id = fields.readUnsigned(0);
    // Refused before the later columns are read: id 256 stays in the row, while name and
    // categoryIds keep their defaults.
    if (id > maxId)
        return false;
    name = fields.readText(1);
    fields.readIdSet(2, categoryIds);
    return isValid();
}

bool DiagRequestRow::isValid() const
{
    return itemRuleHolds(categoryIds, name);
}

bool DiagRequestRow::toLine(Lang::String& line) const
{
    return isValid() && LineBuilder().unsignedNumber(id).text(name).idSet(categoryIds).finish(line);
}
