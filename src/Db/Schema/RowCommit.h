#pragma once

// The last step of a schema object's commit: its row goes to its system
// table, as a new row the first time and over the stored one after that.

namespace Db {

// Writes row to table: a new row (isNew) is inserted, any other is
// rewritten in place of the stored row of its id (inserted when none is
// stored). True when the table took the row. A new row has its id by now.
template <class Table, class Row>
bool writeRow(Table& table, const Row& row, bool isNew)
{
    return isNew ? table.insertRow(row) : table.storeRow(row);
}

// writeRow after giving a new row its id: assignId() returns false when it
// cannot, and then nothing is written and the result is false.
template <class Table, class Row, class AssignId>
bool commitRow(Table& table, const Row& row, bool isNew, AssignId&& assignId)
{
    if (isNew && !assignId())
        return false;
    return writeRow(table, row, isNew);
}

} // namespace Db
