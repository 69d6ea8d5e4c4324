#pragma once

// Diagnostic and plain engine database files in a scratch directory, for the
// tests of the diagnostic database: made, opened, inspected and bent through
// the engine, each closed before the next open (share 0 locks the file).

#include "Diag/Db/Catalogue.h"
#include "Diag/Db/CatalogueEnumerations.h"
#include "Diag/Db/Database.h"
#include "Diag/Db/EntityRecord.h"

#include "Db/Tables/Database.h"
#include "Db/Tables/SystemTables.h"
#include "Db/Tables/Table.h"
#include "Rc/Heap.h"
#include "Rc/Pointer.h"
#include "System/Path.h"

#include "Db/Schema/Schema.h"
#include "Support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>

namespace Testing {

// The diagnostic database with its open steps reachable.
class StepDatabase : public Diag::Db::Database {
public:
    using Database::createDiagTables;
    using Database::createStateGlobal;
    using Database::openDiagTables;
};

LANG_TYPE_NAME(StepDatabase, "class Testing::StepDatabase")

// The rows of the tables the diagnostic database writes to.
struct RowCounts {
    std::uint32_t types = 0;       // __tblTypes
    std::uint32_t enumValues = 0;  // __tblEnumValues
    std::uint32_t fields = 0;      // __tblFields
    std::uint32_t categories = 0;  // __tblCategories
    std::uint32_t tables = 0;      // __tblTables
    std::uint32_t globals = 0;     // __tblGlobals

    bool operator==(const RowCounts&) const = default;

    RowCounts operator-(const RowCounts& o) const
    {
        return {types - o.types,           enumValues - o.enumValues, fields - o.fields,
                categories - o.categories, tables - o.tables,         globals - o.globals};
    }

    friend std::ostream& operator<<(std::ostream& out, const RowCounts& c)
    {
        return out << "{types " << c.types << ", enum values " << c.enumValues << ", fields " << c.fields
                   << ", categories " << c.categories << ", tables " << c.tables << ", globals " << c.globals
                   << "}";
    }
};

// What a new diagnostic database adds to the engine's own rows.
inline const RowCounts catalogueRows{8, 33, 12, 12, 12, 1};

inline RowCounts rowCountsOf(Db::Database& database)
{
    return {database.getTypeTable()->getTableRecord().nRecords,
            database.getEnumValueTable()->getTableRecord().nRecords,
            database.getFieldTable()->getTableRecord().nRecords,
            database.getCategoryTable()->getTableRecord().nRecords,
            database.getTableTable()->getTableRecord().nRecords,
            database.getGlobalTable()->getTableRecord().nRecords};
}

// The stored bytes of the row with that primary key; empty when there is none.
inline std::string storedBytes(Db::Table& table, std::int32_t id)
{
    Db::Table::RecordIterator found = table.findRecordByKey(&id, Db::Table::primaryKey);
    if (found == table.indexEnd(Db::Table::primaryKey))
        return std::string();
    const Bit::Buffer bits = (*found)->getBuffer();
    return std::string(reinterpret_cast<const char*>(bits.data()), (bits.length() + 7) / 8);
}

// The bytes of a stored structure.
template <class Record>
std::string bytesOf(const Record& record)
{
    std::string bytes(sizeof record, '\0');
    std::memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

// Erases the row with that primary key.
inline void eraseRow(Db::Table& table, std::int32_t id)
{
    Db::Table::RecordIterator found = table.findRecordByKey(&id, Db::Table::primaryKey);
    ASSERT_FALSE(found == table.indexEnd(Db::Table::primaryKey)) << id;
    const Bit::Buffer record = (*found)->getBuffer();
    ASSERT_TRUE(table.eraseRecord(found.position(), record)) << id;
}

// An entity record with a value of its own in every member.
inline Diag::Db::EntityRecord sampleEntity(std::int32_t id = 0x1C2B)
{
    Diag::Db::EntityRecord record{};
    record.id = id;
    record.name.assign("LOG_SAMPLE_ITEM");
    record.typeId = 2000017;
    record.categoryId = Diag::Db::knownLogItemsCategoryId;
    record.flags = Diag::Db::ENTITY_INTERNAL | Diag::Db::ENTITY_HAS_TIMING;
    record.descId = 2000033;
    return record;
}

class DiagFiles : public ::testing::Test {
protected:
    System::Path path(const std::string& name = "diag.db") const { return System::Path(dir.file(name)); }

    static void open(Db::Database& database, const System::Path& at, std::uint32_t mode)
    {
        std::uint32_t access = 3;
        std::uint32_t share = 0;
        database.open(at, mode, access, share);
    }

    // A diagnostic database, opened with mode.
    Rc::Pointer<StepDatabase> openDiag(std::uint32_t mode, const std::string& name = "diag.db") const
    {
        Rc::Pointer<StepDatabase> database = Rc::Heap<StepDatabase>::create();
        open(*database, path(name), mode);
        return database;
    }

    // A database of the engine alone, opened with mode.
    Rc::Pointer<Db::Database> openEngine(std::uint32_t mode, const std::string& name = "diag.db") const
    {
        Rc::Pointer<Db::Database> database = Rc::Heap<Db::Database>::create(4096u);
        open(*database, path(name), mode);
        return database;
    }

    // A new diagnostic database holding one tblLogs record, closed.
    void makeDiagFile(const std::string& name = "diag.db") const
    {
        const Rc::Pointer<StepDatabase> database = openDiag(2, name);
        const Diag::Db::EntityRecord record = sampleEntity();
        ASSERT_TRUE(database->getLogsTable()->insertRecord(&record, sizeof record * 8).second);
        database->doClose();
    }

    // A new database of the engine alone, closed.
    void makeEngineFile(const std::string& name = "diag.db") const { openEngine(2, name)->doClose(); }

    // The row counts of the file, read through the engine alone.
    RowCounts rowCountsIn(const std::string& name = "diag.db") const
    {
        const Rc::Pointer<Db::Database> database = openEngine(3, name);
        const RowCounts counts = rowCountsOf(*database);
        database->doClose();
        return counts;
    }

    // The row counts of a new database of the engine alone.
    RowCounts engineRows() const
    {
        makeEngineFile("engine-only.db");
        return rowCountsIn("engine-only.db");
    }

    ScratchDirectory dir; // the files of one test
};

} // namespace Testing
