/*
 * Turns the raw bytes of a stored row into the object a table iterator hands out: a record seen
 * through its type, or a table of the catalogue. Both record paths first check and copy the bits
 * through one helper, then either build a new record or refill the current one. The table path
 * reads the row's id and reuses an object that already stands for it before making a new one.
 */
#include "Db/Tables/TableIterator.h"

#include "Db/Schema/Type.h"
#include "Db/Storage/Index.h"
#include "Db/Storage/IndexRecord.h"
#include "Db/Storage/TableRecord.h"
#include "Db/Tables/Database.h"
#include "Db/Tables/Table.h"
#include "Lang/Exception.h"
#include "Lang/Throw.h"

namespace Db {

namespace {

// A copy of the row's bits as long as current's type, checked.
Bit::Buffer copyRecordBits(const Rc::Pointer<Record>& current, const unsigned char* row, std::uint32_t rowBytes,
                           const char* function)
{
    const Rc::Pointer<Type> type = current->getType();
    const std::int32_t bits = type->getLengthInBits();
    if (bits == -1)
        LANG_THROW(function, Lang::Exception("Variable Length table records are not supported"));
    // Bits are rounded up to whole bytes: a type of 13 bits needs 2 bytes of row. The sum is taken
    // in 64 bits so that adding 7 cannot wrap.
    const std::uint32_t length = static_cast<std::uint32_t>(bits);
    Private::requireRowBytes(static_cast<std::uint32_t>((std::uint64_t{length} + 7) / 8), rowBytes, function);
    return Bit::Buffer::fromBits(row, length, 0);
}

template <class Row>
Row rowOf(const unsigned char* row, std::uint32_t rowBytes, const char* function)
{
    // The length is checked first, since the copy below reads sizeof(Row) bytes whatever the row
    // holds.
    Private::requireRowBytes(sizeof(Row), rowBytes, function);
    Row record;
    std::memcpy(&record, row, sizeof record);
    return record;
}

} // namespace

Rc::Pointer<Record> TableIteratorTraits<Record>::recreate(const Rc::Pointer<Record>& current,
                                                          const unsigned char* row, std::uint32_t rowBytes)
{
    const char* function = "Db::TableIteratorTraits<class Db::Record>::recreate";
    const Bit::Buffer bits = copyRecordBits(current, row, rowBytes, function);
    return Rc::Heap<Record>::create(current->getType(), bits);
}

Rc::Pointer<Record> TableIteratorTraits<Record>::attach(const Rc::Pointer<Record>& current, const unsigned char* row,
                                                        std::uint32_t rowBytes)
{
    const char* function = "Db::TableIteratorTraits<class Db::Record>::attach";
    const Bit::Buffer bits = copyRecordBits(current, row, rowBytes, function);
    // The same object is refilled, so every holder of current sees the new row from here on.
    current->getFrame()->setBuffer(bits);
    return current;
}

Rc::Pointer<Table> TableIteratorTraits<Table>::recreate(const Rc::Pointer<Table>& current, const unsigned char* row,
                                                        std::uint32_t rowBytes)
{
    const TableRecord record = rowOf<TableRecord>(row, rowBytes, "Db::TableIteratorTraits<class Db::Table>::recreate");
    if (current->getId() == record.id)
        return current;
    const Rc::Pointer<Database> database = current->getDatabase();
    // An open table is looked for first, so that the row does not get a second object beside it.
    if (database) {
        Rc::Pointer<Table> open = database->findOpenTable(record.id);
        if (open)
            return open;
    }
    return Rc::Heap<Table>::create(record, database.get());
}

} // namespace Db
