#pragma once

// A number format that fields refer to: a row of __tblFormats in memory.

#include "Db/Storage/FormatRecord.h"
#include "Lang/TypeName.h"
#include "Rc/IRefCount.h"
#include "Rc/Pointer.h"

#include <cstdint>

namespace Xtl {
template <class C>
class FormatSpec;
} // namespace Xtl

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

    // A new format of the database (null allowed), filled from spec.
    static Rc::Pointer<Format> create(const Xtl::FormatSpec<char>& spec, const Rc::Pointer<Database>& database);

    Database* getDatabase() const noexcept { return m_database; }

    // Takes the point style, precision, base, alignment, fill, width, show
    // base and leading zeros from spec; the other members stay. A negative
    // spec precision -n is a digit count: it gives precision 6 in decimal,
    // n in octal, hexadecimal and binary (where a positive one gives 0).
    void setFromSpec(const Xtl::FormatSpec<char>& spec);

    // In each 32-bit half of flags, the bits of the mask take the value's.
    void setFlags(std::uint32_t valueLow, std::uint32_t valueHigh, std::uint32_t maskLow, std::uint32_t maskHigh);

    // Gives the format a user-range id when it has none. False without a
    // database.
    bool ensureId();

    // Writes the row, whatever changed: without id after ensureId as a new
    // row, else in place of the stored row of its id (or as a new row when
    // none is stored). False without a database, or when the write fails.
    bool commit();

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
