#pragma once

// What every system table adds to a table: its fixed ids, record and key
// types, and the three next-id counters that hand out the ids of new rows,
// one per id range ending at the three bounds.

#include "Db/Ids.h"
#include "Db/Index.h"
#include "Db/NextIds.h"
#include "Db/RecordText.h"
#include "Db/Table.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Db {

class Database;

template <class Derived, std::int32_t tableIdValue, std::int32_t typeIdValue, std::int32_t firstFieldIdValue,
          class RecordValue, class ObjectValue, class KeyValue, std::int32_t systemBound = 1000000,
          std::int32_t applicationBound = 2000000, std::int32_t userBound = 2147483647>
class BasicSystemTable : public Table {
    static_assert(std::is_same_v<KeyValue, int> || std::is_same_v<KeyValue, unsigned int>);
    static_assert(systemBound < applicationBound && applicationBound < userBound);

public:
    using Record = RecordValue; // the stored row layout
    using Object = ObjectValue; // the object a row loads into
    using Key = KeyValue;       // the type of the primary key

    static constexpr std::int32_t tableId = tableIdValue;       // the table's own id
    static constexpr std::int32_t typeId = typeIdValue;         // its record type
    static constexpr std::int32_t firstFieldId = firstFieldIdValue; // its primary key field
    // The key of a record without id: 0x80000000 for int keys; on unsigned
    // keys, where that is an ordinary id, 0xFFFFFFFF.
    static constexpr Key noKey = std::is_same_v<Key, int> ? static_cast<Key>(noId) : static_cast<Key>(noUnsignedId);
    // The upper ends of the system, application and user ranges, inclusive.
    static constexpr std::int32_t bounds[NextIds::rangeCount] = {systemBound, applicationBound, userBound};

    BasicSystemTable(const BasicSystemTable&) = delete;
    BasicSystemTable& operator=(const BasicSystemTable&) = delete;

    // Raises each counter past the largest id stored in its range: never
    // lowers one, and an empty table changes none.
    void updateNextIds()
    {
        if (isEmpty())
            return;
        const Rc::Pointer<Index> primary = getIndex(primaryKey);
        for (std::size_t range = 0; range < NextIds::rangeCount; ++range) {
            const Key bound = static_cast<Key>(bounds[range]);
            unsigned char key[sizeof(Key)];
            std::memcpy(key, &bound, sizeof key);
            Index::Iterator position = primary->upperBound(key);
            if (position == primary->begin())
                continue;
            --position;
            raise(static_cast<NextIds::Range>(range), storedKey(position));
        }
    }

    // The counters themselves, for the table's own opening rules.
    NextIds& getNextIds() noexcept { return m_nextIds; }

protected:
    // A table named name of database with no id yet; the system counter
    // starts at systemStart, the others just past the bound below them.
    BasicSystemTable(Database* database, const char* name, std::int32_t systemStart)
        : Table(database, noId, nameOf(name)), m_nextIds(systemStart, systemBound + 1, applicationBound + 1)
    {
        m_pNextIds = &m_nextIds;
    }

    ~BasicSystemTable() override { m_pNextIds = nullptr; }

    // The key of the primary-index entry at position, as a signed id.
    static std::int32_t storedKey(const Index::Iterator& position)
    {
        Key key;
        std::memcpy(&key, position.record() + Index::keyPosition, sizeof key);
        return static_cast<std::int32_t>(key);
    }

    // Raises the counter of range to id + 1 (signed; an id at the largest
    // value raises nothing).
    void raise(NextIds::Range range, std::int32_t id) noexcept
    {
        m_nextIds.raise(range, static_cast<std::int32_t>(static_cast<std::uint32_t>(id) + 1u));
    }

private:
    static NameText nameOf(const char* text)
    {
        NameText name;
        name.assign(text);
        return name;
    }

    NextIds m_nextIds; // the system, application and user counters
};

} // namespace Db
