/*
 * Checks how a field list places fields, where the index of an entry is the position in the
 * field's record. Insert reads the position and fills any gap before it with null, while append
 * writes the next index into the record. Both ignore a null field.
 */
#include "Db/Schema/Field.h"
#include "Db/Schema/FieldList.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Schema/Type.h"
#include "Lang/Exception.h"
#include "Rc/Heap.h"
#include "Db/Schema/Schema.h"
#include "Support/Thrown.h"

#include <gtest/gtest.h>

namespace {

using Testing::Schema;
namespace Builtin = Testing::Builtin;

// A Uint8 field whose record already carries the position that insert reads.
Rc::Pointer<Db::Field> at(Schema& schema, const char* name, std::uint32_t position)
{
    const Rc::Pointer<Db::Field> field = schema.field(name, Builtin::Uint8);
    field->editRecord().position = position;
    return field;
}

TEST(FieldList, InsertLeavesGapsAndRefusesATakenPosition)
{
    Schema schema;
    Db::FieldList list;
    list.insert(at(schema, "c", 3));
    // Position 3 in an empty list makes four entries, of which 0 to 2 are null.
    ASSERT_EQ(list.entries().size(), 4u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(list.entries()[i], nullptr) << i;

    const Rc::Pointer<Db::Field> a = at(schema, "a", 1);
    list.insert(a);
    list.insert(at(schema, "d", 4)); // at the end: appended
    list.insert(nullptr);
    // Four entries plus d; a went into the gap at 1, and the null insert added nothing.
    EXPECT_EQ(list.entries().size(), 5u);
    EXPECT_EQ(list.entries()[1], a);

    const Rc::Pointer<Db::Type> owner = schema.type(Db::TYPE_CLASS_STRUCT, "T");
    const Rc::Pointer<Db::Field> b = at(schema, "b", 1);
    // The error names the type, so the refused field needs a parent whose name can be read.
    b->setParentType(owner.get());
    EXPECT_EQ(Testing::thrown<Lang::Exception>([&] { list.insert(b); }),
              (Testing::Thrown{"Fields \"a\" and \"b\" have the same position in type \"T\"", "Db::FieldList::insert"}));
    EXPECT_EQ(list.entries()[1], a);
    list.clear();
}

TEST(FieldList, AppendNumbersPositions)
{
    Schema schema;
    Db::FieldList list;
    list.insert(at(schema, "gap", 1));
    const Rc::Pointer<Db::Field> field = Rc::Heap<Db::Field>::create(nullptr);
    // A wrong position on purpose: append replaces it with 2, the size of the list when it holds a
    // gap at 0 and a field at 1.
    field->editRecord().position = 9;
    list.append(field);
    list.append(nullptr);
    EXPECT_EQ(field->getRecord().position, 2u);
    // The position is part of the stored record, so changing it marks the field.
    EXPECT_TRUE(field->isModified());
    EXPECT_EQ(list.entries().size(), 3u);
}

} // namespace
