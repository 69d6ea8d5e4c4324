// Field and global reads of a database: their type from the stored field,
// their text from the stored names.

#include "Db/Schema/GlobalFixture.h"
#include "Db/Vm/Tree/GetFieldExpression.h"
#include "Db/Vm/Tree/GetGlobalExpression.h"
#include "Db/Vm/Tree/Trees.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace Db::Vm;
using Testing::hex;
using Testing::text;

namespace {

// Commits one structure and one global to a database, then checks how field and global read nodes
// type and print themselves. A stored field supplies both its operand type and its quoted name. An
// id that the database does not know, or a node built without a database, falls back to the
// caller's default type and prints as {id:N}. The tests look ids up by member name, because the
// commit draws them, while the global's id is fixed.
class ExpressionNamesTest : public Testing::GlobalFixture {
protected:
    ExpressionNamesTest()
    {
        // Rec { a Int32; b Uint16; f Float32; c Char8; w Char16; text Char8[]; nnn...n Int32 }
        const struct {
            const char* name;
            std::int32_t typeId;
        } members[] = {{"a", 3}, {"b", 6}, {"f", 11}, {"c", 9}, {"w", 10}, {"text", 13}};
        m_struct = m_schema.type(Db::TYPE_CLASS_STRUCT, "Rec");
        for (const auto& m : members)
            m_struct->addField(m_schema.field(m.name, m.typeId));
        // The field starts under the placeholder name "x", then its record is overwritten with all
        // 256 characters. This has to happen before the commit, which stores the name as it stands
        // at that moment.
        const Rc::Pointer<Db::Field> longName = m_schema.field("x", 3);
        longName->editRecord().name.assign(fullLengthName.data(), fullLengthName.size());
        m_struct->addField(longName);
        EXPECT_TRUE(m_struct->commit());
        m_globals->addGlobal(newGlobal("Limits", 1000001));
    }

    // The id the committed member named name took.
    std::int32_t idOf(const std::string& name)
    {
        // A misspelt name yields noId instead of a null dereference, so the mistake shows up as a
        // failed expectation in the calling test.
        const Rc::Pointer<Db::Field> member = m_struct->findFieldByName(Testing::nameOf(name.c_str()));
        return member ? member->getId() : Db::noId;
    }

    ExpressionPointer read(const std::string& name, std::uint8_t defaultType = typeU,
                           const ExpressionPointer& object = nullptr, const ExpressionPointer& index = nullptr)
    {
        return Rc::Heap<GetFieldExpression>::create(m_database.get(), idOf(name), defaultType, object, index);
    }

    // Initialised in the class, so it is ready before the constructor body copies it into the
    // field record.
    const std::string fullLengthName = std::string(256, 'n'); // no zero after it
    Rc::Pointer<Db::Type> m_struct;                            // the committed structure
};

TEST_F(ExpressionNamesTest, StoredFieldsGiveTypeAndName)
{
    const struct {
        const char* name;
        std::uint8_t type;
    } cases[] = {
        {"a", typeI}, {"b", typeU}, {"f", typeF}, {"c", typeI}, {"w", typeU},
        {"text", typeU}, // no operand type: the default
    };
    for (const auto& c : cases) {
        const ExpressionPointer node = read(c.name);
        EXPECT_EQ(node->getType(), c.type) << c.name;
        EXPECT_EQ(text(node), std::string(".\"") + c.name + "\"") << c.name;
    }
    EXPECT_EQ(text(read(fullLengthName)), ".\"" + fullLengthName + "\"");

    // 2999999 is the id of no stored field, so the default type survives and the id stands in for
    // the name.
    const auto unknown = Rc::Heap<GetFieldExpression>::create(m_database.get(), 2999999, typeU, nullptr, nullptr);
    EXPECT_EQ(unknown->getType(), typeU);
    EXPECT_EQ(text(unknown), ".{id:2999999}");

    // The default passed here is typeI, yet the node must report typeF: the stored Float32 wins
    // over the caller's default.
    const ExpressionPointer node = read("f", typeI);
    const auto* float32 = dynamic_cast<const GetFieldExpression*>(node.get());
    ASSERT_TRUE(float32);
    EXPECT_EQ(float32->word().opcode(), 27);
    EXPECT_EQ(float32->word().operandType(), typeF);
    EXPECT_EQ(float32->fieldId(), idOf("f"));
}

TEST_F(ExpressionNamesTest, ObjectsAndIndexesPrintByNameToo)
{
    // The object prints first, then the field, then the index in brackets, each by its own stored
    // name.
    EXPECT_EQ(text(read("b", typeU, read("a"), read("c"))), ".\"a\".\"b\"[.\"c\"]");
    // The overload without a field id makes a parent read, printed as ^ after its object.
    EXPECT_EQ(text(Rc::Heap<GetFieldExpression>::create(m_database.get(), typeI, read("a"))), ".\"a\".^");
}

// A read made from a field object: a committed member reads by its id; one
// added since gets an id first.
TEST_F(ExpressionNamesTest, ReadsOfFieldObjectsTakeTheFieldsId)
{
    const Rc::Pointer<Db::Field> w = m_struct->findFieldByName(Testing::nameOf("w"));
    const auto committed = Rc::Heap<GetFieldExpression>::create(w);
    EXPECT_EQ(committed->fieldId(), w->getId());
    EXPECT_EQ(committed->getType(), typeU);
    EXPECT_EQ(text(committed), ".\"w\"");

    // Added after the constructor's commit, so the field object knows its type, Float32, but no
    // stored record can supply its name.
    const Rc::Pointer<Db::Field> added = m_schema.field("added", 11);
    m_struct->addField(added);
    const auto fresh = Rc::Heap<GetFieldExpression>::create(added);
    EXPECT_NE(added->getId(), Db::noId);
    EXPECT_EQ(fresh->fieldId(), added->getId());
    EXPECT_EQ(fresh->getType(), typeF);
    EXPECT_EQ(text(fresh), ".{id:" + std::to_string(added->getId()) + "}"); // not stored yet
}

TEST_F(ExpressionNamesTest, WithoutDatabaseTheIdIsPrintedAndTheDefaultTypeKept)
{
    // The default typeU is kept although a is an Int32, which would read as typeI with a database.
    const ExpressionPointer node = Testing::field(idOf("a"), typeU);
    EXPECT_EQ(node->getType(), typeU);
    EXPECT_EQ(text(node), ".{id:" + std::to_string(idOf("a")) + "}");
    EXPECT_EQ(text(Rc::Heap<GetGlobalExpression>::create(nullptr, 1000001)), "{id:1000001}");
}

TEST_F(ExpressionNamesTest, GlobalsPrintTheirNameWhenStored)
{
    const auto global = Rc::Heap<GetGlobalExpression>::create(m_database.get(), 1000001);
    EXPECT_EQ(global->getType(), typeI);
    EXPECT_EQ(text(global), "\"Limits\"");
    // The last four bytes are the global's id, low byte first: 1000001 is 0x000F4241, hence 41 42
    // 0F 00.
    EXPECT_EQ(hex({global->word()}), "1D 00 00 00 41 42 0F 00");
    EXPECT_EQ(text(Rc::Heap<GetGlobalExpression>::create(m_database.get(), 1000002)), "{id:1000002}");
}

} // namespace
