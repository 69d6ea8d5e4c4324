#pragma once

// A database file in a test's own directory that a test closes and opens
// again, with raw rows written through the typed writes of the system tables.
// Closed databases stay alive until the fixture goes, so that objects the
// test still holds never reach a destroyed database.

#include "Db/Schema/EnumValue.h"
#include "Db/Schema/Field.h"
#include "Db/Schema/Formula.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/RecordText.h"
#include "Db/Tables/Database.h"
#include "Db/Tables/SystemTables.h"
#include "Rc/Heap.h"
#include "Rc/Pointer.h"

#include "Support/ScratchDirectory.h"

#include <cstdint>
#include <vector>

namespace Testing {

class StoredDatabase {
public:
    StoredDatabase() { open(2); }
    StoredDatabase(const StoredDatabase&) = delete;
    StoredDatabase& operator=(const StoredDatabase&) = delete;
    ~StoredDatabase() { close(); }

    const Rc::Pointer<Db::Database>& get() const { return m_database; }
    Db::Database* operator->() const { return m_database.get(); }

    // Closes the file, flushing it, and opens it again in a new object.
    void reopen()
    {
        close();
        open(3);
    }

    // A new type row of class kind, defaults otherwise.
    static Db::TypeRecord typeRow(std::int32_t id, std::int32_t kind, const char* name)
    {
        Db::TypeRecord record = Rc::Heap<Db::Type>::create(nullptr)->getRecord();
        record.id = id;
        record.typeClass = kind;
        record.name.assign(name);
        return record;
    }

    // A new field row of owner parentId, defaults otherwise.
    static Db::FieldRecord fieldRow(std::int32_t id, std::int32_t parentId, const char* name, std::int32_t typeId,
                                    std::uint32_t position)
    {
        Db::FieldRecord record = Rc::Heap<Db::Field>::create(nullptr)->getRecord();
        record.id = id;
        record.parentId = parentId;
        record.name.assign(name);
        record.typeId = typeId;
        record.position = position;
        return record;
    }

    bool store(const Db::TypeRecord& record) { return m_database->getTypeTable()->storeRecord(record).second; }
    bool store(const Db::FieldRecord& record) { return m_database->getFieldTable()->insertRecord(record).second; }
    bool store(const Db::EnumValueRecord& record)
    {
        return m_database->getEnumValueTable()->insertRecord(record).second;
    }

    // The id of a new committed formula of those words; no id when the
    // commit fails.
    std::int32_t storeFormula(const Db::Formula::Instructions& words)
    {
        const Rc::Pointer<Db::Formula> formula = Rc::Heap<Db::Formula>::create(m_database);
        formula->setInstructions(words);
        return formula->commit() ? formula->getId() : static_cast<std::int32_t>(0x80000000u);
    }

private:
    void open(std::uint32_t disposition)
    {
        m_database = Rc::Heap<Db::Database>::create(4096u);
        std::uint32_t access = 3;
        std::uint32_t share = 0;
        m_database->open(System::Path(m_scratch.file("stored.db")), disposition, access, share);
    }

    void close()
    {
        if (!m_database)
            return;
        m_database->doClose();
        m_closed.push_back(m_database);
        m_database.reset();
    }

    ScratchDirectory m_scratch;                       // holds the file
    std::vector<Rc::Pointer<Db::Database>> m_closed;  // databases closed so far
    Rc::Pointer<Db::Database> m_database;             // the open one
};

} // namespace Testing
