// Field and global reads of a database: their type from the stored field,
// their text from the stored names.

#include "Db/Catalogue.h"
#include "Db/FieldRecord.h"
#include "Db/FieldTable.h"
#include "Db/GlobalFixture.h"
#include "Db/Vm/GetFieldExpression.h"
#include "Db/Vm/GetGlobalExpression.h"
#include "Db/Vm/Trees.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace Db::Vm;
using Testing::hex;
using Testing::text;

namespace {

// Stores six fields of one structure and one global in the fixture's database before each test.
// Their ids are what the tests read, and ids that aren't stored show the fallback texts.
class ExpressionNamesTest : public Testing::GlobalFixture {
protected:
    ExpressionNamesTest()
    {
        // The type ids are chosen for the operand type they lead to: 3 and 9 give typeI, 6 and 10
        // give typeU, 11 gives typeF, and 13 gives none.
        const struct {
            std::int32_t id;
            const char* name;
            std::int32_t typeId;
        } members[] = {{2000002, "a", 3},      {2000003, "b", 6},  {2000004, "f", 11},
                       {2000005, "c", 9},      {2000006, "w", 10}, {2000007, "text", 13}};
        for (const auto& m : members)
            storeField(m.id, m.name, m.typeId);
        const Rc::Pointer<Db::Global> limits = newGlobal("Limits", 1000001);
        m_globals->addGlobal(limits);
    }

    // A row of __tblFields: a member of the structure 2000001.
    void storeField(std::int32_t id, const std::string& name, std::int32_t typeId)
    {
        // Starts from a copy of a built-in row, so the columns not set here hold valid values.
        Db::FieldRecord row = Db::builtinFieldRecords[0];
        row.id = id;
        row.parentId = 2000001;
        // Passes the length, because a name that fills the column has no zero to end it.
        row.name.assign(name.data(), name.size());
        row.typeId = typeId;
        // ASSERT_TRUE returns from the function it stands in, so it needs a void function and
        // couldn't be used in the constructor directly.
        ASSERT_TRUE(m_database->getFieldTable()->insertRecord(row).second) << id;
    }

    ExpressionPointer read(std::int32_t id, std::uint8_t defaultType = typeU, const ExpressionPointer& object = nullptr,
                           const ExpressionPointer& index = nullptr)
    {
        return Rc::Heap<GetFieldExpression>::create(m_database.get(), id, defaultType, object, index);
    }
};

TEST_F(ExpressionNamesTest, StoredFieldsGiveTypeAndName)
{
    const struct {
        std::int32_t id;
        std::uint8_t type;
        const char* text;
    } cases[] = {
        {2000002, typeI, ".\"a\""},    {2000003, typeU, ".\"b\""}, {2000004, typeF, ".\"f\""},
        {2000005, typeI, ".\"c\""},    {2000006, typeU, ".\"w\""},
        {2000007, typeU, ".\"text\""}, // no operand type: the default
        {2000099, typeU, ".{id:2000099}"},
    };
    for (const auto& c : cases) {
        // The default type here is typeU, so typeI and typeF in the table can come from the stored
        // field alone.
        const ExpressionPointer node = read(c.id);
        EXPECT_EQ(node->getType(), c.type) << c.id;
        EXPECT_EQ(text(node), c.text) << c.id;
    }
    // The stored type wins over the default typeI: byte 1 of the word is 02, the type of doubles.
    // The last four bytes are the id, 0x001E8484 = 2000004.
    const auto* float32 = dynamic_cast<const GetFieldExpression*>(read(2000004, typeI).get());
    EXPECT_EQ(hex({float32->word()}), "1B 02 00 00 84 84 1E 00");
}

TEST_F(ExpressionNamesTest, ObjectsAndIndexesPrintByNameToo)
{
    EXPECT_EQ(text(read(2000003, typeU, read(2000002), read(2000005))), ".\"a\".\"b\"[.\"c\"]");
    // Built without a field id, the expression prints as ^ after its object.
    EXPECT_EQ(text(Rc::Heap<GetFieldExpression>::create(m_database.get(), typeI, read(2000002))), ".\"a\".^");
}

TEST_F(ExpressionNamesTest, WithoutDatabaseTheIdIsPrintedAndTheDefaultTypeKept)
{
    // The same id gives typeI and the name "a" when the database is passed.
    const ExpressionPointer node = Testing::field(2000002, typeU);
    EXPECT_EQ(node->getType(), typeU);
    EXPECT_EQ(text(node), ".{id:2000002}");
    EXPECT_EQ(text(Rc::Heap<GetGlobalExpression>::create(nullptr, 1000001)), "{id:1000001}");
}

// A name of 256 bytes has no zero after it.
TEST_F(ExpressionNamesTest, AFullLengthNameEndsAtItsLength)
{
    const std::string name(256, 'n');
    // An id the constructor hasn't used, since the insert must succeed.
    storeField(2000010, name, 3);
    EXPECT_EQ(text(read(2000010)), ".\"" + name + "\"");
}

TEST_F(ExpressionNamesTest, GlobalsPrintTheirNameWhenStored)
{
    const auto global = Rc::Heap<GetGlobalExpression>::create(m_database.get(), 1000001);
    EXPECT_EQ(global->getType(), typeI);
    EXPECT_EQ(text(global), "\"Limits\"");
    // 1D is opcode 29, getGlobal, and 0x000F4241 is 1000001.
    EXPECT_EQ(hex({global->word()}), "1D 00 00 00 41 42 0F 00");
    EXPECT_EQ(text(Rc::Heap<GetGlobalExpression>::create(m_database.get(), 1000002)), "{id:1000002}");
}

} // namespace
