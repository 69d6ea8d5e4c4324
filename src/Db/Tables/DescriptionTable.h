#pragma once

// __tblDescriptions: the texts of any length that types, fields, tables and
// the database keep by id, each stored as records of up to 63 text bytes.
// A record's own key is its blockId, drawn from the user-range counter; the
// description it belongs to is its id, drawn from the description-id
// counter. The two counters run apart.

#include "Db/Schema/Description.h"
#include "Db/Storage/DescriptionRecord.h"
#include "Db/Tables/BasicSystemTable.h"
#include "Lang/TypeName.h"

#include <cstdint>

namespace Db {

class Database;

// Descriptions: current when its id is the row's id (the second word),
// else a new description of the row, which loads every record of it.
template <>
struct TableIteratorTraits<Description> : RowObjectTraits<Description, DescriptionRecord, 1> {};

class DescriptionTable
    : public BasicSystemTable<DescriptionTable, 6, 27, 85, DescriptionRecord, Description, int> {
public:
    // The field of DescriptionRecord::id, which carries an index.
    static constexpr std::int32_t idField = 86;
    // A record without id is one whose description id is none.
    static constexpr std::size_t idWord = 1;

    // An empty "__tblDescriptions" of database; description ids start at
    // 2000001.
    explicit DescriptionTable(Database* database) : BasicSystemTable(database, "__tblDescriptions", 40) {}

    using Table::nextId;
    // The next description id; the counter advances.
    std::int32_t nextId() noexcept;
    // The description-id counter, read and set directly.
    std::int32_t getNextDescriptionId() const noexcept { return m_nextDescriptionId; }
    void setNextDescriptionId(std::int32_t value) noexcept { m_nextDescriptionId = value; }

    // Table::load, then the counters: each range's counter past the last
    // record of the description that ends the range, the description-id
    // counter past the largest stored description id, then raised past
    // the stored description ids as updateNextIds does.
    void open(Database* database, const TableRecord* tableRecord);

    // A new description of that id, loaded; never null.
    Rc::Pointer<Description> getDescription(std::int32_t id);

    // The description id of the record at position of the primary index.
    std::int32_t objectIdAt(const Index::Iterator& position) const { return recordWordAt(position, 1); }

protected:
    ~DescriptionTable() override = default;

private:
    std::int32_t m_nextDescriptionId = 2000001; // the next description id
};

LANG_TYPE_NAME(DescriptionTable, "class Db::DescriptionTable")

} // namespace Db
