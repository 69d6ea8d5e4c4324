#pragma once

// The stored records of a diagnostic table, read in storage order (the
// table's direct walk, not key order).

#include "Db/Tables/Table.h"
#include "Diag/Db/EntityRecord.h"
#include "Lang/BufferCast.h"
#include "Rc/Pointer.h"

#include <optional>
#include <vector>

namespace ImportVelkDb {

// The first record of table in storage order that match accepts; nothing for
// a null table or no match. A stored record shorter than the layout throws
// Lang::Exception.
template <class Match>
std::optional<Diag::Db::EntityRecord> findStoredRow(const Rc::Pointer<::Db::Table>& table, Match match)
{
    if (!table)
        return std::nullopt;
    const ::Db::Table::RecordWalk last = table->end();
    for (::Db::Table::RecordWalk at = table->begin(); !(at == last); ++at) {
        // Reading positions the list iterator, so it comes first.
        const unsigned char* bytes = at.getReadOnly();
        const auto row = Lang::buffer_load<Diag::Db::EntityRecord>(bytes, at.getListIterator().getEntryLength());
        if (match(row))
            return row;
    }
    return std::nullopt;
}

// Every record of table in storage order; none for a null table.
inline std::vector<Diag::Db::EntityRecord> storedRows(const Rc::Pointer<::Db::Table>& table)
{
    std::vector<Diag::Db::EntityRecord> rows;
    findStoredRow(table, [&rows](const Diag::Db::EntityRecord& row) {
        rows.push_back(row);
        return false;
    });
    return rows;
}

} // namespace ImportVelkDb
