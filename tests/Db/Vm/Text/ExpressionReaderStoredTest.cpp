// Reading formula text against a schema committed to a database file: the
// names resolve through the system tables.

#include "Db/Schema/CommitFixture.h"

#include "Db/Schema/EnumValue.h"
#include "Db/Schema/Field.h"
#include "Db/Schema/Formula.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Tables/TypeTable.h"
#include "Db/Vm/Text/ExpressionReader.h"
#include "Lang/NullPointerException.h"
#include "Support/PublishedMessages.h"
#include "Support/Thrown.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using Testing::Builtin::Int32;
using Testing::Builtin::Uint8;
using Testing::nameOf;

std::string printed(const Db::Vm::ExpressionPointer& tree)
{
    std::ostringstream stream;
    if (tree)
        tree->print(stream);
    return stream.str();
}

// A read of a field that is not stored prints its id, a stored one its name.
std::string id(const Rc::Pointer<Db::Field>& field) { return ".{id:" + std::to_string(field->getId()) + "}"; }

// Rec { a Int32; b Uint8; s S } with the parent P { p Int32 }, S { x Uint8 }
// and the enum E { V = 3 }, committed with ids drawn by the commit.
class ExpressionReaderStoredTest : public Testing::CommitFixture {
protected:
    ExpressionReaderStoredTest()
    {
        p = schema().type(Db::TYPE_CLASS_STRUCT, "P");
        p->addField(schema().field("p", Int32));
        EXPECT_TRUE(p->commit());
        rec = schema().type(Db::TYPE_CLASS_STRUCT, "Rec");
        rec->setReferencedType(p->getId());
        rec->addField(schema().field("a", Int32));
        rec->addField(schema().field("b", Uint8));
        inner = schema().type(Db::TYPE_CLASS_STRUCT, "S");
        inner->addField(schema().field("x", Uint8));
        rec->addField(schema().field("s", inner));
        EXPECT_TRUE(rec->commit());
        const Rc::Pointer<Db::Type> e = schema().type(Db::TYPE_CLASS_ENUM, "E");
        e->addEnumValue(Db::EnumValue::create(3, nameOf("V")));
        EXPECT_TRUE(e->commit());
    }

    Rc::Pointer<Db::Field> member(const Rc::Pointer<Db::Type>& type, const char* name)
    {
        return type->findFieldByName(nameOf(name));
    }

    Rc::Pointer<Db::Type> rec, p, inner; // committed
};

TEST_F(ExpressionReaderStoredTest, WithoutATypeTheFieldTableIsSearched)
{
    Testing::PublishedMessages published;
    Db::Vm::ExpressionReader reader(m_database, nullptr, nullptr);
    EXPECT_EQ(printed(reader.read(".b + 1")), ".\"b\" + 1");
    const std::vector<Testing::Published> expected = {
        {1, "No type context available", "Type info not available to find field \"b\". Performing global search.",
         "Db::Vm::ExpressionReader::onGetThisFieldExpression"},
    };
    EXPECT_EQ(published.messages, expected);
    // A global search that finds its field is a complete read.
    EXPECT_TRUE(reader.succeeded());
}

TEST_F(ExpressionReaderStoredTest, AFieldWithoutIdTakesOne)
{
    const Rc::Pointer<Db::Field> added = schema().field("added", Int32);
    rec->addField(added);
    ASSERT_EQ(added->getId(), Db::noId);
    Db::Vm::ExpressionReader reader(m_database, nullptr, rec);
    const Db::Vm::ExpressionPointer tree = reader.read(".added * 2");
    EXPECT_NE(added->getId(), Db::noId);
    EXPECT_EQ(printed(tree), id(added) + " * 2");

    // Without a database the field cannot take one.
    Testing::Schema loose;
    const Rc::Pointer<Db::Type> type = loose.type(Db::TYPE_CLASS_STRUCT, "Loose");
    type->addField(loose.field("z", Int32));
    Db::Vm::ExpressionReader looseReader(nullptr, nullptr, type);
    EXPECT_EQ(Testing::thrown<Lang::NullPointerException>([&] { looseReader.read(".z"); }),
              Testing::Thrown("Field ID is NULL", "Db::Vm::ExpressionReader::onGetThisFieldExpression"));
}

// After a reopen the types, their members, parents and enum values come
// from the file.
TEST_F(ExpressionReaderStoredTest, NamesResolveAfterAReopen)
{
    reopen();
    const Rc::Pointer<Db::Type> stored = m_database->getTypeTable()->findByName(nameOf("Rec"));
    ASSERT_TRUE(stored);
    Testing::PublishedMessages published;
    Db::Vm::ExpressionReader reader(m_database, nullptr, stored);
    // x is looked up in the type of s, loaded with the field.
    EXPECT_EQ(printed(reader.read(".a + .^.p + E.V - .s.x")), "((.\"a\" + .^.\"p\") + 3I64) - .\"s\".\"x\"");
    EXPECT_TRUE(published.messages.empty());
    EXPECT_TRUE(reader.succeeded());

    const Rc::Pointer<Db::Formula> formula = Db::Formula::compile("E.V * 2", stored, nullptr);
    EXPECT_EQ(formula->evaluate(nullptr).getInt64(), 6);
}

} // namespace
