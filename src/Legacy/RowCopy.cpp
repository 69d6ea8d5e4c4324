/*
 * Gives each row kind a named copy function over the copyThroughLine templates; the pair of line
 * functions chosen decides which rule the copy must meet.
 */
#include "Legacy/RowCopy.h"

DescriptionRow cloneDescriptionRow(const DescriptionRow& source)
{
    return copyThroughLine(source);
}

CategoryRow cloneCategoryRow(const CategoryRow& source)
{
    return copyThroughLine(source);
}

FormatSpecifierRow cloneFormatSpecifierRow(const FormatSpecifierRow& source)
{
    return copyThroughLine(source);
}

FormatSpecifierRow cloneFormatSpecifierExRow(const FormatSpecifierRow& source)
{
    // Both extended members go together: pairing one with its plain counterpart would write under
    // one file's rule and read back under the other's.
    return copyThroughLine(source, &FormatSpecifierRow::toLineExtended, &FormatSpecifierRow::parseExtended);
}

EnumRow cloneEnumRow(const EnumRow& source)
{
    return copyThroughLine(source);
}

EnumEntryRow cloneEnumEntryRow(const EnumEntryRow& source)
{
    return copyThroughLine(source);
}

FieldRow cloneFieldRow(const FieldRow& source)
{
    return copyThroughLine(source);
}

DiagRow cloneDiagRow(const DiagRow& source)
{
    return copyThroughLine(source);
}
