// Fields written on their own and through sources that refer to each other.

#include "Db/Schema/Field.h"
#include "Db/Schema/Formula.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Tables/FieldTable.h"
#include "Db/Tables/TypeTable.h"

#include "CommitFixture.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using Testing::Builtin::Uint8;

// The word a source's unsigned record field holds while the source has no id, as count does in the
// last test.
constexpr std::uint32_t noIdWord = 0x80000000;

// Adds the field table to the commit fixture; the tests count its rows and compare them with the
// records in memory.
class FieldCommitTest : public Testing::CommitFixture {
public:
    Rc::Pointer<Db::FieldTable> fields() { return m_database->getFieldTable(); }
};

// Goes through what ensureId does in turn: it fails without a database, fails without an owner,
// keeps an id already there, and otherwise draws one from the counter of the owner's category.
TEST_F(FieldCommitTest, EnsureIdDrawsFromTheOwnersCategory)
{
    const Rc::Pointer<Db::Type> owner = schema().type(Db::TYPE_CLASS_STRUCT, "Owner");
    // Set apart so that the id of member can be told to come from this category's counter.
    owner->editRecord().categoryId = 2;

    const Rc::Pointer<Db::Field> loose = Db::Field::create(Testing::nameOf("loose"), Uint8);
    EXPECT_FALSE(loose->ensureId()); // no database

    // The field is bound to a database but belongs to no type, so there is no category to draw
    // from and the id stays unset.
    const Rc::Pointer<Db::Field> orphan = schema().field("orphan", Uint8);
    EXPECT_FALSE(orphan->ensureId());
    EXPECT_EQ(orphan->getId(), Db::noId);

    const Rc::Pointer<Db::Field> numbered = schema().field("numbered", Uint8);
    // An id given by hand is enough: the call succeeds though this field has no owner either.
    numbered->editRecord().id = 2000700;
    EXPECT_TRUE(numbered->ensureId());
    EXPECT_EQ(numbered->getId(), 2000700);

    const Rc::Pointer<Db::Field> member = schema().field("member", Uint8);
    owner->addField(member);
    // getNextId looks without taking, which is why member then gets this very number. The second
    // ensureId returns true again and leaves the id alone.
    const std::int32_t next = fields()->getNextId(2);
    EXPECT_TRUE(member->ensureId());
    EXPECT_EQ(member->getId(), next);
    EXPECT_TRUE(member->ensureId());
    EXPECT_EQ(member->getId(), next);
}

// Each case is refused before anything is written, and the field stays marked.
TEST_F(FieldCommitTest, RefusedFieldsStayMarkedAndWriteNothing)
{
    // The makers are lambdas without captures, as a plain function pointer requires, so they reach
    // the schema and the database through the fixture passed to them.
    struct Case {
        const char* what;
        Rc::Pointer<Db::Field> (*make)(FieldCommitTest& test);
    };
    const Case cases[] = {
        {"no database", [](FieldCommitTest&) { return Db::Field::create(Testing::nameOf("f"), Uint8); }},
        {"no owner and no parentId", [](FieldCommitTest& test) { return test.schema().field("f", Uint8); }},
        {"an owner of another id than parentId",
         [](FieldCommitTest& test) {
             const Rc::Pointer<Db::Type> owner = test.schema().type(Db::TYPE_CLASS_STRUCT, "Owner");
             owner->setId(2000800);
             const Rc::Pointer<Db::Field> field = test.schema().field("f", Uint8);
             owner->addField(field);
             // Set after addField, so that the field sits in an owner with id 2000800 while its
             // record names 2000801.
             field->editRecord().parentId = 2000801;
             return field;
         }},
        {"an owner without id",
         [](FieldCommitTest& test) {
             const Rc::Pointer<Db::Type> owner = test.schema().type(Db::TYPE_CLASS_STRUCT, "Owner");
             // No setId here, unlike the case before: the field has an owner, but there is no id
             // to store as its parent.
             const Rc::Pointer<Db::Field> field = test.schema().field("f", Uint8);
             owner->addField(field);
             return field;
         }},
        {"no value type",
         [](FieldCommitTest& test) {
             const Rc::Pointer<Db::Field> field = Db::Field::create(Testing::nameOf("f"), Db::noId, test.m_database);
             // The parent id is supplied so that the missing value type is what the commit
             // stumbles on.
             field->editRecord().parentId = 2000802;
             return field;
         }},
        {"a synthetic field without formula or formula id",
         [](FieldCommitTest& test) {
             // Value type and parent id are both present; what is missing is the formula that a
             // synthetic field takes its value from.
             const Rc::Pointer<Db::Field> field = test.schema().field("f", Uint8, Db::noId, Db::FIELD_SYNTHETIC);
             field->editRecord().parentId = 2000803;
             return field;
         }},
    };
    for (const Case& c : cases) {
        const Rc::Pointer<Db::Field> field = c.make(*this);
        // Counted after the field is made, so the comparison below covers the commit alone.
        const std::uint32_t rows = rowCount(*fields());
        EXPECT_FALSE(field->commit()) << c.what;
        EXPECT_TRUE(field->isModified()) << c.what;
        // A refused commit does not use up an id: the field still has none and can be committed
        // again once it is completed.
        EXPECT_EQ(field->getId(), Db::noId) << c.what;
        EXPECT_EQ(rowCount(*fields()), rows) << c.what;
    }
}

// a and b give each other's visibility, c gives its own count: each is
// written once, through the commit of whichever comes first.
TEST_F(FieldCommitTest, FieldsThatAreEachOthersSourcesAreWrittenOnce)
{
    struct Case {
        const char* what;
        bool idsGiven; // the fields carry ids before the commit
    };
    // Both rounds run in one database, so the row count is taken anew in each. The ids matter
    // because a source that already has one can be named before it is stored.
    for (const Case& c : {Case{"new fields", false}, Case{"fields with ids", true}}) {
        const Rc::Pointer<Db::Type> type = schema().type(Db::TYPE_CLASS_STRUCT, "Loop");
        const Rc::Pointer<Db::Field> a = schema().field("a", Uint8);
        const Rc::Pointer<Db::Field> b = schema().field("b", Uint8);
        const Rc::Pointer<Db::Field> self = schema().field("c", Uint8);
        if (c.idsGiven) {
            a->editRecord().id = 2000601;
            b->editRecord().id = 2000602;
            self->editRecord().id = 2000603;
        }
        // Makes two loops: a and b name each other, and c names itself. Without a stop, committing
        // the sources first would go round for ever.
        a->setVisibilityField(b);
        b->setVisibilityField(a);
        self->setCountField(self);
        type->addField(a);
        type->addField(b);
        type->addField(self);
        const std::uint32_t rows = rowCount(*fields());

        EXPECT_TRUE(type->commit()) << c.what;
        // Three new rows for three fields, although b goes through a commit twice: the second one
        // updates its row and adds none.
        EXPECT_EQ(rowCount(*fields()), rows + 3) << c.what;
        // Holds in both rounds, because b is written, and so has its id, before a stores its own
        // row.
        EXPECT_EQ(a->getRecord().visibility, static_cast<std::uint32_t>(b->getId())) << c.what;
        // b was written inside a's commit, then again as the next member,
        // when a had its id.
        EXPECT_EQ(b->getRecord().visibility, static_cast<std::uint32_t>(a->getId())) << c.what;
        // A new field draws its id at its own store, after its sources.
        EXPECT_EQ(self->getRecord().count, c.idsGiven ? 2000603u : noIdWord) << c.what;
        for (const auto& field : {a, b, self}) {
            EXPECT_FALSE(field->isModified()) << c.what;
            EXPECT_TRUE(storedAs(*fields(), field->getRecord())) << c.what;
        }
        // The sources hold each other with counts.
        a->setVisibilityField(nullptr);
        b->setVisibilityField(nullptr);
        // c holds itself, a loop of one, so its count could not fall to zero without this.
        self->setCountField(nullptr);
    }
}

} // namespace
