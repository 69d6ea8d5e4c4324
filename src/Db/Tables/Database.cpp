#include "Db/Tables/Database.h"

#include "Db/Schema/Description.h"
#include "Db/Storage/Catalogue.h"
#include "Db/Tables/SystemTables.h"
#include "Db/Tables/Table.h"
#include "Lang/Exception.h"
#include "Lang/Throw.h"
#include "Rc/Heap.h"

#include <cassert>
#include <utility>

namespace Db {

Database::Database(std::uint32_t pageSize) : DatabaseStorage(pageSize), m_defaultExtension(defaultExtension)
{
    if (pageSize < headerBytes)
        LANG_THROW("Db::Database::Database", Lang::Exception("Database block size specified too small"));
}

Database::~Database()
{
    detachOpenTables();
    releaseSystemTables();
}

void Database::onCreate()
{
    registerBuiltinRecords();
}

void Database::onFinalRelease()
{
    close();
}

bool Database::storeIndexRow(IndexRecord& row)
{
    // Index ids come from the system range whatever the table's category.
    const Rc::Pointer<IndexTable> indexes = getIndexTable();
    if (row.id == noId)
        row.id = indexes->nextId(1);
    return indexes->storeRecord(row).second;
}

Rc::Pointer<StoredTable> Database::getTableRows() const
{
    return m_pTableTable;
}

Rc::Pointer<Description> Database::getDescription() const
{
    return m_pDescription;
}

void Database::openBlockFiles(const System::Path& path, std::uint32_t disposition, std::uint32_t access,
                              std::uint32_t share)
{
    assert(!m_pBlockFile && !m_pCompanionBlockFile);
    const auto make = [&](const System::Path& at, const Lang::String& shown) {
        if (m_pFolder != nullptr && !at.str().empty())
            return Rc::Heap<System::Io::BlockFile>::create(*m_pFolder, at, static_cast<int>(disposition),
                                                           static_cast<int>(access), static_cast<int>(share), shown);
        return Rc::Heap<System::Io::BlockFile>::create(at, static_cast<int>(disposition), static_cast<int>(access),
                                                       static_cast<int>(share), shown);
    };
    Rc::Pointer<System::Io::BlockFile> main = make(path, m_shown);
    const System::Path companionAt = companionPath(path);
    Rc::Pointer<System::Io::BlockFile> companion =
        companionAt.str().empty() ? main : make(companionAt, m_companionShown);
    m_pBlockFile = std::move(main);
    m_pCompanionBlockFile = std::move(companion);
}

void Database::setShownNames(Lang::String shown, Lang::String companionShown)
{
    m_shown = std::move(shown);
    m_companionShown = std::move(companionShown);
}

void Database::closeBlockFiles()
{
    if (m_pBlockFile)
        m_pBlockFile->close();
    if (m_pCompanionBlockFile && m_pCompanionBlockFile.get() != m_pBlockFile.get())
        m_pCompanionBlockFile->close();
    m_pBlockFile.reset();
    m_pCompanionBlockFile.reset();
}

System::Path Database::companionPath(const System::Path& path)
{
    // A temporary file keeps its index pages: a file named after the bare
    // extension would outlive it, and disposition 2 would wipe a stranger.
    if (path.str().empty())
        return System::Path();
    System::Path companion = path;
    companion.setExtension(System::Path(defaultExtension));
    return System::Path::compare(path, companion) != 0 ? companion : System::Path();
}

Rc::Pointer<Table> Database::findOpenTable(std::int32_t tableId) const
{
    return Rc::Pointer<Table>(static_cast<Table*>(DatabaseStorage::findOpenTable(tableId).get()));
}

} // namespace Db
