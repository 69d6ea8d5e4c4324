#pragma once

// A named printer that types refer to: a row of __tblTypePrinters in
// memory. Its id is unsigned; 0xFFFFFFFF is the no-id value.

#include "Db/Storage/TypePrinterRecord.h"
#include "Lang/TypeName.h"
#include "Mem/CheckedPointer.h"
#include "Rc/IRefCount.h"
#include "Rc/Pointer.h"

#include <cstdint>

namespace Db {

class Database;

class TypePrinter : public Rc::IRefCount {
public:
    // A new printer of the database (null allowed): id 0xFFFFFFFF, a name of
    // 256 zero bytes.
    explicit TypePrinter(const Rc::Pointer<Database>& database);

    // A stored row of the database (null allowed), copied whole.
    TypePrinter(const TypePrinterRecord& record, const Rc::Pointer<Database>& database);

    TypePrinter(const TypePrinter&) = delete;
    TypePrinter& operator=(const TypePrinter&) = delete;

    Database* getDatabase() const noexcept { return m_pDatabase.get(); }

    // The id as its table reads it.
    std::uint32_t getId() const noexcept { return static_cast<std::uint32_t>(m_record.id); }

    // The stored row; printers carry no modified mark.
    const TypePrinterRecord& getRecord() const noexcept { return m_record; }
    TypePrinterRecord& editRecord() noexcept { return m_record; }

protected:
    ~TypePrinter();

private:
    Mem::CheckedPointer<Database> m_pDatabase; // not counted
    TypePrinterRecord m_record;                // the stored row
};

LANG_TYPE_NAME(TypePrinter, "class Db::TypePrinter")

} // namespace Db
