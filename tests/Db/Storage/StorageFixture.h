#pragma once

// The storage part of a database over a temporary file, without the
// system tables: it keeps the rows its indexes store in memory, and the
// tables' rows in the table a test gives it.

#include "Db/Storage/DatabaseStorage.h"
#include "Db/Storage/Ids.h"
#include "Db/Storage/IndexRecord.h"
#include "Db/Storage/StoredTable.h"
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

    bool storeIndexRow(Db::IndexRecord& row) override
    {
        if (row.id == Db::noId)
            row.id = m_nextIndexId++;
        m_indexRows[row.id] = row;
        return true;
    }

    Rc::Pointer<Db::StoredTable> getTableRows() const override { return m_pTableRows; }
    void setTableRows(const Rc::Pointer<Db::StoredTable>& tables) { m_pTableRows = tables; }

    // The rows stored so far, by id.
    const std::map<std::int32_t, Db::IndexRecord>& indexRows() const noexcept { return m_indexRows; }

protected:
    ~TemporaryStorage() = default;

private:
    std::map<std::int32_t, Db::IndexRecord> m_indexRows;
    std::int32_t m_nextIndexId = 1;
    Rc::Pointer<Db::StoredTable> m_pTableRows;
};

LANG_TYPE_NAME(TemporaryStorage, "class Testing::TemporaryStorage")

} // namespace Testing
