#pragma once

// A database file in the test's own directory, for commits that are read
// back from the file: closed and opened again on the same object, so that
// objects made before the close still point at a live database.

#include "Db/Storage/Ids.h"
#include "Db/Storage/RecordList.h"
#include "Db/Tables/Database.h"
#include "Db/Tables/Table.h"
#include "Lang/BufferCast.h"
#include "Rc/Heap.h"
#include "System/Path.h"

#include "Schema.h"
#include "Support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

namespace Testing {

class CommitFixture : public ::testing::Test {
public:
    CommitFixture() : m_database(Rc::Heap<Db::Database>::create(4096)) { open(2); }

    ~CommitFixture() override
    {
        m_schema.reset();
        m_database->close();
    }

    // Closes the file and opens it again. The types made so far keep their
    // member lists until the fixture goes.
    void reopen()
    {
        m_database->close();
        open(3);
    }

    // The stored row of id in table, read from its record list; none when no
    // row has that id.
    template <class Table>
    static std::optional<typename Table::Record> storedRow(Table& table, std::int32_t id)
    {
        const auto found = table.find(id);
        if (found == table.end(Db::Table::primaryKey))
            return std::nullopt;
        const Db::RecordList::Iterator at = table.makeIterator(found.position());
        const Db::RecordList::const_Iterator& view = at;
        return Lang::buffer_load<typename Table::Record>(view.get(), view.getEntryLength());
    }

    // The row of id equals record, byte for byte.
    template <class Table>
    static ::testing::AssertionResult storedAs(Table& table, const typename Table::Record& record)
    {
        const auto row = storedRow(table, record.id);
        if (!row)
            return ::testing::AssertionFailure() << "no row of id " << record.id;
        if (std::memcmp(&*row, &record, sizeof record) != 0)
            return ::testing::AssertionFailure() << "the row of id " << record.id << " differs";
        return ::testing::AssertionSuccess();
    }

    template <class Table>
    static std::uint32_t rowCount(Table& table)
    {
        return table.getTableRecord().nRecords;
    }

    Schema& schema() { return *m_schema; }

    ScratchDirectory m_scratch;              // the database file
    Rc::Pointer<Db::Database> m_database;    // open on the file

private:
    void open(std::uint32_t disposition)
    {
        std::uint32_t access = 3;
        std::uint32_t share = 0;
        m_database->open(System::Path(m_scratch.file("commits.db")), disposition, access, share);
        if (!m_schema)
            m_schema = std::make_unique<Schema>(m_database.get());
    }

    std::unique_ptr<Schema> m_schema; // the types made in memory
};

} // namespace Testing
