/*
 * Stores a workload's records in a database file, closes it, then opens it again to time lookups
 * by id and scans by parent. RecordType builds and commits the schema that createTable takes, and
 * require turns a refused call into an exception. Between the two halves of runEngine only the
 * path and three integer ids pass on: the table's id finds the table again, and the field ids
 * choose the index to search. Both read phases hash whole records into a Checksum, so their counts
 * and sums can be compared with another store's.
 */
#include "EngineStore.h"

#include "PhaseClock.h"

#include "Db/Schema/BuiltinType.h"
#include "Db/Schema/Field.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/Ids.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Tables/Database.h"
#include "Db/Tables/Table.h"
#include "Db/Tables/TableTable.h"
#include "Rc/Heap.h"
#include "System/Path.h"
#include "Variant/Atom.h"

#include <filesystem>
#include <stdexcept>

namespace StorageBench {

namespace {

constexpr std::uint32_t pageSize = 4096;
// insertRecord is given the record's length in bits: 276 bytes make 2208.
constexpr std::uint32_t recordBits = recordBytes * 8;
constexpr std::int32_t int32TypeId = 3;
constexpr std::int32_t char8ArrayTypeId = 13;
constexpr std::int32_t applicationCategory = 2;

Db::NameText nameOf(const char* text)
{
    Db::NameText name;
    name.assign(text);
    return name;
}

void openDatabase(Db::Database& database, const std::string& path, std::uint32_t disposition)
{
    std::uint32_t access = 3, share = 0;
    database.open(System::Path(path), disposition, access, share);
}

// The record type: id (primary, unique), parent (secondary), payload,
// committed to the database's type and field tables.
class RecordType {
public:
    explicit RecordType(Db::Database& database)
    {
        m_type = Rc::Heap<Db::Type>::create(&database);
        m_type->setKind(Db::TYPE_CLASS_STRUCT);
        m_type->setName(nameOf("BenchRecord"));
        m_type->editRecord().packing = 1;
        m_type->editRecord().categoryId = applicationCategory;
        m_id = field(database, "id", int32TypeId, 0, Db::FIELD_KEY_PRIMARY | Db::FIELD_KEY_UNIQUE);
        m_parent = field(database, "parent", int32TypeId, 0, Db::FIELD_KEY_SECONDARY);
        // The length is in bits, 268 * 8 = 2144; the two int32 members pass 0 instead.
        const Rc::Pointer<Db::Field> payload = field(database, "payload", char8ArrayTypeId, payloadBytes * 8, 0);
        // Records are inserted as raw images, so the members are added in the image's order: id at
        // byte 0, parent at 4, payload at 8.
        m_type->addField(m_id);
        m_type->addField(m_parent);
        m_type->addField(payload);
        if (!m_type->commit())
            throw std::runtime_error("engine: the record type was not committed");
    }
    // A copy would share m_type, and whichever of the two was destroyed first would empty the
    // field list for both.
    RecordType(const RecordType&) = delete;
    RecordType& operator=(const RecordType&) = delete;
    // A type and its members hold each other.
    ~RecordType() { m_type->clearFieldList(); }

    const Rc::Pointer<Db::Type>& type() const noexcept { return m_type; }
    std::int32_t idField() const { return m_id->getId(); }
    std::int32_t parentField() const { return m_parent->getId(); }

private:
    static Rc::Pointer<Db::Field> field(Db::Database& database, const char* name, std::int32_t typeId,
                                        std::int32_t length, std::int64_t flags)
    {
        Rc::Pointer<Db::Field> made = Db::Field::create(nameOf(name), Db::getBuiltinType(typeId, &database));
        made->setDatabase(&database);
        made->editRecord().length = length;
        made->editRecord().flags = flags;
        return made;
    }

    Rc::Pointer<Db::Type> m_type;   // the record type
    Rc::Pointer<Db::Field> m_id;    // the primary key
    Rc::Pointer<Db::Field> m_parent; // the secondary key
};

void require(bool ok, const char* what)
{
    // The message is put together only on failure; the check runs once per record inside timed
    // loops, so the good path builds no string.
    if (!ok)
        throw std::runtime_error(std::string("engine: ") + what);
}

} // namespace

RunResult runEngine(const Workload& workload, const std::string& directory)
{
    const std::string path = directory + "/bench.db";
    RunResult result;
    std::int32_t tableId = 0, idField = 0, parentField = 0;
    {
        const Rc::Pointer<Db::Database> database = Rc::Heap<Db::Database>::create(pageSize);
        openDatabase(*database, path, 2);
        RecordType type(*database);
        // The ids are kept as plain integers because the type and its fields end with this block,
        // while the read phases still need them.
        idField = type.idField();
        parentField = type.parentField();
        const Rc::Pointer<Db::Table> table = database->createTable(nameOf("records"), type.type(), Db::noId);
        require(static_cast<bool>(table), "the table was not created");
        tableId = table->getId();
        // Started after the schema and the table exist, so the insert rate covers making the
        // records, storing them and the table's commit, but not doClose.
        const PhaseClock clock;
        for (std::uint32_t id = 0; id < workload.records(); ++id) {
            const RecordImage record = workload.recordOf(id);
            require(table->insertRecord(record.data(), recordBits).second, "a record was not stored");
        }
        require(table->commit(), "the table's commit failed");
        result.insertRate = clock.rate(workload.records());
        database->doClose();
    }
    // Taken between the close and the second open.
    result.fileBytes = std::filesystem::file_size(path);

    const Rc::Pointer<Db::Database> database = Rc::Heap<Db::Database>::create(pageSize);
    openDatabase(*database, path, 3);
    {
        const Rc::Pointer<Db::Table> table = database->getTableTable()->getTable(tableId);
        require(static_cast<bool>(table), "the table did not open");
        Checksum lookups;
        // The same fixed order on every run, each id exactly once, and made before the clock
        // starts.
        const std::vector<std::uint32_t> ids = Workload::shuffled(workload.records());
        // Lookups compare with the end; the index does not change meanwhile.
        const Db::Table::RecordIterator last = table->indexEnd(idField);
        const PhaseClock lookupClock;
        for (const std::uint32_t id : ids) {
            Db::Table::RecordIterator found = table->findRecordByValue(Lang::Atom(static_cast<std::int32_t>(id)), idField);
            require(!found.equals(last), "an id was not found");
            // Hashing all 276 bytes is part of the timed work, so a lookup has to deliver the
            // whole record and not just its position.
            lookups.add(found.getReadOnly(), recordBytes);
        }
        result.lookupRate = lookupClock.rate(workload.records());
        result.lookups = lookups.count();
        result.lookupSum = lookups.sum();

        Checksum scanned;
        const std::vector<std::uint32_t> parents = Workload::shuffled(workload.parents());
        const PhaseClock scanClock;
        for (const std::uint32_t parent : parents) {
            // A parent value no record has gives an empty range and adds nothing. Each record has
            // one parent below parents(), so the phase should meet every record once: 1000 records
            // spread over at most (1000 + 15) / 16 = 63 parents.
            auto range = table->equalRangeRecords(Lang::Atom(static_cast<std::int32_t>(parent)), parentField);
            for (; !range.first.equals(range.second); ++range.first)
                scanned.add(range.first.getReadOnly(), recordBytes);
        }
        // The rate counts records read, not parents asked for.
        result.scanRate = scanClock.rate(static_cast<double>(scanned.count()));
        result.scanned = scanned.count();
        result.scanSum = scanned.sum();
    }
    // The table pointer and the iterators ended with the block above, before the database closes.
    database->doClose();
    return result;
}

} // namespace StorageBench
