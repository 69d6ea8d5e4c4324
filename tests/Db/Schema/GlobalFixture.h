#pragma once

// A new database with types for globals: structures built in memory and
// cached under an id as a committed type is, so that a global read from its
// row finds its type again.

#include "Db/Schema/Global.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/GlobalRecord.h"
#include "Db/Storage/Ids.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Tables/GlobalTable.h"
#include "Db/Tables/TypeTable.h"
#include "Rc/Heap.h"
#include "System/Io/BlockFile.h"

#include "Db/Tables/DatabaseFixture.h"
#include "Db/View/Frames.h"
#include "Schema.h"
#include "Support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace Testing {

// Built-in types that hold times.
constexpr std::int32_t Time64 = 17;

class GlobalFixture : public ::testing::Test {
protected:
    GlobalFixture()
        : m_database(newDatabase(System::Path(m_scratch.file(fileName)))), m_schema(m_database.get()),
          m_globals(m_database->getGlobalTable())
    {
    }

    // A structure of one member of built-in type memberType at offset 0,
    // cached under id.
    Rc::Pointer<Db::Type> storedStruct(const char* name, std::int32_t id, std::int32_t memberType)
    {
        const Rc::Pointer<Db::Type> type = m_schema.type(Db::TYPE_CLASS_STRUCT, name);
        type->addField(withId(m_schema.field("value", memberType), id + 1));
        type->setId(id);
        m_database->getTypeTable()->cacheType(type);
        return type;
    }

    // A new global of the database named name.
    Rc::Pointer<Db::Global> newGlobal(const char* name, std::int32_t id = Db::noId)
    {
        const Rc::Pointer<Db::Global> global = Rc::Heap<Db::Global>::create(m_database);
        global->editRow().id = id;
        global->editRow().name = nameOf(name);
        return global;
    }

    // A global of the stored row of id, made apart from the table's cache.
    Rc::Pointer<Db::Global> reread(std::int32_t id)
    {
        return Rc::Heap<Db::Global>::create(storedRow(id), m_database);
    }

    // The stored row of id; a row of id 0 when there is none.
    Db::GlobalRecord storedRow(std::int32_t id)
    {
        Db::GlobalTable::Iterator found = m_globals->find(id);
        if (found == m_globals->end(Db::Table::primaryKey))
            return Db::GlobalRecord{};
        return found->getRow();
    }

    std::uint32_t storedRows() { return m_globals->getTableRecord().nRecords; }
    std::uint32_t nextBlock() { return m_database->getBlockFile()->getNextBlockId(); }

    // count bytes of the file from block block on, flushed first.
    std::string fileBytes(std::uint32_t block, std::size_t count)
    {
        m_database->getBlockFile()->flush();
        const std::string file = m_scratch.read(fileName);
        const std::size_t at = std::size_t{block} * 512;
        return at < file.size() ? file.substr(at, count) : std::string();
    }

    static constexpr const char* fileName = "globals.db";

    ScratchDirectory m_scratch;                  // the database file
    Rc::Pointer<OpenableDatabase> m_database;    // a new database
    Schema m_schema;                             // the types made for the test
    Rc::Pointer<Db::GlobalTable> m_globals;      // its __tblGlobals
};

} // namespace Testing
