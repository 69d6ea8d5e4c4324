// Types written with everything they refer to, read back from the file.

#include "Db/Schema/Description.h"
#include "Db/Schema/EnumValue.h"
#include "Db/Schema/Field.h"
#include "Db/Schema/Format.h"
#include "Db/Schema/Formula.h"
#include "Db/Schema/Type.h"
#include "Db/Schema/Unit.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Tables/DescriptionTable.h"
#include "Db/Tables/EnumValueTable.h"
#include "Db/Tables/FieldTable.h"
#include "Db/Tables/FormatTable.h"
#include "Db/Tables/FormulaTable.h"
#include "Db/Tables/TypeTable.h"
#include "Db/Tables/UnitTable.h"
#include "Lang/NullPointerException.h"

#include "CommitFixture.h"
#include "Support/Thrown.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using Testing::Builtin::Uint8;
using Testing::Builtin::Uint16;
using Testing::nameOf;

// Both bounds belong to the range below them: 1000000 is still an id of category 1, and 1000001 is
// the first of category 2. Types whose category the test leaves alone are expected above
// applicationBound.
constexpr std::int32_t systemBound = 1000000;
constexpr std::int32_t applicationBound = 2000000;

// Byte code of a formula pushing the i constant value, behind its tag.
Db::Formula::Instructions constantWords(std::uint8_t value)
{
    // The first word stays zeroed, and value is the fifth of the eight numbers of the second. Two
    // calls with different values thus differ in one number, which is enough to tell their
    // formulas apart after a reopen.
    return {Db::Vm::Word{}, Db::Vm::Word{{1, 0x10, 0, 0, value, 0, 0, 0}}};
}

// The sizes are compared first so that memcmp never reads past the end of the shorter list.
bool sameWords(const Db::Formula::Instructions& a, const Db::Formula::Instructions& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Db::Vm::Word)) == 0;
}

// Adds a formula maker and table shortcuts to the commit fixture. They are public because the
// spoil functions further down reach them through a TypeCommitTest reference, which the rules for
// protected members would not allow from a test class derived from it.
class TypeCommitTest : public Testing::CommitFixture {
public:
    // The formula comes back uncommitted. Its id is drawn when a type that uses it is committed,
    // or when the caller commits it directly.
    Rc::Pointer<Db::Formula> formula(std::uint8_t value)
    {
        const Rc::Pointer<Db::Formula> made = Rc::Heap<Db::Formula>::create(m_database);
        made->setInstructions(constantWords(value));
        return made;
    }

    // Asks m_database at each call and keeps no table, so a call after reopen() reads from
    // whatever database m_database holds by then.
    Rc::Pointer<Db::TypeTable> types() { return m_database->getTypeTable(); }
    Rc::Pointer<Db::FieldTable> fields() { return m_database->getFieldTable(); }
};

// What a committed schema wrote, taken from the objects before the close.
struct Written {
    std::vector<Db::TypeRecord> types;
    // The members of inner, choice and outer one after another, each in list order. The check
    // after the reopen walks the types in the same order with one running index, so the order of
    // filling matters.
    std::vector<Db::FieldRecord> fields;
    // Only one enumeration is written, so index i here is also index i in its value list.
    std::vector<Db::EnumValueRecord> values;
    // Print formats and print arguments are descriptions too and share this map with the plain
    // ones.
    std::map<std::int32_t, std::string> descriptions;             // id -> text
    std::map<std::int32_t, Db::Formula::Instructions> formulas;  // id -> words
};

// Only the unit and outer are committed by hand; the nested types, members, texts, formulas and
// the format have to follow from outer. The test first checks the ids and references in the
// objects, then copies the records, reopens the file and compares the copies with the stored rows
// and with the types loaded from them.
TEST_F(TypeCommitTest, ASchemaIsWrittenBottomUpAndReadsBackAfterAReopen)
{
    Testing::Schema& s = schema();

    // A nested structure of the system category.
    const Rc::Pointer<Db::Type> inner = s.type(Db::TYPE_CLASS_STRUCT, "Inner");
    // The category has to be set before the commit, because it decides the range from which the
    // new id is drawn.
    inner->editRecord().categoryId = 1;
    inner->addField(s.field("lo", Uint8));
    inner->addField(s.field("hi", Uint8));

    // An enumeration of the application category.
    const Rc::Pointer<Db::Type> colour = s.type(Db::TYPE_CLASS_ENUM, "Colour");
    colour->editRecord().categoryId = 2;
    colour->setDescription("a colour");
    const char* const colourNames[] = {"red", "green", "blue"};
    for (std::int64_t value = 0; value < 3; ++value)
        colour->addEnumValue(Db::EnumValue::create(value, nameOf(colourNames[value])));

    // A union of two conditioned members and a default member of its own id.
    const Rc::Pointer<Db::Type> choice = s.type(Db::TYPE_CLASS_UNION, "Choice");
    constexpr std::int32_t defaultId = 2100000;
    // The union names its default member by id, so d must be given the same id by hand. The commit
    // is expected to keep it and not draw another.
    choice->setDefaultField(defaultId);
    const Rc::Pointer<Db::Field> x = s.field("x", Uint16);
    // Conditions are set before the members join the union, and they differ, since a union refuses
    // a second member with a condition it already has.
    x->setCondition(1);
    const Rc::Pointer<Db::Field> y = s.field("y", Uint16);
    y->setCondition(2);
    const Rc::Pointer<Db::Field> d = s.field("d", Uint16);
    d->editRecord().id = defaultId;
    choice->addField(x);
    choice->addField(y);
    choice->addField(d);

    const Rc::Pointer<Db::Unit> unit = Rc::Heap<Db::Unit>::create(m_database);
    // A field holds its unit as a bare id, so the unit needs one before items is filled in. The
    // format is handed over as an object and gets its id during the commit of outer.
    ASSERT_TRUE(unit->commit());
    const Rc::Pointer<Db::Format> format = Rc::Heap<Db::Format>::create(m_database);
    format->editRecord().precision = 3;

    const Rc::Pointer<Db::Type> outer = s.type(Db::TYPE_CLASS_STRUCT, "Outer");
    outer->setDescription("an outer record");
    outer->setPrintFormat("%d items");
    outer->setPrintArg("items");
    const Rc::Pointer<Db::Field> kind = s.field("kind", Uint8);
    kind->setDescription("which member");
    kind->setFormat(format);
    const Rc::Pointer<Db::Field> nested = s.field("inner", inner);
    const Rc::Pointer<Db::Field> shade = s.field("colour", colour);
    const Rc::Pointer<Db::Field> chosen = s.field("choice", choice);
    // kind has no id yet. The member keeps the field itself, and the commit has to turn it into
    // the id that the record stores.
    chosen->setDescriminatorField(kind);
    const Rc::Pointer<Db::Field> items = s.field("items", Uint16);
    // This formula pushes 4 and the one for total pushes 9, so swapped formula ids would show up
    // as wrong words after the reopen.
    const Rc::Pointer<Db::Formula> count = formula(4);
    items->setCountFormula(count);
    items->editRecord().unitId = unit->getId();
    const Rc::Pointer<Db::Field> total = s.field("total", Uint16);
    const Rc::Pointer<Db::Formula> sum = formula(9);
    total->setSyntheticFormula(sum);
    for (const auto& member : {kind, nested, shade, chosen, items, total})
        outer->addField(member);
    // Positions out of order are renumbered in list order.
    shade->editRecord().position = 9;
    // shade stands third and items fifth in the list, so neither 9 nor 1 fits its place. After the
    // commit they are expected at 2 and 4.
    items->editRecord().position = 1;

    // Counted beforehand because the table need not be empty. The commit should add four rows:
    // inner, colour, choice and outer. The built-in types used by the members add none.
    const std::uint32_t typeRowsBefore = rowCount(*types());
    ASSERT_TRUE(outer->commit());

    // Every type was written once, and each one is the cached object of its id.
    EXPECT_EQ(rowCount(*types()), typeRowsBefore + 4);
    for (const auto& type : {inner, colour, choice, outer}) {
        EXPECT_FALSE(type->isModified()) << Testing::textOf(type->getName());
        // Compares pointers, not contents: a second object with an equal record would pass a
        // comparison of values but would miss later edits.
        EXPECT_EQ(types()->findCachedType(type->getId()).get(), type.get()) << Testing::textOf(type->getName());
    }

    // Ids from the ranges of the categories.
    EXPECT_GT(inner->getId(), 0);
    EXPECT_LE(inner->getId(), systemBound);
    EXPECT_GT(colour->getId(), systemBound);
    EXPECT_LE(colour->getId(), applicationBound);
    EXPECT_GT(choice->getId(), applicationBound);
    EXPECT_GT(outer->getId(), applicationBound);
    // The fields set no category of their own. Their ids, like those of the enumeration values
    // below, come from the range of the type they belong to.
    for (const Rc::Pointer<Db::Field>& field : {inner->getFieldAt(0), inner->getFieldAt(1)}) {
        EXPECT_GT(field->getId(), 0);
        EXPECT_LE(field->getId(), systemBound);
    }
    EXPECT_EQ(d->getId(), defaultId);
    for (const Rc::Pointer<Db::EnumValue>& value : colour->getEnumValueList()->entries()) {
        EXPECT_GT(value->getId(), systemBound);
        EXPECT_LE(value->getId(), applicationBound);
        EXPECT_EQ(value->getRecord().parentId, colour->getId());
    }

    // Members: bound to the new id, renumbered, their value types' and
    // sources' ids taken.
    std::uint32_t position = 0;
    for (const auto& member : {kind, nested, shade, chosen, items, total}) {
        EXPECT_FALSE(member->isModified());
        EXPECT_GT(member->getId(), applicationBound);
        EXPECT_EQ(member->getRecord().parentId, outer->getId());
        EXPECT_EQ(member->getRecord().position, position++);
    }
    EXPECT_EQ(nested->getTypeId(), inner->getId());
    EXPECT_EQ(shade->getTypeId(), colour->getId());
    EXPECT_EQ(chosen->getTypeId(), choice->getId());
    EXPECT_EQ(chosen->getRecord().descriminator, kind->getId());
    // Needed before the next comparison, which would also hold if both sides had been left without
    // an id.
    EXPECT_NE(count->getId(), Db::noId);
    // With a count formula the count column holds the formula's id instead of a number of
    // elements. The column is unsigned, hence the cast.
    EXPECT_EQ(items->getRecord().count, static_cast<std::uint32_t>(count->getId()));
    // For a synthetic member the length column holds the id of its formula, not a size.
    EXPECT_EQ(total->getRecord().length, sum->getId());
    EXPECT_EQ(total->getRecord().offset, 0);
    EXPECT_NE(format->getId(), Db::noId);
    EXPECT_EQ(kind->getRecord().formatId, format->getId());
    EXPECT_EQ(outer->getRecord().descId, outer->getDescription()->getId());
    EXPECT_EQ(outer->getRecord().printFormatId, outer->getPrintFormat()->getId());
    EXPECT_EQ(outer->getRecord().printArgId, outer->getPrintArg()->getId());
    EXPECT_EQ(kind->getRecord().descId, kind->getDescription()->getId());
    EXPECT_EQ(colour->getRecord().descId, colour->getDescription()->getId());

    Written written;
    for (const auto& type : {inner, colour, choice, outer}) {
        written.types.push_back(type->getRecord());
        // The enumeration has values in place of fields, so its rows are gathered separately
        // below.
        if (type->getKind() != Db::TYPE_CLASS_ENUM)
            for (const Rc::Pointer<Db::Field>& field : type->getFieldList()->entries())
                written.fields.push_back(field->getRecord());
    }
    for (const Rc::Pointer<Db::EnumValue>& value : colour->getEnumValueList()->entries())
        written.values.push_back(value->getRecord());
    for (const auto& description : {outer->getDescription(), outer->getPrintFormat(), outer->getPrintArg(),
                                    kind->getDescription(), colour->getDescription()})
        written.descriptions[description->getId()] = description->getText();
    written.formulas[count->getId()] = count->getInstructions();
    written.formulas[sum->getId()] = sum->getInstructions();
    const Db::FormatRecord formatRow = format->getRecord();
    const Db::UnitRecord unitRow = unit->getRecord();

    reopen();

    // The raw rows are compared before any type is loaded from them, so a row that was stored
    // wrongly shows here and not first as a wrong member list.
    for (const Db::TypeRecord& row : written.types)
        EXPECT_TRUE(storedAs(*types(), row)) << Testing::textOf(row.name);
    for (const Db::FieldRecord& row : written.fields)
        EXPECT_TRUE(storedAs(*fields(), row)) << Testing::textOf(row.name);
    for (const Db::EnumValueRecord& row : written.values)
        EXPECT_TRUE(storedAs(*m_database->getEnumValueTable(), row)) << Testing::textOf(row.name);
    EXPECT_TRUE(storedAs(*m_database->getFormatTable(), formatRow));
    EXPECT_TRUE(storedAs(*m_database->getUnitTable(), unitRow));
    for (const auto& [id, text] : written.descriptions) {
        const Rc::Pointer<Db::Description> description = m_database->getDescriptionTable()->getDescription(id);
        // The next line reads through the pointer, so the test has to stop here if the row is
        // missing.
        ASSERT_TRUE(description) << id;
        EXPECT_EQ(description->getText(), text);
    }
    for (const auto& [id, words] : written.formulas) {
        const Rc::Pointer<Db::Formula> stored = m_database->getFormulaTable()->getFormula(id);
        ASSERT_TRUE(stored) << id;
        EXPECT_TRUE(sameWords(stored->getInstructions(), words)) << id;
    }

    // The types of the reopened file hold the same members and values.
    std::size_t field = 0;
    for (const Db::TypeRecord& row : written.types) {
        const Rc::Pointer<Db::Type> type = types()->getType(row.id);
        ASSERT_TRUE(type) << row.id;
        if (row.typeClass == Db::TYPE_CLASS_ENUM) {
            const auto& values = type->getEnumValueList()->entries();
            // Stops at a wrong count, because the loop indexes written.values by the position in
            // the loaded list.
            ASSERT_EQ(values.size(), written.values.size());
            for (std::size_t i = 0; i < values.size(); ++i)
                EXPECT_EQ(std::memcmp(&values[i]->getRecord(), &written.values[i], sizeof(Db::EnumValueRecord)), 0);
            continue;
        }
        for (const Rc::Pointer<Db::Field>& member : type->getFieldList()->entries()) {
            // Guards the index on the next line against a type that loads more members than were
            // written.
            ASSERT_LT(field, written.fields.size());
            EXPECT_EQ(std::memcmp(&member->getRecord(), &written.fields[field++], sizeof(Db::FieldRecord)), 0)
                << Testing::textOf(member->getName());
        }
        type->clearFieldList();
    }
    // The other half of the guard in the loop: members missing after the reopen would leave the
    // index short of the end.
    EXPECT_EQ(field, written.fields.size());
}

TEST_F(TypeCommitTest, AnUnmarkedTypeWritesNothingAndAChangedOneIsRewrittenInPlace)
{
    const Rc::Pointer<Db::Type> type = schema().type(Db::TYPE_CLASS_STRUCT, "Pair");
    // An id chosen by hand, above applicationBound, which the commit keeps. The test can then look
    // the row up by a known number.
    type->setId(2000500);
    type->addField(schema().field("a", Uint8));
    type->addField(schema().field("b", Uint8));
    ASSERT_TRUE(type->commit());
    // An id set beforehand is cached as well as a drawn one.
    EXPECT_EQ(types()->findCachedType(2000500).get(), type.get());
    const std::uint32_t typeRows = rowCount(*types());
    const std::uint32_t fieldRows = rowCount(*fields());

    // A commit with nothing to write still reports success.
    EXPECT_TRUE(type->commit());
    EXPECT_EQ(rowCount(*types()), typeRows);
    EXPECT_EQ(rowCount(*fields()), fieldRows);

    // Changing the name marks the type again. Its row already exists under this id, so it is
    // updated and neither table grows.
    type->setName(nameOf("Couple"));
    ASSERT_TRUE(type->commit());
    EXPECT_EQ(rowCount(*types()), typeRows);
    EXPECT_EQ(rowCount(*fields()), fieldRows);
    EXPECT_TRUE(storedAs(*types(), type->getRecord()));
    // Reads the name from the stored row. The object would show the new name even if nothing had
    // reached the table.
    EXPECT_EQ(Testing::textOf(storedRow(*types(), 2000500)->name), "Couple");
}

TEST_F(TypeCommitTest, AMemberPointingToItsOwnStructureDoesNotWriteItAgain)
{
    const Rc::Pointer<Db::Type> node = schema().type(Db::TYPE_CLASS_STRUCT, "Node");
    const Rc::Pointer<Db::Field> value = schema().field("value", Uint16);
    const Rc::Pointer<Db::Field> next = schema().field("next", node);
    // As a pointer the member does not contain the structure. By value, node would hold itself and
    // have no length.
    next->editRecord().ptr = 1;
    node->addField(value);
    node->addField(next);
    const std::uint32_t typeRows = rowCount(*types());

    ASSERT_TRUE(node->commit());
    // The commit meets node a second time as the type of next, while node is still marked. One new
    // row shows that it does not start over.
    EXPECT_EQ(rowCount(*types()), typeRows + 1);
    // next names node both as its type and as its owner, and the id for both columns did not exist
    // before this commit.
    EXPECT_EQ(next->getTypeId(), node->getId());
    EXPECT_EQ(next->getRecord().parentId, node->getId());
    // The 16 bits of value are followed directly by one pointer, whose width the database decides.
    EXPECT_EQ(node->getRecord().length, 16 + m_database->getPointerWidth());
    EXPECT_TRUE(storedAs(*fields(), next->getRecord()));
    EXPECT_TRUE(storedAs(*types(), node->getRecord()));
}

TEST_F(TypeCommitTest, ATypeWithoutDatabaseStaysMarked)
{
    // A schema made without a database: the type has no tables to write to. The commit returns
    // false instead of throwing and draws no id.
    Testing::Schema detached;
    const Rc::Pointer<Db::Type> type = detached.type(Db::TYPE_CLASS_STRUCT, "Loose");
    type->addField(detached.field("a", Uint8));
    EXPECT_FALSE(type->commit());
    EXPECT_TRUE(type->isModified());
    EXPECT_EQ(type->getId(), Db::noId);
}

TEST_F(TypeCommitTest, AGapInTheMemberListThrowsAndLeavesTheTypeMarked)
{
    const Rc::Pointer<Db::Type> type = schema().type(Db::TYPE_CLASS_STRUCT, "Gapped");
    type->setId(2000400);
    type->addField(schema().field("first", Uint8));
    const Rc::Pointer<Db::Field> third = schema().field("third", Uint8);
    third->editRecord().position = 2;
    third->setParentType(type.get());
    // Goes straight to the list, bypassing addField, so position 2 is kept and place 1 stays
    // empty. That is also why the owner is set by hand above.
    type->getFieldList()->insert(third);
    const std::uint32_t typeRows = rowCount(*types());
    const std::uint32_t fieldRows = rowCount(*fields());

    // The exception comes from reading through the empty pointer at place 1.
    EXPECT_EQ(Testing::thrown<Lang::NullPointerException>([&] { type->commit(); }),
              Testing::Thrown("NULL class Db::Field pointer", "Rc::Pointer<class Db::Field>::operator ->"));
    EXPECT_TRUE(type->isModified());
    EXPECT_EQ(rowCount(*types()), typeRows);
    // Not even first, which stands before the gap, has been written: the gap is met before any
    // member row goes out.
    EXPECT_EQ(rowCount(*fields()), fieldRows);
}

// Each case makes the second member of a structure fail; the type stays
// marked and what was written before stays written.
TEST_F(TypeCommitTest, AFailingMemberLeavesTheTypeMarkedAndEarlierWritesInPlace)
{
    struct Case {
        const char* what;
        // Makes member fail to commit; the fixture's test object alongside.
        void (*spoil)(TypeCommitTest& test, const Rc::Pointer<Db::Field>& member);
        // The count includes the row of first, which is written ahead of the failing member, and
        // the members of any nested type written on the way.
        std::uint32_t fieldsWritten; // rows the failed commit leaves in __tblFields
    };
    const Case cases[] = {
        {"a source field whose owner disagrees with its parentId",
         [](TypeCommitTest& test, const Rc::Pointer<Db::Field>& member) {
             const Rc::Pointer<Db::Type> other = test.schema().type(Db::TYPE_CLASS_STRUCT, "Other");
             other->setId(2000900);
             const Rc::Pointer<Db::Field> source = test.schema().field("n", Uint8);
             source->setParentType(other.get());
             // The owner set above has the id 2000900, so the source contradicts its own owner and
             // the commit refuses it.
             source->editRecord().parentId = 2000901;
             member->setCountField(source);
         },
         1},
        {"a union-typed member whose discriminator gets no id",
         [](TypeCommitTest& test, const Rc::Pointer<Db::Field>& member) {
             // The union itself is written before the member fails.
             const Rc::Pointer<Db::Type> choice = test.schema().type(Db::TYPE_CLASS_UNION, "Either");
             // The row of u goes out with the union. Together with first that makes the two rows
             // expected here.
             choice->addField(test.schema().field("u", Uint8));
             member->setType(choice);
             member->setDescriminatorField(nullptr);
         },
         2},
        {"a failing formula commit",
         [](TypeCommitTest& test, const Rc::Pointer<Db::Field>& member) {
             // A stored formula whose record is bent so that its update is
             // refused, and the next record id pointed at that record.
             const Rc::Pointer<Db::Formula> stored = test.formula(1);
             // A failed ASSERT leaves only this function, not the test around it, and it compiles
             // only because the function returns nothing.
             ASSERT_TRUE(stored->commit());
             const Rc::Pointer<Db::FormulaTable> formulas = test.m_database->getFormulaTable();
             // The next id less one is the id drawn last, which is that of the record just
             // committed.
             const std::int32_t recordId = formulas->getNextId(3) - 1;
             unsigned char* bytes = formulas->makeIterator(formulas->find(recordId).position()).get();
             const std::int32_t bent = 7;
             // The bytes are changed in place, past the table's own writes. Nothing later puts
             // them right, so a case added after this one would run on a database that still holds
             // the bent record.
             std::memcpy(bytes + 4, &bent, sizeof bent);
             formulas->setNextId(3, recordId);
             member->setCountFormula(test.formula(2));
         },
         1},
    };
    // Each case gets an id of its own, so the lookup of the type row cannot find anything left by
    // another case.
    std::int32_t id = 2000100;
    for (const Case& c : cases) {
        const Rc::Pointer<Db::Type> type = schema().type(Db::TYPE_CLASS_STRUCT, "Spoilt");
        type->setId(id);
        type->setDescription("written first");
        const Rc::Pointer<Db::Field> first = schema().field("first", Uint8);
        const Rc::Pointer<Db::Field> second = schema().field("second", Uint8);
        type->addField(first);
        type->addField(second);
        c.spoil(*this, second);
        // Kept to show that a failed commit does not leave a half-taken source in the count
        // column.
        const std::int32_t countBefore = static_cast<std::int32_t>(second->getRecord().count);
        const std::uint32_t fieldRows = rowCount(*fields());

        EXPECT_FALSE(type->commit()) << c.what;
        EXPECT_TRUE(type->isModified()) << c.what;
        EXPECT_TRUE(second->isModified()) << c.what;
        EXPECT_FALSE(first->isModified()) << c.what;
        EXPECT_TRUE(storedAs(*fields(), first->getRecord())) << c.what;
        EXPECT_EQ(rowCount(*fields()), fieldRows + c.fieldsWritten) << c.what;
        // The row of the type itself comes after those of its members, so a failing member means
        // that it is never written.
        EXPECT_FALSE(storedRow(*types(), id)) << c.what;
        EXPECT_EQ(static_cast<std::int32_t>(second->getRecord().count), countBefore) << c.what;
        const Rc::Pointer<Db::Description> description = type->getDescription();
        // The description was committed ahead of the members and survives the failure. It is read
        // from the table by the id that the type took from it.
        EXPECT_EQ(m_database->getDescriptionTable()->getDescription(description->getId())->getText(), "written first")
            << c.what;
        ++id;
    }
}

} // namespace
