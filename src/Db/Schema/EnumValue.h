#pragma once

// One named value of an enumeration or bitmask type: a row of
// __tblEnumValues in memory.

#include "Db/Storage/EnumValueRecord.h"
#include "Db/Storage/RecordText.h"
#include "Lang/TypeName.h"
#include "Rc/IRefCount.h"
#include "Rc/Pointer.h"

#include <cstdint>

namespace Db {

class Database;
class Type;

class EnumValue : public Rc::IRefCount {
public:
    // A new value of the database (null allowed): no ids, value 0, no name.
    explicit EnumValue(const Rc::Pointer<Database>& database);

    // A stored row of the database (null allowed), copied whole; no owner.
    EnumValue(const EnumValueRecord& record, const Rc::Pointer<Database>& database);

    EnumValue(const EnumValue&) = delete;
    EnumValue& operator=(const EnumValue&) = delete;

    // A new value with that number and name.
    static Rc::Pointer<EnumValue> create(std::int64_t value, const NameText& name,
                                         const Rc::Pointer<Database>& database = nullptr);

    // Binds the value to a database; no count is taken.
    void setDatabase(Database* database) noexcept { m_database = database; }
    Database* getDatabase() const noexcept { return m_database; }

    std::int32_t getId() const noexcept { return m_record.id; }

    // Binds the value to its owner (null unbinds); a type's id becomes
    // parentId. No count is taken.
    void setType(Type* type) noexcept;
    // The owner bound by setType, else the type of parentId from the type
    // table (not kept); null without either or without a database.
    Rc::Pointer<Type> getType() const;
    // Unbinds the value when type is its owner, taking no count on it (the
    // owner may be in its destructor).
    void detachFrom(const Type* type) noexcept;

    // Gives the value an id when it has none, from the range of its owner's
    // category. False without a database. An owner must be bound
    // (setType) or found by parentId (getType); otherwise
    // Lang::NullPointerException.
    bool ensureId();

    // Writes the row, whatever changed: without id after ensureId as a new
    // row, else in place of the stored row of its id (or as a new row when
    // none is stored). False without a database, or when the write fails.
    bool commit();

    // The stored row; enum values carry no modified mark.
    const EnumValueRecord& getRecord() const noexcept { return m_record; }
    EnumValueRecord& editRecord() noexcept { return m_record; }

protected:
    ~EnumValue();

private:
    Database* m_database;     // not counted; null allowed
    Type* m_type = nullptr;   // the owner, not counted
    EnumValueRecord m_record; // the stored row
};

LANG_TYPE_NAME(EnumValue, "class Db::EnumValue")

} // namespace Db
