#include "Targets/DatabaseFileTarget.h"

#include "Targets/FuzzInput.h"

#include "Db/Database.h"
#include "Db/Index.h"
#include "Db/IndexRecord.h"
#include "Db/IndexTable.h"
#include "Db/Table.h"
#include "Db/TableRecord.h"
#include "Db/TableTable.h"
#include "Lang/BufferCast.h"
#include "Lang/Exception.h"
#include "Rc/Heap.h"
#include "System/Path.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace Fuzz {
namespace {

constexpr std::size_t maxPages = 64;
constexpr std::uint32_t smallestPage = 728;

// One directory for the process; every input writes its files afresh.
class DatabaseScratch {
public:
    DatabaseScratch()
    {
        std::random_device random;
        for (;;) {
            m_path = std::filesystem::temp_directory_path() / ("ivdb-fuzz-db-" + std::to_string(random()));
            if (std::filesystem::create_directory(m_path))
                break;
        }
    }
    ~DatabaseScratch()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    DatabaseScratch(const DatabaseScratch&) = delete;
    DatabaseScratch& operator=(const DatabaseScratch&) = delete;

    static DatabaseScratch& shared()
    {
        static DatabaseScratch scratch;
        return scratch;
    }

    // Writes bytes as name, replacing what was there.
    std::string put(const std::string& name, const std::uint8_t* bytes, std::size_t size) const
    {
        const std::filesystem::path file = m_path / name;
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
        if (!out)
            throw std::runtime_error("cannot write " + file.string());
        return file.string();
    }

    void remove(const std::string& name) const
    {
        std::error_code ignored;
        std::filesystem::remove(m_path / name, ignored);
    }

private:
    std::filesystem::path m_path; // the directory
};

std::uint32_t wordAt(const std::uint8_t* bytes, std::size_t size, std::size_t at)
{
    if (at > size || size - at < 4)
        return 0;
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
           std::uint32_t{bytes[at + 3]} << 24;
}

// The length a file is cut to: 64 pages of its header's page size, or of
// the smallest page when that names none.
std::size_t capOf(const std::uint8_t* main, std::size_t mainSize, std::size_t size)
{
    std::uint64_t page = wordAt(main, mainSize, 268) & 0x7FFFFFFFu;
    if (page < smallestPage)
        page = smallestPage;
    const std::uint64_t cap = page * maxPages;
    return cap < size ? static_cast<std::size_t>(cap) : size;
}

// Reads every byte of a record, so that a location past its page shows.
unsigned readAll(const unsigned char* record, std::uint32_t bytes)
{
    unsigned sum = 0;
    for (std::uint32_t i = 0; i < bytes; ++i)
        sum += record[i];
    return sum;
}

// The read-only access, which checks the position.
void readRecord(const Db::RecordList::const_Iterator& at)
{
    readAll(at.get(), at.getEntryLength());
}

void walkRecords(Db::Table& table)
{
    Db::Table::RecordWalk end = table.end();
    for (Db::Table::RecordWalk at = table.begin(); !(at == end); ++at)
        readRecord(at.getListIterator());
}

void walkIndex(Db::Table& table, Db::Index& index)
{
    const Db::Index::Iterator end = index.end();
    for (Db::Index::Iterator at = index.begin(); !(at == end); ++at) {
        Db::Index::Location location;
        std::memcpy(&location, at.record(), sizeof location);
        readRecord(table.makeIterator(location));
    }
}

// The stored row at a record-list position, checked for length.
template <class Row>
Row rowAt(const Db::RecordList::const_Iterator& at)
{
    return Lang::buffer_load<Row>(at.get(), at.getEntryLength());
}

// The open table of id: a system table is open already, another is
// opened from its row.
Rc::Pointer<Db::Table> tableOf(Db::Database& database, std::int32_t id)
{
    if (Rc::Pointer<Db::Table> open = database.findOpenTable(id))
        return open;
    return database.getTableTable()->getTable(id);
}

void walk(Db::Database& database)
{
    std::vector<Db::TableRecord> tables;
    const Rc::Pointer<Db::TableTable> tableTable = database.getTableTable();
    for (auto at = tableTable->begin(); !(at == tableTable->end()); ++at)
        tables.push_back(rowAt<Db::TableRecord>(at.getListIterator()));
    for (const Db::TableRecord& row : tables)
        if (const Rc::Pointer<Db::Table> table = tableOf(database, row.id))
            walkRecords(*table);

    std::vector<Db::IndexRecord> indexes;
    const Rc::Pointer<Db::IndexTable> indexTable = database.getIndexTable();
    for (auto at = indexTable->begin(); !(at == indexTable->end()); ++at)
        indexes.push_back(rowAt<Db::IndexRecord>(at.getListIterator()));
    for (const Db::IndexRecord& row : indexes) {
        const Rc::Pointer<Db::Table> table = tableOf(database, row.tableId);
        if (!table)
            continue;
        if (const Rc::Pointer<Db::Index> index = table->getIndex(row.id))
            walkIndex(*table, *index);
    }
}

} // namespace

void runDatabaseFile(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || size > maxInputSize)
        return;
    const DatabaseScratch& scratch = DatabaseScratch::shared();
    const bool twoFiles = (data[0] & 1) != 0;
    std::string path;
    if (twoFiles) {
        const std::size_t rest = size - 1 < 4 ? 0 : size - 5;
        const std::uint8_t* main = data + (size < 5 ? size : 5);
        std::size_t mainSize = wordAt(data, size, 1);
        if (mainSize > rest)
            mainSize = rest;
        path = scratch.put("x.bin", main, capOf(main, mainSize, mainSize));
        scratch.put("x.db", main + mainSize, capOf(main, mainSize, rest - mainSize));
    } else {
        scratch.remove("x.bin");
        path = scratch.put("x.db", data + 1, capOf(data + 1, size - 1, size - 1));
    }

    const Rc::Pointer<Db::Database> database = Rc::Heap<Db::Database>::create(4096);
    try {
        std::uint32_t disposition = 3, access = 3, share = 0;
        database->open(System::Path(path), disposition, access, share);
        walk(*database);
        database->doClose();
    } catch (const Lang::Exception&) {
        // A refused file: closing must still be clean.
        try {
            database->doClose();
        } catch (const Lang::Exception&) {
        }
    }
}

} // namespace Fuzz
