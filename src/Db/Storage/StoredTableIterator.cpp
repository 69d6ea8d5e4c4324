/*
 * Supplies the non-template code behind the table iterators: finding a record through its table,
 * the row length check, and turning a stored index row into an Index object. The iterators reach
 * recreate for shared and unshared row objects alike, since attach forwards to it.
 */
#include "Db/Storage/StoredTableIterator.h"

#include "Db/Storage/DatabaseStorage.h"
#include "Db/Storage/Index.h"
#include "Db/Storage/IndexRecord.h"
#include "Db/Storage/StoredTable.h"
#include "Lang/Exception.h"
#include "Lang/Throw.h"
#include "Rc/Heap.h"

#include <cstring>

namespace Db {

RecordList::Iterator makeTableIterator(const Rc::Pointer<StoredTable>& table, const RecordList::Location& location)
{
    return table->makeIterator(location);
}

namespace Private {

void requireRowBytes(std::uint32_t rowNeeded, std::uint32_t rowBytes, const char* function)
{
    if (rowNeeded > rowBytes)
        LANG_THROW(function, Lang::Exception("Record type is longer than the stored record"));
}

} // namespace Private

Rc::Pointer<Index> TableIteratorTraits<Index>::recreate(const Rc::Pointer<Index>& current, const unsigned char* row,
                                                        std::uint32_t rowBytes)
{
    // Must come before the memcpy, which reads sizeof(IndexRecord) bytes whatever the row's
    // length.
    Private::requireRowBytes(sizeof(IndexRecord), rowBytes, "Db::TableIteratorTraits<class Db::Index>::recreate");
    IndexRecord record;
    std::memcpy(&record, row, sizeof record);
    if (current->getId() == record.id)
        return current;
    DatabaseStorage* database = current->getDatabase();
    if (database != nullptr) {
        const Rc::Pointer<StoredTable> table = database->findOpenTable(record.tableId);
        if (table) {
            // Sharing the open table's Index avoids a second object for the same row; a null
            // result falls through to creation below.
            Rc::Pointer<Index> open = table->getIndex(record.keyFieldId);
            if (open)
                return open;
        }
    }
    return Rc::Heap<Index>::create(record, database);
}

} // namespace Db
