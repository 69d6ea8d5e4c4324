#pragma once

// The schema formula texts are read over, built once per process and
// committed in a database of its own (a temporary file):
//   Rec { a Int32; b Uint16; f Float32; i Uint8; arr Uint8[3]; s S },
//   parent P { p Int32 }; S { x Uint8 }; E enum { V = 3 }; the global G of
//   type S;
// and one record of Rec: a -3, b 5, f 0.5, i 1, arr {10, 20, 30}, s.x 7.

#include "Db/Schema/Type.h"
#include "Db/Tables/Database.h"
#include "Db/View/ContextFrame.h"
#include "Rc/Pointer.h"

#include <cstddef>
#include <vector>

namespace Fuzz {

class FormulaSchema {
public:
    FormulaSchema();
    // The members and their types hold each other.
    ~FormulaSchema();

    FormulaSchema(const FormulaSchema&) = delete;
    FormulaSchema& operator=(const FormulaSchema&) = delete;

    // The process's schema, ready for the next text: a text that left a
    // type in the type cache (one it loaded by name and that something
    // still holds) would change what the next text reads, so the schema is
    // then built afresh.
    static FormulaSchema& forNextText();

    const Rc::Pointer<Db::Database>& database() const { return m_database; }
    const Rc::Pointer<Db::Type>& record() const { return m_record; }
    const Rc::Pointer<Db::ContextFrame>& frame() const { return m_frame; }

private:
    // A new type of the application category, kept by the schema.
    Rc::Pointer<Db::Type> type(std::int32_t kind, const char* name);
    // Writes type and its members to the system tables.
    static void commit(const Rc::Pointer<Db::Type>& type);

    Rc::Pointer<Db::Database> m_database;     // the temporary database
    std::vector<Rc::Pointer<Db::Type>> m_types; // every type made
    Rc::Pointer<Db::Type> m_record;           // Rec
    Rc::Pointer<Db::ContextFrame> m_frame;    // the record of Rec
    std::size_t m_cachedTypes = 0;            // the type cache's size once built
};

} // namespace Fuzz
