/*
 * Converts one print format line to a row and back under either of two rules. The private read and
 * write do the column work without judging the texts, and each public pair adds its own validity
 * test around them.
 */
#include "Legacy/FormatSpecifierRow.h"

#include "Legacy/LineBuilder.h"
#include "Legacy/LineFields.h"

bool FormatSpecifierRow::read(const Lang::String& line, LineNotes& notes)
{
    LineFields fields(line, columns, notes);
    if (fields.count() < minFields)
        return false;
    id = fields.readUnsigned(0);
    printFormat = fields.readText(1);
    printArgs = fields.readText(2);
    return true;
}

bool FormatSpecifierRow::write(Lang::String& line) const
{
    return LineBuilder().unsignedNumber(id).text(printFormat).text(printArgs).finish(line);
}

bool FormatSpecifierRow::parse(const Lang::String& line, LineNotes& notes)
{
    return read(line, notes) && isValid();
}

bool FormatSpecifierRow::parseExtended(const Lang::String& line, LineNotes& notes)
{
    return read(line, notes) && isValidExtended();
}

bool FormatSpecifierRow::isValid() const
{
    // An empty printArgs passes here as long as it is present; an empty printFormat does not.
    return isNonEmpty(printFormat) && printArgs.has_value();
}

bool FormatSpecifierRow::isValidExtended() const
{
    // A row with only printArgs filled passes here but fails isValid.
    return isNonEmpty(printFormat) || isNonEmpty(printArgs);
}

bool FormatSpecifierRow::toLine(Lang::String& line) const
{
    return isValid() && write(line);
}

bool FormatSpecifierRow::toLineExtended(Lang::String& line) const
{
    return isValidExtended() && write(line);
}
