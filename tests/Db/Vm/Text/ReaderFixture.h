#pragma once

// A database file in the test's own directory with the schema formula texts
// are read against:
//   Rec (5000) { length Uint16; a Int32; b Uint16; f Float32; i Uint8;
//                arr Uint8[3]; s S; timeLengthFlag Uint8 }, parent P
//   S (5001) { x Uint8 }          P (5002) { p Int32 }, no parent
//   E (5003) enum { V = 3 }       M (5004) bitmask { V = 1 }
//   GT (5005) { f Float32; n Int32 } and the global G (7) of type GT
// The types are cached in the type table under their ids, as committed ones
// are, and the global is in the global table's cache. Nothing is stored: the
// fields' ids (9101 up) name no stored field row, so reads take the type the
// reader gives them and print by id.

#include "Db/Schema/EnumValue.h"
#include "Db/Schema/Global.h"
#include "Db/Schema/Schema.h"
#include "Db/Schema/Type.h"
#include "Db/Schema/TypeCache.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Tables/DatabaseFixture.h"
#include "Db/Tables/GlobalTable.h"
#include "Db/Tables/TypeTable.h"
#include "Db/View/Frames.h"
#include "Db/Vm/Text/ExpressionReader.h"
#include "Db/Vm/Tree/Expression.h"
#include "Rc/Heap.h"
#include "Support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace Testing {

class ReaderFixture : public ::testing::Test {
protected:
    static constexpr std::int32_t recId = 5000, sId = 5001, pId = 5002, eId = 5003, mId = 5004, gtId = 5005;
    static constexpr std::int32_t globalId = 7;

    ReaderFixture()
        : database(newDatabase(System::Path(scratch.file("reader.db")))), schema(database.get())
    {
        s = stored(Db::TYPE_CLASS_STRUCT, "S", sId);
        s->addField(withId(schema.field("x", Builtin::Uint8), 9201));

        p = stored(Db::TYPE_CLASS_STRUCT, "P", pId);
        p->addField(withId(schema.field("p", Builtin::Int32), 9301));

        rec = stored(Db::TYPE_CLASS_STRUCT, "Rec", recId);
        rec->setReferencedType(pId);
        rec->addField(withId(schema.field("length", Builtin::Uint16), 9101));
        rec->addField(withId(schema.field("a", Builtin::Int32), 9102));
        rec->addField(withId(schema.field("b", Builtin::Uint16), 9103));
        rec->addField(withId(schema.field("f", Builtin::Float32), 9104));
        rec->addField(withId(schema.field("i", Builtin::Uint8), 9105));
        const Rc::Pointer<Db::Field> arr = withId(schema.field("arr", Builtin::Uint8), 9106);
        arr->editRecord().count = 3;
        rec->addField(arr);
        rec->addField(withId(schema.field("s", s), 9107));
        rec->addField(withId(schema.field("timeLengthFlag", Builtin::Uint8), 9108));

        const Rc::Pointer<Db::Type> e = stored(Db::TYPE_CLASS_ENUM, "E", eId);
        e->addEnumValue(Db::EnumValue::create(3, nameOf("V")));
        const Rc::Pointer<Db::Type> m = stored(Db::TYPE_CLASS_BITMASK, "M", mId);
        m->addEnumValue(Db::EnumValue::create(1, nameOf("V")));

        const Rc::Pointer<Db::Type> gt = stored(Db::TYPE_CLASS_STRUCT, "GT", gtId);
        gt->addField(withId(schema.field("f", Builtin::Float32), 9401));
        gt->addField(withId(schema.field("n", Builtin::Int32), 9402));
        const Rc::Pointer<Db::Global> global = Rc::Heap<Db::Global>::create(database);
        global->editRow().id = globalId;
        global->editRow().name = nameOf("G");
        global->setType(gt);
        database->getGlobalTable()->addGlobal(global);
    }

    // A new type of class kind named name, cached under id.
    Rc::Pointer<Db::Type> stored(std::int32_t kind, const char* name, std::int32_t id)
    {
        const Rc::Pointer<Db::Type> type = schema.type(kind, name);
        type->setId(id);
        database->getTypeTable()->cacheType(type);
        keep.push_back(type);
        return type;
    }

    // The tree text reads to over Rec, printed; "<null>" for none.
    std::string treeOf(const char* text, const Rc::Pointer<Db::TypeCache>& cache = nullptr)
    {
        Db::Vm::ExpressionReader reader(database, cache, rec);
        return printed(reader.read(text));
    }

    static std::string printed(const Db::Vm::ExpressionPointer& tree)
    {
        if (!tree)
            return "<null>";
        std::ostringstream stream;
        tree->print(stream);
        return stream.str();
    }

    // A record of Rec: length 7, a -3, b 5, f 0.5, i 1, arr {10, 20, 30},
    // s.x 7, timeLengthFlag 0.
    Rc::Pointer<Db::ContextFrame> record() const
    {
        return recordFrame(rec, {7, 0, 0xFD, 0xFF, 0xFF, 0xFF, 5, 0, 0, 0, 0, 0x3F, 1, 10, 20, 30, 7, 0});
    }

    ScratchDirectory scratch;                 // holds the database file
    Rc::Pointer<OpenableDatabase> database;   // a new database
    Schema schema;                            // clears the structures' members at the end
    std::vector<Rc::Pointer<Db::Type>> keep;  // every type made, alive while the test runs
    Rc::Pointer<Db::Type> rec, s, p;          // the record type, its member and parent types
};

} // namespace Testing
