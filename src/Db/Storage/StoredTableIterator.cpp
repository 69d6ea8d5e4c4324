#include "Db/Storage/StoredTableIterator.h"

#include "Db/Storage/StoredTable.h"
#include "Lang/Exception.h"
#include "Lang/Throw.h"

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

} // namespace Db
