// The database file: opening or creating it with its header page, flushing
// and closing it, and the checks of stored rows against its block files.

#include "Db/Storage/Catalogue.h"
#include "Db/Storage/DatabaseHeader.h"
#include "Db/Storage/DatabaseName.h"
#include "Db/Storage/DatabaseStorage.h"
#include "Db/Storage/HeaderPage.h"
#include "Db/Storage/OpenRules.h"
#include "Db/Storage/StoredRowCheck.h"
#include "Db/Storage/StoredTable.h"
#include "Lang/Exception.h"
#include "Lang/Throw.h"
#include "Rc/Heap.h"
#include "System/Guid.h"
#include "Text/StringBuilder.h"

#include <cassert>
#include <exception>
#include <utility>
#include <vector>

namespace Db {

namespace {

// The messages name the function as the database's callers know it.
constexpr const char* openFunction = "Db::Database::open";

// Runs step, keeping its first failure: a false result clears ok, an
// exception is kept in first (when none is kept yet) and clears ok.
template <class Step>
void runStep(bool& ok, std::exception_ptr& first, Step step)
{
    try {
        // A false result leaves first alone, so a caller can tell a step that merely reported
        // failure from one that threw.
        if (!step())
            ok = false;
    } catch (...) {
        ok = false;
        // Later exceptions are dropped, because the earliest one is usually the cause of those
        // that follow.
        if (!first)
            first = std::current_exception();
    }
}

} // namespace

// The block files are made first, then the length of the main file picks the route: createFile
// lays down a new header page, openFile reads and checks the stored one. Either route hands the
// files back to the members only once it is ready to build the system tables.
void DatabaseStorage::open(const System::Path& path, std::uint32_t& disposition, std::uint32_t& access,
                           std::uint32_t& share)
{
    // A second pair of block files over the open file would lose writes, so
    // the same path is refused too.
    if (isOpen())
        LANG_THROW(openFunction, Lang::Exception("Database is already open, close before opening a new file"));

    // Held here until the database takes them, so that an early failure
    // leaves it closed.
    openBlockFiles(path, disposition, access, share);
    // Moving leaves both members null, the state that flush and doClose take as closed. An
    // exception before the files are handed back therefore releases these local pointers and
    // nothing else.
    Rc::Pointer<System::Io::BlockFile> main = std::move(m_pBlockFile);
    Rc::Pointer<System::Io::BlockFile> companion = std::move(m_pCompanionBlockFile);
    HeaderPage header(main);

    // Only an empty file is new: a header written over a short file would
    // destroy whatever it is.
    const std::uint64_t bytes = path.str().empty() ? 0 : main->getFileSize();
    // Cleared before the switch, so that a refused or existing file never keeps the true of an
    // earlier open.
    m_openedEmpty = false;
    // An empty path is counted as 0 bytes without asking the file for its size.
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

// The order matters: the header page is allocated, the files are taken, the system tables are
// built, and only then is the header filled with their records and written.
void DatabaseStorage::createFile(const System::Path& path, const Rc::Pointer<System::Io::BlockFile>& main,
                                 const Rc::Pointer<System::Io::BlockFile>& companion, HeaderPage& header)
{
    // Allocated ahead of any table, since openFile expects the header at the very start of the
    // file. Any id but 0 means that the start is already taken.
    const std::uint32_t id = header.allocate();
    if (id != 0)
        LANG_THROW(openFunction, Lang::Exception(Text::StringBuilder("Failed to Open File")('"')(
                                     main->getShownName())('"')(" unexpected header block id ")(id)));
    // The name and the GUID are made while the members are still null, so a failure here leaves
    // the database closed.
    const NameText name = databaseName(path);
    const System::Guid guid;

    // The header page is read and written whole, never through a cache.
    main->reserveLeadingBlocks(HeaderPage::blocksFor(main->getBlockSize()));
    m_pBlockFile = main;
    m_pCompanionBlockFile = companion;
    m_name = name;
    m_descriptionId = DatabaseHeader::noDescription;
    DatabaseHeader fields{};
    fields.magic = DatabaseHeader::magicValue;
    fields.version = DatabaseHeader::currentVersion;
    fields.name = m_name;
    // openFile applies the same mask when it reads this field, so both sides agree on which bits
    // are the page size.
    fields.pageSize = m_pageSize & DatabaseHeader::pageSizeMask;
    fields.word692 = DatabaseHeader::word692Value;
    fields.word696 = DatabaseHeader::word696Value;
    fields.guid = guid.bytes();
    m_guidText = guid.toString();
    // The flags are not set above, so the width follows the header's initial value. flush later
    // turns the width back into this bit.
    m_pointerWidth = (fields.flags & DatabaseHeader::pointer64Flag) != 0 ? 64 : 32;

    // The null header says that there are no stored records to start from.
    setUpSystemTables(nullptr);

    // Without system tables the rows stay empty, and the file refuses to
    // open again.
    const Rc::Pointer<StoredTable> tables = getTableRows();
    const Rc::Pointer<StoredTable> indexes = getIndexRows();
    if (tables && indexes) {
        // These three records let a later open find the system tables before it can read a row
        // from them, which is why they live in the header as well.
        fields.tables = tables->getTableRecord();
        fields.tablesIndex = tables->getPrimaryIndexRecord();
        fields.indicesIndex = indexes->getPrimaryIndexRecord();
    }
    header.store(fields);
    header.write();
}

// All checks run on locals. The members are assigned only after the last one passes, so a refused
// file leaves the name, page size and block files as they were.
void DatabaseStorage::openFile(const Rc::Pointer<System::Io::BlockFile>& main,
                               const Rc::Pointer<System::Io::BlockFile>& companion, HeaderPage& header)
{
    header.read();
    DatabaseHeader fields = header.load();
    // This throws and never returns, so each test below can rely on the ones before it. The magic
    // value comes first because the other fields mean nothing in a foreign file.
    const auto refuse = [&](const char* ending) {
        LANG_THROW(openFunction, Lang::Exception(openFailure(main->getShownName(), ending)));
    };
    if (fields.magic != DatabaseHeader::magicValue)
        refuse(" was not created by this application");
    if (fields.version != DatabaseHeader::currentVersion)
        refuse(" was created by a different application version");
    if (fields.characterSet != 0)
        refuse(" uses an incompatible character set");
    // This and the next test also turn away a header whose table records were left empty by
    // createFile.
    if (fields.tables.id != 1)
        refuse(" unexpected __tblTable ID");
    if (fields.tables.nRecords == 0)
        refuse(" empty __tblTable");
    const std::uint32_t pageSize = fields.pageSize & DatabaseHeader::pageSizeMask;
    main->reserveLeadingBlocks(HeaderPage::blocksFor(main->getBlockSize()));
    // The check gets the local page size, because m_pageSize still holds the value from before
    // this file. The records are checked before the system tables are built from them.
    const StoredRowCheck check(pageSize, main, companion);
    check.checkPageSize();
    check.checkTableRow(fields.tables);
    check.checkIndexRow(fields.tablesIndex);
    check.checkIndexRow(fields.indicesIndex);

    m_pBlockFile = main;
    m_pCompanionBlockFile = companion;
    m_name = fields.name;
    m_pageSize = pageSize;
    // Kept only to be carried along: flush writes the same word back.
    m_headerWord716 = fields.word716;
    m_descriptionId = fields.descriptionId;
    m_pointerWidth = (fields.flags & DatabaseHeader::pointer64Flag) != 0 ? 64 : 32;

    const System::Guid stored(fields.guid);
    // A weak GUID is replaced and the header is written again at once. fields changes too, so the
    // calls below see the new GUID, and m_guidText shows whichever one is in use.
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
    onFileOpened(fields);
}

// Both ways of failing end alike for the caller: the files are dropped and an exception leaves.
// One thrown by createSystemTables passes on unchanged, while a false result becomes a new one.
void DatabaseStorage::setUpSystemTables(const DatabaseHeader* header)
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

// Unlike doClose, this does not flush first: a database whose tables could not be set up is
// abandoned, not saved.
void DatabaseStorage::dropFiles()
{
    // The tables made so far stay held, but no longer reach this database.
    detachOpenTables();
    closeBlockFiles();
}

void DatabaseStorage::onFileOpened(const DatabaseHeader&)
{
}

// True lets flush go on without a failure. flush calls this before it commits the open tables, so
// rows changed here can still go out with them.
bool DatabaseStorage::commitOwnParts()
{
    return true;
}

std::int32_t DatabaseStorage::getDescriptionId() const
{
    return m_descriptionId;
}

// Returns false at once when no file is held or the header cannot be read. After that every step
// runs even if an earlier one failed, so that as much as possible reaches the file, and the
// outcome is reported at the end.
bool DatabaseStorage::flush()
{
    if (!m_pBlockFile)
        return false;
    HeaderPage header(m_pBlockFile);
    DatabaseHeader fields;
    try {
        // The stored header is the starting point, so fields that are not set below, such as the
        // GUID, are written back unchanged.
        header.read();
        fields = header.load();
    } catch (...) {
        return false;
    }

    bool ok = true;
    std::exception_ptr first;
    runStep(ok, first, [&] { return commitOwnParts(); });
    fields.name = m_name;
    // Only the pointer bit changes: it is cleared first, then set again for a width of 64. A width
    // of 32 leaves it clear, and the other flags survive.
    fields.flags = (fields.flags & ~DatabaseHeader::pointer64Flag) |
                   (m_pointerWidth == 64 ? DatabaseHeader::pointer64Flag : 0u);

    // Counted while they are committed; every one is held elsewhere.
    std::vector<Rc::Pointer<StoredTable>> open;
    // Working on a copy keeps the loop valid even if a commit changes m_openTables.
    for (const auto& entry : m_openTables)
        open.emplace_back(entry.second);
    for (const Rc::Pointer<StoredTable>& table : open)
        runStep(ok, first, [&] { return table->commit(); });
    open.clear();
    const Rc::Pointer<StoredTable> tables = getTableRows();
    const Rc::Pointer<StoredTable> indexes = getIndexRows();
    // The two system tables follow the others, so that changes to their rows made by the commits
    // above are included.
    if (indexes && tables) {
        runStep(ok, first, [&] { return indexes->commit(); });
        runStep(ok, first, [&] { return tables->commit(); });
        runStep(ok, first, [&] { return indexes->commit(); });
        // Each commit of the two dirties the other: their last pages are
        // written without another commit.
        runStep(ok, first, [&] { return tables->flushPages(); });
        runStep(ok, first, [&] { return indexes->flushPages(); });
        // Read after the last page flush, so that the header gets the final state of both tables.
        runStep(ok, first, [&] {
            fields.tables = tables->getTableRecord();
            fields.tablesIndex = tables->getPrimaryIndexRecord();
            fields.indicesIndex = indexes->getPrimaryIndexRecord();
            return true;
        });
    }
    fields.word692 = DatabaseHeader::word692Value;
    fields.word696 = DatabaseHeader::word696Value;
    fields.word716 = m_headerWord716;
    fields.descriptionId = getDescriptionId();
    // The header goes out after the tables it describes.
    runStep(ok, first, [&] {
        header.store(fields);
        return header.write();
    });
    // A write the host refuses only at the sync (a full disk) fails here.
    runStep(ok, first, [&] {
        m_pBlockFile->sync();
        return true;
    });
    // Without a companion path both pointers hold the same file, which needs only one sync.
    if (m_pCompanionBlockFile && m_pCompanionBlockFile.get() != m_pBlockFile.get())
        runStep(ok, first, [&] {
            m_pCompanionBlockFile->sync();
            return true;
        });
    // An exception outranks a false result: if one commit returns false and a later sync throws,
    // the caller gets the exception. With false results alone, flush returns false.
    if (first)
        std::rethrow_exception(first);
    return ok;
}

// Does nothing when already closed. Otherwise a failed flush does not stop the release of tables
// and files; it is reported once they are gone.
void DatabaseStorage::doClose()
{
    if (!m_pBlockFile)
        return;
    bool flushed = true;
    std::exception_ptr first;
    // flush is skipped if either file is read-only. flushed then stays true, so closing such a
    // database is no failure.
    if (!m_pBlockFile->isReadOnly() && !(m_pCompanionBlockFile && m_pCompanionBlockFile->isReadOnly()))
        runStep(flushed, first, [&] { return flush(); });
    detachOpenTables();
    try {
        releaseSystemTables();
    } catch (...) {
        // An exception from flush takes precedence over this one. Catching here also makes sure
        // that the block files are still closed.
        if (!first)
            first = std::current_exception();
    }
    closeBlockFiles();
    // Cleared only now because flush stores m_name in the header.
    m_name.clear();
    if (first)
        std::rethrow_exception(first);
    if (!flushed)
        LANG_THROW("Db::Database::doClose", Lang::Exception("Failed to flush database"));
}

// Drops every failure, including that of the final flush. A caller that must know whether the data
// was saved needs doClose.
void DatabaseStorage::close()
{
    try {
        doClose();
    } catch (...) {
    }
}

// Both files are made in locals and move to the members together, so if the companion cannot be
// opened, neither member is set.
void DatabaseStorage::openBlockFiles(const System::Path& path, std::uint32_t disposition, std::uint32_t access,
                                     std::uint32_t share)
{
    assert(!m_pBlockFile && !m_pCompanionBlockFile);
    const auto make = [&](const System::Path& at, const Lang::String& shown) {
        // The folder is used only for a named path; an empty one goes to the plain form even when
        // a folder is set.
        if (m_pFolder != nullptr && !at.str().empty())
            return Rc::Heap<System::Io::BlockFile>::create(*m_pFolder, at, static_cast<int>(disposition),
                                                           static_cast<int>(access), static_cast<int>(share), shown);
        return Rc::Heap<System::Io::BlockFile>::create(at, static_cast<int>(disposition), static_cast<int>(access),
                                                       static_cast<int>(share), shown);
    };
    Rc::Pointer<System::Io::BlockFile> main = make(path, m_shown);
    const System::Path companionAt = companionPath(path);
    // With no companion path, the main file serves as both, as one shared object. flush and
    // closeBlockFiles compare the pointers for this reason.
    Rc::Pointer<System::Io::BlockFile> companion =
        companionAt.str().empty() ? main : make(companionAt, m_companionShown);
    m_pBlockFile = std::move(main);
    m_pCompanionBlockFile = std::move(companion);
}

// openBlockFiles reads these names while it creates the files, so they have to be set before open.
void DatabaseStorage::setShownNames(Lang::String shown, Lang::String companionShown)
{
    m_shown = std::move(shown);
    m_companionShown = std::move(companionShown);
}

void DatabaseStorage::closeBlockFiles()
{
    if (m_pBlockFile)
        m_pBlockFile->close();
    // Compared before the resets below, so that a shared file is closed once.
    if (m_pCompanionBlockFile && m_pCompanionBlockFile.get() != m_pBlockFile.get())
        m_pCompanionBlockFile->close();
    m_pBlockFile.reset();
    m_pCompanionBlockFile.reset();
}

// An empty result means that the main file is its own companion.
System::Path DatabaseStorage::companionPath(const System::Path& path)
{
    // A temporary file keeps its index pages: a file named after the bare
    // extension would outlive it, and disposition 2 would wipe a stranger.
    if (path.str().empty())
        return System::Path();
    System::Path companion = path;
    companion.setExtension(System::Path(defaultExtension));
    // A path that already has the default extension comes out unchanged and yields the empty path,
    // which keeps openBlockFiles from opening one file twice. If the extension were "x", "a.dat"
    // would give "a.x", while "a.x" would give the empty path.
    return System::Path::compare(path, companion) != 0 ? companion : System::Path();
}

// Checks against the files and page size held now, and returns at once when no files are held.
// openFile builds its own StoredRowCheck because its checks run before these members are set.
void DatabaseStorage::checkStoredRow(const TableRecord& row) const
{
    if (m_pBlockFile && m_pCompanionBlockFile)
        StoredRowCheck(m_pageSize, m_pBlockFile, m_pCompanionBlockFile).checkTableRow(row);
}

void DatabaseStorage::checkStoredRow(const IndexRecord& row) const
{
    if (m_pBlockFile && m_pCompanionBlockFile)
        StoredRowCheck(m_pageSize, m_pBlockFile, m_pCompanionBlockFile).checkIndexRow(row);
}

// The table comes first here but last in the call to StoredRowCheck; the three bit values keep
// their order.
void DatabaseStorage::checkIndexOfTable(const TableRecord& table, std::uint32_t recordBits, std::uint32_t keyBitOffset,
                                        std::uint32_t keyBits) const
{
    if (m_pBlockFile && m_pCompanionBlockFile)
        StoredRowCheck(m_pageSize, m_pBlockFile, m_pCompanionBlockFile)
            .checkIndexOfTable(recordBits, keyBitOffset, keyBits, table);
}

} // namespace Db
