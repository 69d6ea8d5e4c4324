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

Database::Database(std::uint32_t pageSize) : m_pageSize(pageSize), m_defaultExtension(defaultExtension)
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

Rc::Pointer<Description> Database::getDescription() const
{
    return m_pDescription;
}

void Database::registerBuiltinRecords()
{
    const auto add = [this](std::int32_t tableId, const auto& records) {
        m_builtinRecords[tableId].push_back({records, sizeof records});
    };
    add(3, builtinTypeRecords);
    add(5, builtinEnumValueRecords);
    add(4, builtinFieldRecords);
    add(11, builtinUnitRecords);
    add(6, builtinDescriptionRecords);
    add(7, builtinCategoryRecords);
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

System::Path Database::getPath() const
{
    return m_pBlockFile ? m_pBlockFile->getFileName() : System::Path();
}

bool Database::registerOpenTable(Table* table)
{
    if (table == nullptr)
        return false;
    return m_openTables.emplace(table->getId(), table).second;
}

bool Database::releaseTable(Table* table)
{
    if (table == nullptr)
        return true;
    const auto entry = m_openTables.find(table->getId());
    if (entry != m_openTables.end() && entry->second == table) {
        // The entry goes even when the commit throws.
        m_openTables.erase(entry);
        if (isOpen())
            table->commit();
    }
    return true;
}

void Database::forgetOpenTable(const Table* table) noexcept
{
    const auto entry = m_openTables.find(table->getId());
    if (entry != m_openTables.end() && entry->second == table)
        m_openTables.erase(entry);
}

Rc::Pointer<Table> Database::findOpenTable(std::int32_t tableId) const
{
    const auto entry = m_openTables.find(tableId);
    return entry != m_openTables.end() ? Rc::Pointer<Table>(entry->second) : Rc::Pointer<Table>();
}

void Database::detachOpenTables()
{
    for (const auto& [id, table] : m_openTables)
        table->clearDatabase();
    m_openTables.clear();
}

} // namespace Db
