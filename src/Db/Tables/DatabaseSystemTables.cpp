// The database's system tables: making them, setting them up in a new
// file, handing them out and letting them go.

#include "Db/Tables/Database.h"

#include "Db/Storage/DatabaseHeader.h"
#include "Db/Tables/SystemTables.h"
#include "Lang/BufferCast.h"
#include "Lang/Exception.h"
#include "Lang/Throw.h"
#include "Rc/Heap.h"

#include <cassert>
#include <utility>

namespace Db {

namespace {

// The heap object of table class T for database, else the failure text.
template <class T>
void makeTable(Rc::Pointer<T>& member, Database* database, const char* failure)
{
    member = Rc::Heap<T>::create(database);
    if (!member)
        LANG_THROW("Db::Database::createSystemTables", Lang::Exception(failure));
}

// Lets go of a table through a moved-out pointer, so that the member is
// already null while the table's release runs.
template <class T>
void dropTable(Rc::Pointer<T>& member)
{
    Rc::Pointer<T> held = std::move(member);
    held.reset();
}

// Sets up system table T of a new file with its row in tables, committing
// it unless it is tables itself.
template <class T>
bool setUp(T& table, TableTable& tables, std::uint32_t keyOffset = 0)
{
    if (!table.create(T::tableId, T::typeId, T::recordBits, T::firstFieldId, 32, keyOffset))
        return false;
    if (!tables.insertRecord(table.getTableRecord()).second)
        return false;
    if (static_cast<Table*>(&table) != &tables)
        table.commit();
    return true;
}

// The stored row of table id in tables, found through its primary index;
// false when there is none.
bool findTableRow(TableTable& tables, std::int32_t id, TableRecord& row)
{
    TableTable::Iterator found = tables.find(id);
    if (found == tables.end(Table::primaryKey))
        return false;
    // Reading positions the list iterator, so it comes first.
    const unsigned char* bytes = found.getReadOnly();
    row = Lang::buffer_load<TableRecord>(bytes, found.getListIterator().getEntryLength());
    return true;
}

// Opens system table T of an existing file from its row in tables; false
// when the row is missing.
template <class T>
bool openFromRow(T& table, TableTable& tables, Database* database)
{
    TableRecord row;
    if (!findTableRow(tables, T::tableId, row))
        return false;
    table.open(database, &row);
    return true;
}

// As openFromRow, but a table whose row is missing is set up as in a new
// file: files made before the table existed gain it.
template <class T>
bool openOrSetUp(T& table, TableTable& tables, Database* database)
{
    TableRecord row;
    if (!findTableRow(tables, T::tableId, row))
        return setUp(table, tables);
    table.open(database, &row);
    return true;
}

} // namespace

bool Database::openSystemTables(const DatabaseHeader& header)
{
    TableTable& tables = *m_pTableTable;
    tables.load(this, &header.tables, &header.tablesIndex);
    TableRecord row;
    if (!findTableRow(tables, IndexTable::tableId, row))
        return false;
    m_pIndexTable->load(this, &row, &header.indicesIndex);
    const bool opened = openFromRow(*m_pTypeTable, tables, this) && openFromRow(*m_pFieldTable, tables, this) &&
                        openFromRow(*m_pUnitTable, tables, this) && openFromRow(*m_pEnumValueTable, tables, this) &&
                        openFromRow(*m_pDescriptionTable, tables, this) &&
                        openFromRow(*m_pCategoryTable, tables, this) && openFromRow(*m_pFormatTable, tables, this);
    if (!opened)
        return false;
    const bool completed = openOrSetUp(*m_pFieldPrinterTable, tables, this) &&
                           openOrSetUp(*m_pTypePrinterTable, tables, this) &&
                           openOrSetUp(*m_pGlobalTable, tables, this) && openOrSetUp(*m_pFormulaTable, tables, this);
    if (!completed)
        return false;
    tables.updateNextIds();
    return true;
}

bool Database::createSystemTables(const DatabaseHeader* header)
{
    assert(m_pBlockFile && m_pCompanionBlockFile);
    makeTable(m_pTableTable, this, "Failed to create Table Table");
    makeTable(m_pIndexTable, this, "Failed to create Index Table");
    makeTable(m_pTypeTable, this, "Failed to create Type Table");
    makeTable(m_pTypePrinterTable, this, "Failed to create TypePrinters Table");
    makeTable(m_pFieldTable, this, "Failed to create Fields Table");
    makeTable(m_pFieldPrinterTable, this, "Failed to create Field Printers Table");
    makeTable(m_pUnitTable, this, "Failed to create Units Table");
    makeTable(m_pEnumValueTable, this, "Failed to create EnumValues Table");
    makeTable(m_pDescriptionTable, this, "Failed to create Descriptions Table");
    makeTable(m_pCategoryTable, this, "Failed to create Categories Table");
    makeTable(m_pFormatTable, this, "Failed to create Formats Table");
    makeTable(m_pGlobalTable, this, "Failed to create Globals Table");
    makeTable(m_pFormulaTable, this, "Failed to create Formulas Table");

    if (header != nullptr) {
        if (!openSystemTables(*header))
            return false;
        m_pIndexTable->updateNextIds();
        return true;
    }

    TableTable& tables = *m_pTableTable;
    const bool setUpAll = setUp(tables, tables) && setUp(*m_pIndexTable, tables) &&
                          setUp(*m_pTypeTable, tables) && setUp(*m_pFieldTable, tables) &&
                          setUp(*m_pUnitTable, tables) && setUp(*m_pEnumValueTable, tables) &&
                          setUp(*m_pDescriptionTable, tables, 32) && setUp(*m_pCategoryTable, tables) &&
                          setUp(*m_pTypePrinterTable, tables) && setUp(*m_pFieldPrinterTable, tables) &&
                          setUp(*m_pFormatTable, tables) && setUp(*m_pGlobalTable, tables) &&
                          setUp(*m_pFormulaTable, tables);
    if (!setUpAll)
        return false;
    tables.commit();
    m_pIndexTable->updateNextIds();
    return true;
}

void Database::releaseSystemTables()
{
    if (m_pTypeTable)
        m_pTypeTable->clearCache();
    m_bClosing = true;
    try {
        dropTable(m_pGlobalTable);
        dropTable(m_pCategoryTable);
        dropTable(m_pDescriptionTable);
        dropTable(m_pEnumValueTable);
        dropTable(m_pFieldTable);
        dropTable(m_pUnitTable);
        dropTable(m_pTypeTable);
        dropTable(m_pFormatTable);
        dropTable(m_pIndexTable);
        dropTable(m_pTableTable);
        dropTable(m_pTypePrinterTable);
        dropTable(m_pFieldPrinterTable);
        dropTable(m_pFormulaTable);
    } catch (...) {
        m_bClosing = false;
        throw;
    }
    m_bClosing = false;
}

// The getters are null while the closing flag is set.
#define IVDB_SYSTEM_TABLE_GETTER(Class, getter, member)                                                            \
    Rc::Pointer<Class> Database::getter() const                                                                    \
    {                                                                                                              \
        return m_bClosing ? Rc::Pointer<Class>() : member;                                                         \
    }

IVDB_SYSTEM_TABLE_GETTER(TableTable, getTableTable, m_pTableTable)
IVDB_SYSTEM_TABLE_GETTER(IndexTable, getIndexTable, m_pIndexTable)
IVDB_SYSTEM_TABLE_GETTER(TypeTable, getTypeTable, m_pTypeTable)
IVDB_SYSTEM_TABLE_GETTER(FieldTable, getFieldTable, m_pFieldTable)
IVDB_SYSTEM_TABLE_GETTER(FieldPrinterTable, getFieldPrinterTable, m_pFieldPrinterTable)
IVDB_SYSTEM_TABLE_GETTER(UnitTable, getUnitTable, m_pUnitTable)
IVDB_SYSTEM_TABLE_GETTER(EnumValueTable, getEnumValueTable, m_pEnumValueTable)
IVDB_SYSTEM_TABLE_GETTER(DescriptionTable, getDescriptionTable, m_pDescriptionTable)
IVDB_SYSTEM_TABLE_GETTER(CategoryTable, getCategoryTable, m_pCategoryTable)
IVDB_SYSTEM_TABLE_GETTER(FormatTable, getFormatTable, m_pFormatTable)
IVDB_SYSTEM_TABLE_GETTER(GlobalTable, getGlobalTable, m_pGlobalTable)
IVDB_SYSTEM_TABLE_GETTER(FormulaTable, getFormulaTable, m_pFormulaTable)

#undef IVDB_SYSTEM_TABLE_GETTER

} // namespace Db
