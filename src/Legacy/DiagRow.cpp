/*
 * Converts one diagnostic line to a row and back, folding the type and the id list into one key on
 * reading and separating them again on writing.
 */
#include "Legacy/DiagRow.h"

#include "Legacy/LineBuilder.h"
#include "Legacy/LineFields.h"

bool DiagRow::parse(const Lang::String& line, LineNotes& notes)
{
    LineFields fields(line, columns, notes);
    if (fields.count() < minFields)
        return false;
    type = fields.readSigned(0);
    // The type must go in before the list is appended: type 3 with ids 7,9 gives the key 3, 7, 9.
    keyIds.push_back(static_cast<std::uint32_t>(type)); // -1 becomes 4294967295
    fields.appendIdList(1, keyIds);
    name = fields.readText(2);
    structId = fields.readSigned(3);
    formatSpecifierId = fields.readSigned(4);
    if (fields.count() > 5)
        internalFlag = fields.readFlag(5);
    if (fields.count() > 6)
        extFormatSpecifierId = fields.readSigned(6);
    if (fields.count() > 7)
        auxValue = fields.readSigned(7);
    if (fields.count() > 8)
        auxFlag = fields.readFlag(8);
    return isValid();
}

bool DiagRow::isValid() const
{
    return type >= 0 && type <= 11 && keyIds.size() >= 2 && keyIds.front() == static_cast<std::uint32_t>(type) &&
           structId >= -1 && formatSpecifierId >= -1 && isNonEmpty(name);
}

bool DiagRow::toLine(Lang::String& line) const
{
    if (!isValid())
        return false;
    // isValid has ensured two ids, so skipping the first is in bounds.
    const IdList ids(keyIds.begin() + 1, keyIds.end());
    LineBuilder builder;
    builder.signedNumber(type).idList(ids).text(name).signedNumber(structId).signedNumber(formatSpecifierId).flag(
        internalFlag);
    // Columns are positional, so one non-default value among these three makes all of them go out.
    if (extFormatSpecifierId != -1 || auxValue != 0 || auxFlag)
        builder.signedNumber(extFormatSpecifierId).signedNumber(auxValue).flag(auxFlag);
    return builder.finish(line);
}
