// Writes a storage database populated with records, a seed of the database
// file harness: populated-database <path> <records>. The table "records"
// has a unique primary key id, a secondary key parent (sixteen records a
// value), a unique text key name and a short payload; the records are
// inserted in a shuffled order so that the trees split all over.

#include "Bit/Buffer.h"
#include "Db/Schema/BuiltinType.h"
#include "Db/Schema/Field.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/Ids.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Tables/Database.h"
#include "Db/Tables/Table.h"
#include "Rc/Heap.h"
#include "System/Path.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t int32TypeId = 3;
constexpr std::int32_t char8ArrayTypeId = 13;
constexpr std::int32_t applicationCategory = 2;
constexpr std::size_t nameBytes = 12;
constexpr std::size_t payloadBytes = 8;
// The sum is 4 + 4 + 12 + 8 = 28 bytes. recordOf fills these offsets by hand and write declares
// the fields in the same order with a packing of 1, so a change to one of them has to be made in
// the others too.
constexpr std::size_t recordBytes = 8 + nameBytes + payloadBytes; // id, parent, name, payload

Db::NameText nameOf(const char* text)
{
    Db::NameText name;
    name.assign(text);
    return name;
}

// The length is in bits: the name field passes 12 * 8 = 96, while the int32 fields pass 0.
Rc::Pointer<Db::Field> field(Db::Database& database, const char* name, std::int32_t typeId, std::int32_t length,
                             std::int64_t flags)
{
    Rc::Pointer<Db::Field> made = Db::Field::create(nameOf(name), Db::getBuiltinType(typeId, &database));
    made->setDatabase(&database);
    made->editRecord().length = length;
    made->editRecord().flags = flags;
    return made;
}

void require(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(what);
}

// The bytes depend on id alone, so write can build a record again to find and erase it instead of
// keeping the inserted ones. Id 100 gives parent 100 / 16 = 6, the name "r0000100" and payload
// bytes from 3100 mod 256 = 28 up to 35.
std::array<unsigned char, recordBytes> recordOf(std::uint32_t id)
{
    std::array<unsigned char, recordBytes> record{};
    const auto key = static_cast<std::int32_t>(id);
    const auto parent = static_cast<std::int32_t>(id / 16);
    std::memcpy(record.data(), &key, 4);
    std::memcpy(record.data() + 4, &parent, 4);
    // Even the largest 32-bit id has ten digits, so the text needs at most 1 + 10 + 1 = 12 bytes
    // and is not cut, which keeps the names unique. Behind a shorter name the zeros of the cleared
    // array remain.
    std::snprintf(reinterpret_cast<char*>(record.data() + 8), nameBytes, "r%07u", id);
    for (std::size_t i = 0; i < payloadBytes; ++i)
        record[8 + nameBytes + i] = static_cast<unsigned char>(id * 31 + i);
    return record;
}

void write(const std::string& path, std::uint32_t records)
{
    const Rc::Pointer<Db::Database> database = Rc::Heap<Db::Database>::create(4096u);
    std::uint32_t disposition = 2, access = 3, share = 0; // create always, read and write, exclusive
    database->open(System::Path(path), disposition, access, share);
    const Rc::Pointer<Db::Type> type = Rc::Heap<Db::Type>::create(database.get());
    type->setKind(Db::TYPE_CLASS_STRUCT);
    type->setName(nameOf("SeedRecord"));
    type->editRecord().packing = 1;
    type->editRecord().categoryId = applicationCategory;
    type->addField(field(*database, "id", int32TypeId, 0, Db::FIELD_KEY_PRIMARY | Db::FIELD_KEY_UNIQUE));
    type->addField(field(*database, "parent", int32TypeId, 0, Db::FIELD_KEY_SECONDARY));
    type->addField(field(*database, "name", char8ArrayTypeId, nameBytes * 8, Db::FIELD_KEY_SECONDARY | Db::FIELD_KEY_UNIQUE));
    type->addField(field(*database, "payload", char8ArrayTypeId, payloadBytes * 8, 0));
    require(type->commit(), "the record type was not committed");
    {
        const Rc::Pointer<Db::Table> table = database->createTable(nameOf("records"), type, Db::noId);
        require(static_cast<bool>(table), "the table was not created");
        std::vector<std::uint32_t> ids(records);
        std::iota(ids.begin(), ids.end(), 0u);
        // The fixed seed makes the order repeat from run to run, given the same standard library
        // and record count.
        std::shuffle(ids.begin(), ids.end(), std::mt19937(20261216));
        for (const std::uint32_t id : ids)
            require(table->insertRecord(recordOf(id).data(), recordBytes * 8).second, "a record was not stored");
        // A few gaps: erased records stay in the list, marked deleted.
        for (std::uint32_t id = 7; id < records; id += 97) {
            // The ids that go are 7, 104, 201 and so on; seven records or fewer lose none. The
            // index's end iterator stands for a key that was not found and must not reach
            // eraseRecord.
            const Db::Table::RecordIterator found = table->findRecordByKey(recordOf(id).data(), Db::Table::primaryKey);
            require(!found.equals(table->indexEnd(Db::Table::primaryKey)), "a record was not found");
            require(table->eraseRecord(found.position(), Bit::Buffer::fromBits(recordOf(id).data(), recordBytes * 8, 0)),
                    "a record was not erased");
        }
        require(table->commit(), "the table's commit failed");
    }
    // The block above has ended, so this function's table pointer is gone before the type gives up
    // its fields and the database is closed.
    type->clearFieldList();
    database->doClose();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <path> <records>\n", argv[0]);
        return 2;
    }
    try {
        // Text that does not start with a number converts to 0, which still writes the table,
        // without records.
        write(argv[1], static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
