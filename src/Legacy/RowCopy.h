#pragma once

// Copies of legacy rows. A row is copied through its line: it is formatted
// and a fresh row is parsed from the line, so only what the line carries
// survives, texts are duplicated, and a source that breaks its rule (or a
// line that does not read back) gives a row with its default values, which
// the caller then rejects.

#include "Legacy/CategoryRow.h"
#include "Legacy/DescriptionRow.h"
#include "Legacy/DiagRow.h"
#include "Legacy/EnumEntryRow.h"
#include "Legacy/EnumRow.h"
#include "Legacy/FieldRow.h"
#include "Legacy/FormatSpecifierRow.h"
#include "Legacy/LineNotes.h"

#include <functional>

// The copy of source made with format(row, line) and parse(row, line, notes);
// a default row when either fails.
template <class Row, class Format, class Parse>
Row copyThroughLine(const Row& source, Format format, Parse parse)
{
    Lang::String line;
    if (!std::invoke(format, source, line))
        return Row();
    Row copy;
    LineNotes notes;
    if (!std::invoke(parse, copy, line, notes))
        return Row();
    return copy;
}

// The copy of a row of a kind with its own toLine and parse.
template <class Row>
Row copyThroughLine(const Row& source)
{
    return copyThroughLine(source, &Row::toLine, &Row::parse);
}

// A description through its line: the id, "^" and the text in double quotes.
DescriptionRow cloneDescriptionRow(const DescriptionRow& source);

// A category of any category file through its line.
CategoryRow cloneCategoryRow(const CategoryRow& source);

// A format specifier under the rule of FormatSpecifier.txt, and under that
// of FormatSpecifierEx.txt.
FormatSpecifierRow cloneFormatSpecifierRow(const FormatSpecifierRow& source);
FormatSpecifierRow cloneFormatSpecifierExRow(const FormatSpecifierRow& source);

EnumRow cloneEnumRow(const EnumRow& source);
EnumEntryRow cloneEnumEntryRow(const EnumEntryRow& source);
FieldRow cloneFieldRow(const FieldRow& source);

// An entity through its line: one written in six columns comes out with
// the defaults of the last three fields.
DiagRow cloneDiagRow(const DiagRow& source);

// An item row of any item kind through its line; a kind whose line has no
// description id comes out with -1.
template <class Item>
Item cloneItemRow(const Item& source)
{
    return copyThroughLine(source, &Item::toLine, &Item::parse);
}
