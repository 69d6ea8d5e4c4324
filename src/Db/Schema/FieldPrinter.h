#pragma once

// A named printer that fields refer to: a row of __tblFieldPrinters in
// memory. Its id is unsigned; 0xFFFFFFFF is the no-id value.

#include "Db/Storage/FieldPrinterRecord.h"
#include "Lang/TypeName.h"
#include "Mem/CheckedPointer.h"
#include "Rc/IRefCount.h"
#include "Rc/Pointer.h"

#include <cstdint>

namespace Db {

class Database;

class FieldPrinter : public Rc::IRefCount {
public:
    // A new printer of the database (null allowed): id 0xFFFFFFFF, a name of
    // 256 zero bytes.
    explicit FieldPrinter(const Rc::Pointer<Database>& database);

    // A stored row of the database (null allowed), copied whole.
    FieldPrinter(const FieldPrinterRecord& record, const Rc::Pointer<Database>& database);

    FieldPrinter(const FieldPrinter&) = delete;
    FieldPrinter& operator=(const FieldPrinter&) = delete;

    Database* getDatabase() const noexcept { return m_pDatabase.get(); }

    // The id as its table reads it.
    std::uint32_t getId() const noexcept { return static_cast<std::uint32_t>(m_record.id); }

    // Gives the printer a user-range id when it has none (0xFFFFFFFF). False without
    // a database.
    bool assignId();

    // Writes the row, whatever changed: without id after assignId as a new
    // row, else in place of the stored row of its id (or as a new row when
    // none is stored). False without a database, or when the write fails.
    bool commit();

    // The stored row; printers carry no modified mark.
    const FieldPrinterRecord& getRecord() const noexcept { return m_record; }
    FieldPrinterRecord& editRecord() noexcept { return m_record; }

protected:
    ~FieldPrinter();

private:
    Mem::CheckedPointer<Database> m_pDatabase; // not counted
    FieldPrinterRecord m_record;                // the stored row
};

LANG_TYPE_NAME(FieldPrinter, "class Db::FieldPrinter")

} // namespace Db
