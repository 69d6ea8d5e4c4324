/*
 * Compares rows and whole tables for the tests. Each fieldsOf overload ties the fields of one row
 * type into a tuple, sameFields compares two such tuples through sameField, and sameRows walks two
 * tables side by side and does this for each pair of rows. The Texts mode is handed down the whole
 * way but matters only for RowText fields. A field that is missing from its fieldsOf is not
 * compared at all.
 */
#pragma once

// Row for row and field for field comparison of legacy rows and tables.

#include "Legacy/LegacyTables.h"

#include <cstddef>
#include <tuple>
#include <utility>

// The tuple holds references to the row's members, so the row must outlive it.
inline auto fieldsOf(const FieldRow& r)
{
    return std::tie(r.id, r.sizeBits, r.kind, r.type, r.hexDisplay, r.internalFlag, r.descriptionId, r.name);
}
inline auto fieldsOf(const StructRow& r)
{
    return std::tie(r.structId, r.index, r.offsetBits, r.elementKind, r.elementId, r.specifierKind, r.specifierText,
                    r.name);
}
inline auto fieldsOf(const DiagRow& r)
{
    return std::tie(r.type, r.keyIds, r.structId, r.formatSpecifierId, r.internalFlag, r.auxValue, r.auxFlag,
                    r.extFormatSpecifierId, r.name);
}
inline auto fieldsOf(const CategoryRow& r) { return std::tie(r.id, r.parentId, r.name, r.descriptionId); }
inline auto fieldsOf(const EnumRow& r) { return std::tie(r.id, r.internalFlag, r.descriptionId, r.name); }
inline auto fieldsOf(const EnumEntryRow& r)
{
    return std::tie(r.enumId, r.value, r.hexValue, r.name, r.descriptionId);
}
inline auto fieldsOf(const FormatSpecifierRow& r) { return std::tie(r.id, r.printFormat, r.printArgs); }
inline auto fieldsOf(const DescriptionRow& r) { return std::tie(r.id, r.text); }
inline auto fieldsOf(const DiagRequestRow& r) { return std::tie(r.id, r.categoryIds, r.name, r.descriptionId); }
inline auto fieldsOf(const SubsysRequestRow& r)
{
    return std::tie(r.subsystemId, r.commandCode, r.categoryIds, r.name, r.descriptionId);
}
inline auto fieldsOf(const EventIdRow& r) { return std::tie(r.id, r.categoryIds, r.name, r.descriptionId); }
inline auto fieldsOf(const LogItemRow& r)
{
    return std::tie(r.code, r.categoryIds, r.flag, r.name, r.descriptionId);
}
inline auto fieldsOf(const MessageLevelRow& r)
{
    return std::tie(r.ssid, r.level, r.categoryIds, r.name, r.descriptionId);
}
inline auto fieldsOf(const OtaTypeRow& r) { return std::tie(r.code, r.ids, r.categoryIds, r.name, r.descriptionId); }
inline auto fieldsOf(const NvItemRow& r) { return std::tie(r.categoryIds, r.id, r.name, r.descriptionId); }

namespace Testing {

// How two texts compare: exactly, or with an absent text (a column that was
// not quoted) equal to the empty text, which is how the writer saves it.
enum class Texts { exact, absentAsEmpty };

// Takes the fields that are not RowText and ignores the mode. For two RowText values the plain
// function below is chosen, since it is preferred over a template that matches equally well.
template <class Field>
bool sameField(const Field& a, const Field& b, Texts)
{
    return a == b;
}
inline bool sameField(const RowText& a, const RowText& b, Texts texts)
{
    // In this mode an absent text equals "", while in exact mode the two differ.
    if (texts == Texts::absentAsEmpty)
        return a.value_or(Lang::String()) == b.value_or(Lang::String());
    return a == b;
}

// The index sequence must be as long as the tuple, or the fields past its end would go unchecked.
// The fold stops at the first field that differs.
template <class Tuple, std::size_t... I>
bool sameFields(const Tuple& a, const Tuple& b, Texts texts, std::index_sequence<I...>)
{
    return (sameField(std::get<I>(a), std::get<I>(b), texts) && ...);
}

// Whether two tables hold the same keys, in the same order, with rows equal
// in every field.
template <class Table>
bool sameRows(const Table& left, const Table& right, Texts texts = Texts::exact)
{
    // Equal sizes are settled first because the loop below counts on right having a row for each
    // row of left.
    if (left.size() != right.size())
        return false;
    // Rows are paired by position, so in a table that allows equal keys the order among them
    // counts too.
    auto other = right.begin();
    for (const auto& [key, row] : left) {
        const auto a = fieldsOf(row), b = fieldsOf(other->second);
        if (!(key == other->first) ||
            !sameFields(a, b, texts, std::make_index_sequence<std::tuple_size_v<decltype(a)>>()))
            return false;
        ++other;
    }
    return true;
}

} // namespace Testing
