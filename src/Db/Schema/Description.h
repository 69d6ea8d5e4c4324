#pragma once

// A text of any length, stored as a chain of 72-byte rows of
// __tblDescriptions that share one description id. The text is the
// concatenation of the rows' texts in ascending blockId order.

#include "Db/Storage/DescriptionRecord.h"
#include "Lang/TypeName.h"
#include "Rc/IRefCount.h"
#include "Rc/Pointer.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace Db {

class Database;

class Description : public Rc::IRefCount {
public:
    // The rows of one description by their blockId; a row whose blockId is
    // already present is not added again.
    using Records = std::map<std::int32_t, DescriptionRecord>;

    // A new description of the database (null allowed): no id, no rows, an
    // empty text.
    explicit Description(const Rc::Pointer<Database>& database);

    // The stored description id of the database, loaded.
    Description(std::int32_t id, const Rc::Pointer<Database>& database);

    // The description a stored row belongs to (its id), loaded whole.
    Description(const DescriptionRecord& record, const Rc::Pointer<Database>& database);

    Description(const Description&) = delete;
    Description& operator=(const Description&) = delete;

    // Makes description hold a new, empty description of database, releasing
    // what it held.
    static void assign(Rc::Pointer<Description>& description, const Rc::Pointer<Database>& database);

    Database* getDatabase() const noexcept { return m_database; }

    // The description id; no id until the first commit gives one.
    std::int32_t getId() const noexcept { return m_id; }

    // Replaces the text with narrow (Windows-1252) text, converted to UTF-8;
    // the text ends at its first zero byte. Nothing is written before commit.
    void setText(std::string_view text);

    // The text, UTF-8.
    const std::string& getText() const noexcept { return m_text; }

    // The blockId of the first row, or no id without rows.
    std::int32_t getFirstBlockId() const noexcept;

    // The rows as last loaded or committed.
    const Records& getRecords() const noexcept { return m_records; }

    // Reads every row of the id from __tblDescriptions into the row set and
    // makes the text their texts joined in blockId order; a text without a
    // zero byte is taken whole. A row shorter than DescriptionRecord throws
    // Lang::InsufficientBufferException and leaves the description as it
    // was. Without a database, Lang::NullPointerException "Db Pointer is
    // NULL".
    void load();

    // Writes the whole text: without id the description takes the next
    // description id first. The text goes in pieces of at most 63 bytes,
    // ending on character boundaries, into the rows in blockId order; rows
    // left over get an empty text and stay, pieces left over go into new rows
    // whose blockIds come from the table's user-range counter. An empty text
    // takes an id and writes no row. True when every write succeeded. Without
    // a database, Lang::NullPointerException "Db Pointer is NULL".
    bool commit();

protected:
    ~Description();

private:
    // The database, or Lang::NullPointerException "Db Pointer is NULL" from
    // function.
    Database& database(const char* function) const;

    Database* m_database;  // not counted; null allowed
    std::int32_t m_id;     // description id, or no id
    Records m_records;     // the stored rows by blockId
    std::string m_text;    // UTF-8
};

LANG_TYPE_NAME(Description, "class Db::Description")

} // namespace Db
