#pragma once

// The storage part of a database over a temporary file, without the
// system tables: it keeps the rows its indexes store in memory, and the
// tables' rows in the table a test gives it.

#include "Db/Storage/DatabaseStorage.h"
#include "Db/Storage/Ids.h"
#include "Db/Storage/Index.h"
#include "Db/Storage/IndexRecord.h"
#include "Db/Storage/StoredTable.h"
#include "Db/Storage/TableRecord.h"
#include "Rc/Heap.h"
#include "System/Io/BlockFile.h"
#include "System/Path.h"

#include <cstdint>
#include <map>

namespace Testing {

class TemporaryStorage : public Db::DatabaseStorage {
public:
    // With open, a temporary main file that is its own companion, its
    // first two blocks taken as the header page takes them; else no files.
    explicit TemporaryStorage(std::uint32_t pageSize = 4096, bool open = true) : DatabaseStorage(pageSize)
    {
        if (!open)
            return;
        m_pBlockFile = Rc::Heap<System::Io::BlockFile>::create(System::Path(), 2, 3, 0);
        m_pCompanionBlockFile = m_pBlockFile;
        m_pBlockFile->allocate(2);
    }

    void onCreate() override {}
    void onFinalRelease() override {}

    // The tests build their rows in memory, not as a file holds them; the
    // checks of stored rows are tested over files of their own.
    void checkStoredRow(const Db::TableRecord&) const override {}
    void checkStoredRow(const Db::IndexRecord&) const override {}
    void checkIndexOfTable(const Db::TableRecord&, std::uint32_t, std::uint32_t, std::uint32_t) const override {}


    bool storeIndexRow(Db::IndexRecord& row) override
    {
        if (row.id == Db::noId)
            row.id = m_nextIndexId++;
        m_indexRows[row.id] = row;
        return true;
    }

    Rc::Pointer<Db::StoredTable> getTableRows() const override { return m_pTableRows; }
    Rc::Pointer<Db::StoredTable> getIndexRows() const override { return nullptr; }
    void setTableRows(const Rc::Pointer<Db::StoredTable>& tables) { m_pTableRows = tables; }

    // The rows stored so far, by id.
    const std::map<std::int32_t, Db::IndexRecord>& indexRows() const noexcept { return m_indexRows; }

protected:
    ~TemporaryStorage() = default;

    // No system tables: a new file's header keeps empty rows of them.
    bool createSystemTables(const Db::DatabaseHeader*) override { return true; }
    void releaseSystemTables() override {}

private:
    std::map<std::int32_t, Db::IndexRecord> m_indexRows;
    std::int32_t m_nextIndexId = 1;
    Rc::Pointer<Db::StoredTable> m_pTableRows;
};

LANG_TYPE_NAME(TemporaryStorage, "class Testing::TemporaryStorage")

// A table whose indexes a test attaches itself, the first as the primary.
class RawTable : public Db::StoredTable {
public:
    using StoredTable::StoredTable;
    void attach(const Rc::Pointer<Db::Index>& index)
    {
        attachIndex(index);
        if (!m_pPrimaryIndex)
            m_pPrimaryIndex = index;
    }
};

LANG_TYPE_NAME(RawTable, "class Testing::RawTable")

// Records of 8 bytes: a primary key, then a unique secondary key.
struct Pair {
    std::int32_t key;
    std::int32_t other;
};

inline Db::TableRecord tableRow(std::int32_t id, std::uint32_t recordBits)
{
    Db::TableRecord row{};
    row.id = id;
    row.typeId = Db::noId;
    row.blockSize = 4096;
    row.recordSize = recordBits;
    row.headId = row.tailId = Db::noUnsignedId;
    row.primaryIndex = Db::noId;
    row.descId = Db::noId;
    return row;
}

// A unique signed 32-bit key of field fieldId at bit offset of records of
// recordBits bits.
inline Db::IndexRecord keyRow(std::int32_t tableId, std::int32_t fieldId, std::uint32_t offset, std::uint32_t recordBits)
{
    Db::IndexRecord row{};
    row.id = Db::noId;
    row.keyFieldId = fieldId;
    row.keyTypeId = 9; // Int32
    row.tableId = tableId;
    row.blockSize = 4096;
    row.recordSize = recordBits;
    row.keySize = 32;
    row.keyOffset = offset;
    row.rootId = row.leftId = row.rightId = Db::noUnsignedId;
    row.comparison = 9; // INT32_COMPARE
    return row;
}

} // namespace Testing
