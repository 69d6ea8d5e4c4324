#pragma once

// A node of the category tree: a row of __tblCategories in memory.

#include "Db/Storage/CategoryRecord.h"
#include "Lang/TypeName.h"
#include "Rc/IRefCount.h"
#include "Rc/Pointer.h"

#include <cstdint>

namespace Db {

class Database;
class Description;

class Category : public Rc::IRefCount {
public:
    // A new category of the database (null allowed): no id, no parent, no
    // description id, an empty name.
    explicit Category(const Rc::Pointer<Database>& database);

    // A stored row of the database (null allowed), copied whole.
    Category(const CategoryRecord& record, const Rc::Pointer<Database>& database);

    Category(const Category&) = delete;
    Category& operator=(const Category&) = delete;

    Database* getDatabase() const noexcept { return m_database; }

    std::int32_t getId() const noexcept { return m_record.id; }

    // The description the next commit writes; null for none.
    const Rc::Pointer<Description>& getDescription() const noexcept { return m_description; }
    void setDescription(const Rc::Pointer<Description>& description);

    // Writes the row, whatever changed. Without id the category first takes
    // one from the range its parent selects (1 system, 2 application, any
    // other user); a held description is committed and its id becomes
    // descId. The row then replaces the stored row of its id, or is added
    // when none is stored. False without a database or when the write fails.
    bool commit();

    // The stored row; categories carry no modified mark.
    const CategoryRecord& getRecord() const noexcept { return m_record; }
    CategoryRecord& editRecord() noexcept { return m_record; }

protected:
    // Releases the description and forgets the database.
    ~Category();

private:
    Database* m_database;                 // not counted; null allowed
    CategoryRecord m_record;              // the stored row
    Rc::Pointer<Description> m_description; // written by commit; null for none
};

LANG_TYPE_NAME(Category, "class Db::Category")

} // namespace Db
