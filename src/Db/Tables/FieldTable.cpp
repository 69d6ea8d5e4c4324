/*
 * Finds a field by comparing names row by row, and makes a field object only for the row that
 * matches.
 */
#include "Db/Tables/FieldTable.h"

#include "Db/Tables/Database.h"

#include <cstddef>
#include <cstring>

namespace Db {

Rc::Pointer<Field> FieldTable::findByName(const NameText& name)
{
    const Walk last = end();
    for (Walk at = begin(); !(at == last); ++at) {
        const unsigned char* row = at.getReadOnly();
        NameText stored;
        // An entry too short to hold a whole name is passed over, as the copy below would read
        // beyond it.
        if (at.getListIterator().getEntryLength() < offsetof(FieldRecord, name) + sizeof stored)
            continue;
        std::memcpy(&stored, row + offsetof(FieldRecord, name), sizeof stored);
        if (stored.compare(name) == 0)
            return *at;
    }
    return nullptr;
}

} // namespace Db
