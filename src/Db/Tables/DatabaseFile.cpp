// The database file: opening or creating it with its header page, flushing
// and closing it, and making application tables in it.

#include "Db/Tables/Database.h"

#include "Db/Schema/Description.h"
#include "Db/Storage/DatabaseHeader.h"
#include "Db/Storage/DatabaseName.h"
#include "Db/Storage/HeaderPage.h"
#include "Db/Storage/OpenRules.h"
#include "Db/Storage/StoredRowCheck.h"
#include "Db/Tables/DescriptionTable.h"
#include "Db/Tables/SystemTables.h"
#include "Db/Tables/Table.h"
#include "Lang/Exception.h"
#include "Lang/Throw.h"
#include "Rc/Heap.h"
#include "System/Guid.h"
#include "Text/StringBuilder.h"

#include <exception>
#include <utility>
#include <vector>

namespace Db {

namespace {

constexpr const char* openFunction = "Db::Database::open";

// Runs step, keeping its first failure: a false result clears ok, an
// exception is kept in first (when none is kept yet) and clears ok.
template <class Step>
void runStep(bool& ok, std::exception_ptr& first, Step step)
{
    try {
        if (!step())
            ok = false;
    } catch (...) {
        ok = false;
        if (!first)
            first = std::current_exception();
    }
}

} // namespace

void Database::open(const System::Path& path, std::uint32_t& disposition, std::uint32_t& access,
                    std::uint32_t& share)
{
    // A second pair of block files over the open file would lose writes, so
    // the same path is refused too.
    if (isOpen())
        LANG_THROW(openFunction, Lang::Exception("Database is already open, close before opening a new file"));

    // Held here until the database takes them, so that an early failure
    // leaves it closed.
    openBlockFiles(path, disposition, access, share);
    Rc::Pointer<System::Io::BlockFile> main = std::move(m_pBlockFile);
    Rc::Pointer<System::Io::BlockFile> companion = std::move(m_pCompanionBlockFile);
    HeaderPage header(main);

    // Only an empty file is new: a header written over a short file would
    // destroy whatever it is.
    const std::uint64_t bytes = path.str().empty() ? 0 : main->getFileSize();
    m_openedEmpty = false;
    switch (classifyFileLength(bytes, header.size())) {
    case FileLength::empty:
        m_openedEmpty = true;
        createFile(path, main, companion, header);
        break;
    case FileLength::tooShort:
        LANG_THROW(openFunction,
                   Lang::Exception(openFailure(main->getShownName(), " is too short for a database")));
    case FileLength::enough:
        openFile(main, companion, header);
        break;
    }
}

void Database::createFile(const System::Path& path, const Rc::Pointer<System::Io::BlockFile>& main,
                          const Rc::Pointer<System::Io::BlockFile>& companion, HeaderPage& header)
{
    const std::uint32_t id = header.allocate();
    if (id != 0)
        LANG_THROW(openFunction, Lang::Exception(Text::StringBuilder("Failed to Open File")('"')(
                                     main->getShownName())('"')(" unexpected header block id ")(id)));
    const NameText name = databaseName(path);
    const System::Guid guid;

    // The header page is read and written whole, never through a cache.
    main->reserveLeadingBlocks(HeaderPage::blocksFor(main->getBlockSize()));
    m_pBlockFile = main;
    m_pCompanionBlockFile = companion;
    m_name = name;
    DatabaseHeader fields{};
    fields.magic = DatabaseHeader::magicValue;
    fields.version = DatabaseHeader::currentVersion;
    fields.name = m_name;
    fields.pageSize = m_pageSize & DatabaseHeader::pageSizeMask;
    fields.word692 = DatabaseHeader::word692Value;
    fields.word696 = DatabaseHeader::word696Value;
    fields.guid = guid.bytes();
    m_guidText = guid.toString();
    m_pointerWidth = (fields.flags & DatabaseHeader::pointer64Flag) != 0 ? 64 : 32;

    setUpSystemTables(nullptr);

    fields.tables = m_pTableTable->getTableRecord();
    fields.tablesIndex = m_pTableTable->getPrimaryIndexRecord();
    fields.indicesIndex = m_pIndexTable->getPrimaryIndexRecord();
    header.store(fields);
    header.write();
}

void Database::openFile(const Rc::Pointer<System::Io::BlockFile>& main,
                        const Rc::Pointer<System::Io::BlockFile>& companion, HeaderPage& header)
{
    header.read();
    DatabaseHeader fields = header.load();
    const auto refuse = [&](const char* ending) {
        LANG_THROW(openFunction, Lang::Exception(openFailure(main->getShownName(), ending)));
    };
    if (fields.magic != DatabaseHeader::magicValue)
        refuse(" was not created by this application");
    if (fields.version != DatabaseHeader::currentVersion)
        refuse(" was created by a different application version");
    if (fields.characterSet != 0)
        refuse(" uses an incompatible character set");
    if (fields.tables.id != 1)
        refuse(" unexpected __tblTable ID");
    if (fields.tables.nRecords == 0)
        refuse(" empty __tblTable");
    const std::uint32_t pageSize = fields.pageSize & DatabaseHeader::pageSizeMask;
    main->reserveLeadingBlocks(HeaderPage::blocksFor(main->getBlockSize()));
    const StoredRowCheck check(pageSize, main, companion);
    check.checkPageSize();
    check.checkTableRow(fields.tables);
    check.checkIndexRow(fields.tablesIndex);
    check.checkIndexRow(fields.indicesIndex);

    m_pBlockFile = main;
    m_pCompanionBlockFile = companion;
    m_name = fields.name;
    m_pageSize = pageSize;
    m_headerWord716 = fields.word716;
    m_pointerWidth = (fields.flags & DatabaseHeader::pointer64Flag) != 0 ? 64 : 32;

    const System::Guid stored(fields.guid);
    if (isWeakGuid(stored)) {
        const System::Guid guid;
        fields.guid = guid.bytes();
        header.store(fields);
        header.write();
        m_guidText = guid.toString();
    } else {
        m_guidText = stored.toString();
    }

    setUpSystemTables(&fields);

    if (fields.descriptionId != DatabaseHeader::noDescription && fields.descriptionId != 0)
        m_pDescription = m_pDescriptionTable->getDescription(fields.descriptionId);
}

void Database::setUpSystemTables(const DatabaseHeader* header)
{
    bool made = false;
    try {
        made = createSystemTables(header);
    } catch (...) {
        dropFiles();
        throw;
    }
    if (!made) {
        dropFiles();
        LANG_THROW(openFunction, Lang::Exception("Failed to create/initialize tables"));
    }
}

void Database::dropFiles()
{
    // The tables made so far stay held, but no longer reach this database.
    detachOpenTables();
    closeBlockFiles();
}

bool Database::flush()
{
    if (!m_pBlockFile)
        return false;
    HeaderPage header(m_pBlockFile);
    DatabaseHeader fields;
    try {
        header.read();
        fields = header.load();
    } catch (...) {
        return false;
    }

    bool ok = true;
    std::exception_ptr first;
    if (m_pDescription)
        runStep(ok, first, [&] { return m_pDescription->commit(); });
    fields.name = m_name;
    fields.flags = (fields.flags & ~DatabaseHeader::pointer64Flag) |
                   (m_pointerWidth == 64 ? DatabaseHeader::pointer64Flag : 0u);

    // Counted while they are committed; every one is held elsewhere.
    std::vector<Rc::Pointer<StoredTable>> open;
    for (const auto& entry : m_openTables)
        open.emplace_back(entry.second);
    for (const Rc::Pointer<StoredTable>& table : open)
        runStep(ok, first, [&] { return table->commit(); });
    open.clear();
    if (m_pIndexTable && m_pTableTable) {
        runStep(ok, first, [&] { return m_pIndexTable->commit(); });
        runStep(ok, first, [&] { return m_pTableTable->commit(); });
        runStep(ok, first, [&] { return m_pIndexTable->commit(); });
        // Each commit of the two dirties the other: their last pages are
        // written without another commit.
        runStep(ok, first, [&] { return m_pTableTable->flushPages(); });
        runStep(ok, first, [&] { return m_pIndexTable->flushPages(); });
        runStep(ok, first, [&] {
            fields.tables = m_pTableTable->getTableRecord();
            fields.tablesIndex = m_pTableTable->getPrimaryIndexRecord();
            fields.indicesIndex = m_pIndexTable->getPrimaryIndexRecord();
            return true;
        });
    }
    fields.word692 = DatabaseHeader::word692Value;
    fields.word696 = DatabaseHeader::word696Value;
    fields.word716 = m_headerWord716;
    fields.descriptionId = m_pDescription ? m_pDescription->getId() : DatabaseHeader::noDescription;
    runStep(ok, first, [&] {
        header.store(fields);
        return header.write();
    });
    // A write the host refuses only at the sync (a full disk) fails here.
    runStep(ok, first, [&] {
        m_pBlockFile->sync();
        return true;
    });
    if (m_pCompanionBlockFile && m_pCompanionBlockFile.get() != m_pBlockFile.get())
        runStep(ok, first, [&] {
            m_pCompanionBlockFile->sync();
            return true;
        });
    if (first)
        std::rethrow_exception(first);
    return ok;
}

void Database::doClose()
{
    if (!m_pBlockFile)
        return;
    bool flushed = true;
    std::exception_ptr first;
    if (!m_pBlockFile->isReadOnly() && !(m_pCompanionBlockFile && m_pCompanionBlockFile->isReadOnly()))
        runStep(flushed, first, [&] { return flush(); });
    detachOpenTables();
    try {
        releaseSystemTables();
    } catch (...) {
        if (!first)
            first = std::current_exception();
    }
    closeBlockFiles();
    m_name.clear();
    m_bClosing = false;
    if (first)
        std::rethrow_exception(first);
    if (!flushed)
        LANG_THROW("Db::Database::doClose", Lang::Exception("Failed to flush database"));
}

void Database::close()
{
    try {
        doClose();
    } catch (...) {
    }
}

Rc::Pointer<Table> Database::createTable(const NameText& name, const Rc::Pointer<Type>& type, std::int32_t tableId)
{
    if (name.length() == 0 || !type || !m_pTableTable)
        return nullptr;
    const Rc::Pointer<Table> table = Rc::Heap<Table>::create(this, tableId, name);
    table->setType(type);
    if (!m_pTableTable->insertRecord(table->getTableRecord()).second)
        return nullptr;
    registerOpenTable(table.get());
    return table;
}

void Database::checkStoredRow(const TableRecord& row) const
{
    if (m_pBlockFile && m_pCompanionBlockFile)
        StoredRowCheck(m_pageSize, m_pBlockFile, m_pCompanionBlockFile).checkTableRow(row);
}

void Database::checkStoredRow(const IndexRecord& row) const
{
    if (m_pBlockFile && m_pCompanionBlockFile)
        StoredRowCheck(m_pageSize, m_pBlockFile, m_pCompanionBlockFile).checkIndexRow(row);
}

void Database::checkIndexOfTable(const TableRecord& table, std::uint32_t recordBits, std::uint32_t keyBitOffset,
                                 std::uint32_t keyBits) const
{
    if (m_pBlockFile && m_pCompanionBlockFile)
        StoredRowCheck(m_pageSize, m_pBlockFile, m_pCompanionBlockFile)
            .checkIndexOfTable(recordBits, keyBitOffset, keyBits, table);
}

} // namespace Db
