#pragma once

// A number format that fields refer to: a row of __tblFormats in memory.

#include "Db/FormatRecord.h"
#include "Lang/TypeName.h"
#include "Rc/IRefCount.h"
#include "Rc/Pointer.h"

#include <cstdint>

namespace Db {

class Database;

class Format : public Rc::IRefCount {
public:
    // The fill and separator of a new format: a blank and a comma.
    static constexpr std::uint16_t defaultFill = 32;
    static constexpr std::uint16_t defaultSeparator = 44;

    // A new format of the database (null allowed): no id, the default fill
    // and separator, every other member 0.
    explicit Format(const Rc::Pointer<Database>& database);

    // A stored row of the database (null allowed), copied whole.
    Format(const FormatRecord& record, const Rc::Pointer<Database>& database);

    Format(const Format&) = delete;
    Format& operator=(const Format&) = delete;

    Database* getDatabase() const noexcept { return m_database; }

    std::int32_t getId() const noexcept { return m_record.id; }

    // The stored row; formats carry no modified mark.
    const FormatRecord& getRecord() const noexcept { return m_record; }
    FormatRecord& editRecord() noexcept { return m_record; }

protected:
    ~Format();

private:
    Database* m_database;  // not counted; null allowed
    FormatRecord m_record; // the stored row
};

LANG_TYPE_NAME(Format, "class Db::Format")

} // namespace Db
