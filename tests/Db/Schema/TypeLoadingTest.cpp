// Members and values of stored types, loaded from the field and enum value
// tables of a reopened database on first use.

#include "Db/Schema/EnumValue.h"
#include "Db/Schema/Field.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Tables/Database.h"
#include "Db/Tables/SystemTables.h"
#include "Lang/Exception.h"
#include "Lang/OutOfRangeException.h"
#include "Rc/Heap.h"

#include "Schema.h"
#include "StoredDatabase.h"
#include "Support/Thrown.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Testing::StoredDatabase;
using Testing::textOf;

constexpr std::int32_t structId = 2000001;
constexpr std::int32_t uint8Id = 5;

// The names of a list's entries, "-" for a gap.
std::vector<std::string> namesOf(const Mem::SharedPointer<Db::FieldList>& list)
{
    std::vector<std::string> names;
    for (const Rc::Pointer<Db::Field>& field : list->entries())
        names.push_back(field ? textOf(field->getName()) : "-");
    return names;
}

// GoogleTest builds a new fixture object for each test, so m_database is a new StoredDatabase
// every time and the tests can all reuse structId.
class TypeLoadingTest : public ::testing::Test {
protected:
    // Stores a structure (or union) named S of that id and its fields a, b,
    // ... at the positions given, in that order, then reopens the database.
    void storeAggregate(std::int32_t kind, const std::vector<std::uint32_t>& positions,
                        const std::vector<std::int32_t>& conditions = {}, std::int32_t id = structId)
    {
        // ASSERT_TRUE returns from this helper only, which is why the helper must return void.
        // After a failed store the calling test still runs on, so a null type there may have its
        // cause here.
        ASSERT_TRUE(m_database.store(StoredDatabase::typeRow(id, kind, "S")));
        for (std::size_t i = 0; i < positions.size(); ++i) {
            // An aggregate has ten field ids to itself: structId gives 2000100 to 2000109 and
            // structId + 1 starts at 2000110. An eleventh field would take the first id of the
            // next aggregate.
            const std::int32_t fieldId = 2000100 + (id - structId) * 10 + static_cast<std::int32_t>(i);
            const std::string name(1, static_cast<char>('a' + i));
            Db::FieldRecord row = StoredDatabase::fieldRow(fieldId, id, name.c_str(), uint8Id, positions[i]);
            // When conditions is shorter than positions, the remaining rows keep the condition
            // that fieldRow gave them.
            if (i < conditions.size())
                row.condition = conditions[i];
            ASSERT_TRUE(m_database.store(row));
        }
        m_database.reopen();
    }

    Rc::Pointer<Db::Type> stored(std::int32_t id = structId) { return m_database->getTypeTable()->getType(id); }

    StoredDatabase m_database; // the file, reopened by each test
};

TEST_F(TypeLoadingTest, MembersComeAtTheirPositionsBoundToTheirOwner)
{
    // Stored out of position order: the list follows the positions.
    storeAggregate(Db::TYPE_CLASS_STRUCT, {1, 0, 2});
    // Field a is stored first at position 1, b at 0 and c at 2, so the list must read b, a, c.
    const Rc::Pointer<Db::Type> type = stored();
    ASSERT_TRUE(type);
    ASSERT_TRUE(type->loadFieldList());
    const Mem::SharedPointer<Db::FieldList> list = type->getFieldList();
    ASSERT_NE(list.get(), nullptr);
    EXPECT_EQ(namesOf(list), (std::vector<std::string>{"b", "a", "c"}));
    for (const Rc::Pointer<Db::Field>& field : list->entries()) {
        EXPECT_EQ(field->getParentType(), type);
        // Members come out of a load marked as modified, although nothing has edited them since
        // their rows were read.
        EXPECT_TRUE(field->isModified());
        // The value type comes by id: an 8-bit member.
        EXPECT_EQ(field->getFixedLength(), 8);
    }
    // The id belongs to the first row stored, which sits at index 1 of the list, so the lookup has
    // to go by id and not by index.
    EXPECT_EQ(type->findFieldById(2000100)->getName().compare(Testing::nameOf("a")), 0);
    // Loaded once: the list object stays.
    EXPECT_EQ(type->getFieldList().get(), list.get());
}

TEST_F(TypeLoadingTest, AGapGivesFalseOnceAndStaysHeld)
{
    storeAggregate(Db::TYPE_CLASS_STRUCT, {0, 2});
    {
        // With position 1 unfilled, the load behind this first getFieldList reports false and the
        // caller gets null. The block then releases the type, so the stored() below begins with
        // one whose list is not loaded yet; on this same object the false result would already be
        // used up.
        const Rc::Pointer<Db::Type> type = stored();
        EXPECT_EQ(type->getFieldList().get(), nullptr);
    }
    const Rc::Pointer<Db::Type> type = stored();
    // The first call reads the rows and reports the gap. The second finds the list already held
    // and answers true, gap or not, so a true result does not prove that the positions are
    // complete.
    EXPECT_FALSE(type->loadFieldList());
    EXPECT_TRUE(type->loadFieldList());
    ASSERT_NE(type->getFieldList().get(), nullptr);
    // The gap stays in the list as a null entry, which namesOf shows as "-". Code that walks
    // entries() must expect null there.
    EXPECT_EQ(namesOf(type->getFieldList()), (std::vector<std::string>{"a", "-", "b"}));
}

TEST_F(TypeLoadingTest, StoredPositionsAreBounded)
{
    struct Case {
        std::uint32_t position;     // of the second member
        const char* refused;        // the message, or null when it loads
    };
    // Position 65535 is the last one accepted and 65536 the first refused. The largest value
    // checks that the message prints the position unsigned, as 4294967295 and not as -1.
    const Case cases[] = {
        {65535, nullptr},
        {65536, "position (65536) out of range"},
        {0xFFFFFFFF, "position (4294967295) out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        // The type is made straight from a row that is never stored. Loading needs only its id,
        // which the field rows name as their parent. The index of the case keeps ids apart: case 0
        // uses type 2000002 with fields 2000201 and 2000202, case 1 uses type 2000003 with fields
        // 2000203 and 2000204.
        const Rc::Pointer<Db::Type> type = Rc::Heap<Db::Type>::create(StoredDatabase::typeRow(
            structId + 1 + static_cast<std::int32_t>(&c - cases), Db::TYPE_CLASS_STRUCT, "S"), m_database.get());
        ASSERT_TRUE(m_database.store(StoredDatabase::fieldRow(2000201 + 2 * static_cast<std::int32_t>(&c - cases),
                                                              type->getId(), "a", uint8Id, 0)));
        ASSERT_TRUE(m_database.store(StoredDatabase::fieldRow(2000202 + 2 * static_cast<std::int32_t>(&c - cases),
                                                              type->getId(), "b", uint8Id, c.position)));
        if (c.refused == nullptr) {
            EXPECT_FALSE(type->loadFieldList()); // gaps up to the last position
            // Positions 0 and 65535 are filled and everything between them is null, so two stored
            // rows make a list of 65536 entries.
            EXPECT_EQ(type->getFieldList()->entries().size(), 65536u);
        } else {
            // The member at position 0 is entered before the second row is refused, and the
            // exception does not roll the list back.
            EXPECT_EQ(Testing::thrown<Lang::OutOfRangeException>([&] { type->loadFieldList(); }),
                      Testing::Thrown(c.refused, "Db::Type::loadFieldList"));
            // The members entered before stay.
            EXPECT_EQ(namesOf(type->getFieldList()), (std::vector<std::string>{"a"}));
        }
        type->clearFieldList();
    }
}

TEST_F(TypeLoadingTest, ClashesPassThrough)
{
    struct Case {
        std::int32_t kind;
        std::vector<std::uint32_t> positions;
        std::vector<std::int32_t> conditions;
        Testing::Thrown expected;
        std::vector<std::string> kept; // the list after the clash
    };
    // Both errors leave loadFieldList with the text and the source of the method that raised them.
    // What stays in the list differs: a clash of positions is found before b is entered, so only a
    // is kept, while a clash of conditions is found once b already has its position, so both are
    // kept.
    const Case cases[] = {
        {Db::TYPE_CLASS_STRUCT,
         {0, 0},
         {},
         {"Fields \"a\" and \"b\" have the same position in type \"S\"", "Db::FieldList::insert"},
         {"a"}},
        {Db::TYPE_CLASS_UNION,
         {0, 1},
         {4, 4},
         {"Duplicate condition (4) in field \"b\" in union \"S\"", "Db::Type::insertCondition"},
         {"a", "b"}},
    };
    std::int32_t id = structId;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The id is raised before use, so the cases store types 2000002 and 2000003 with fields
        // from 2000110 and from 2000120. Both cases share one database, and equal ids would mix
        // their rows.
        storeAggregate(c.kind, c.positions, c.conditions, ++id);
        const Rc::Pointer<Db::Type> type = stored(id);
        EXPECT_EQ(Testing::thrown<Lang::Exception>([&] { type->loadFieldList(); }), c.expected);
        // After the exception getFieldList hands out the partly filled list; it does not load
        // again, which would raise the same clash a second time.
        EXPECT_EQ(namesOf(type->getFieldList()), c.kept);
        type->clearFieldList();
    }
}

TEST_F(TypeLoadingTest, EnumValuesComeInStoredOrder)
{
    ASSERT_TRUE(m_database.store(StoredDatabase::typeRow(structId, Db::TYPE_CLASS_ENUM, "E")));
    // The values are out of numeric order while their ids rise from 2000301, so a list sorted by
    // value would give a, b, c and fail.
    const struct {
        std::int64_t value;
        const char* name;
    } rows[] = {{3, "c"}, {1, "a"}, {2, "b"}};
    std::int32_t id = 2000301;
    for (const auto& row : rows) {
        // The record of a new value serves as the base, so the columns not set below hold their
        // defaults.
        Db::EnumValueRecord record = Rc::Heap<Db::EnumValue>::create(nullptr)->getRecord();
        record.id = id++;
        record.parentId = structId;
        record.value = row.value;
        record.name.assign(row.name);
        ASSERT_TRUE(m_database.store(record));
    }
    m_database.reopen();

    const Rc::Pointer<Db::Type> type = stored();
    ASSERT_TRUE(type->loadEnumValueList());
    std::vector<std::string> names;
    for (const Rc::Pointer<Db::EnumValue>& value : type->getEnumValueList()->entries()) {
        names.push_back(textOf(value->getRecord().name));
        EXPECT_EQ(value->getType(), type);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"c", "a", "b"}));

    // A value read alone finds its owner by parentId.
    const Rc::Pointer<Db::EnumValue> alone =
        Rc::Heap<Db::EnumValue>::create(type->getEnumValueList()->entries().front()->getRecord(), m_database.get());
    // The lookup through the database must give the very type this test already holds, not a
    // second object for the same row.
    EXPECT_EQ(alone->getType(), type);
    // The same record without a database has nowhere to look up its parentId. The next check has a
    // database, but its new value names no owner. Both answer null.
    EXPECT_EQ(Rc::Heap<Db::EnumValue>::create(alone->getRecord(), nullptr)->getType(), nullptr);
    EXPECT_EQ(Rc::Heap<Db::EnumValue>::create(m_database.get())->getType(), nullptr);
}

TEST_F(TypeLoadingTest, ATypeMadeInMemoryReadsNoStoredRows)
{
    storeAggregate(Db::TYPE_CLASS_STRUCT, {0, 1});
    Testing::Schema schema(m_database.get().get());
    const Rc::Pointer<Db::Type> type = schema.type(Db::TYPE_CLASS_STRUCT, "T");
    // The type takes the id of the stored structure, whose rows a and b would match it. A type
    // that was not made from a row must still not read them, or they would mix with the member
    // added next.
    type->setId(structId);
    type->addField(schema.field("own", Testing::Builtin::Uint8));
    EXPECT_EQ(namesOf(type->getFieldList()), (std::vector<std::string>{"own"}));

    const Rc::Pointer<Db::Type> values = Rc::Heap<Db::Type>::create(m_database.get());
    values->setKind(Db::TYPE_CLASS_ENUM);
    // With nothing to read, the load counts as done and gives an empty list, unlike the type made
    // from a row without a database further down, which answers false.
    EXPECT_TRUE(values->loadEnumValueList());
    EXPECT_TRUE(values->getEnumValueList()->entries().empty());
}

TEST_F(TypeLoadingTest, AnEmptiedListIsNotLoadedAgain)
{
    storeAggregate(Db::TYPE_CLASS_STRUCT, {0, 1});
    const Rc::Pointer<Db::Type> type = stored();
    // No explicit load is needed: getFieldList reads the two rows itself.
    ASSERT_EQ(type->getFieldList()->entries().size(), 2u);
    type->clearFieldList();
    // A cleared list still counts as loaded. If emptiness alone triggered a load, members removed
    // on purpose would come back from their rows.
    EXPECT_TRUE(type->loadFieldList());
    EXPECT_TRUE(type->getFieldList()->entries().empty());
}

TEST(TypeLoading, WithoutTablesOrOfAnotherKind)
{
    const Db::TypeRecord structRow = StoredDatabase::typeRow(structId, Db::TYPE_CLASS_STRUCT, "S");
    const Db::TypeRecord enumRow = StoredDatabase::typeRow(structId, Db::TYPE_CLASS_ENUM, "E");

    // Another kind: nothing to load, no list.
    const Rc::Pointer<Db::Type> scalar =
        Rc::Heap<Db::Type>::create(StoredDatabase::typeRow(structId, Db::TYPE_CLASS_INT, "I"), nullptr);
    EXPECT_FALSE(scalar->loadFieldList());
    EXPECT_FALSE(scalar->loadEnumValueList());
    EXPECT_EQ(scalar->getFieldList().get(), nullptr);
    EXPECT_EQ(scalar->getEnumValueList().get(), nullptr);

    // No database: nothing loads, the lists start empty.
    const Rc::Pointer<Db::Type> loose = Rc::Heap<Db::Type>::create(structRow, nullptr);
    // False here does not mean that there is no list. A structure without a database gets an empty
    // one, whereas the scalar above gets null.
    EXPECT_FALSE(loose->loadFieldList());
    ASSERT_NE(loose->getFieldList().get(), nullptr);
    EXPECT_TRUE(loose->getFieldList()->entries().empty());
    const Rc::Pointer<Db::Type> looseEnum = Rc::Heap<Db::Type>::create(enumRow, nullptr);
    EXPECT_FALSE(looseEnum->loadEnumValueList());
    ASSERT_NE(looseEnum->getEnumValueList().get(), nullptr);

    // A database without its tables.
    const Rc::Pointer<Db::Database> closed = Rc::Heap<Db::Database>::create(4096u);
    EXPECT_EQ(Testing::thrown<Lang::Exception>(
                  [&] { Rc::Heap<Db::Type>::create(structRow, closed)->loadFieldList(); }),
              Testing::Thrown("FieldTable is NULL", "Db::Type::loadFieldList"));
    EXPECT_EQ(Testing::thrown<Lang::Exception>(
                  [&] { Rc::Heap<Db::Type>::create(enumRow, closed)->loadEnumValueList(); }),
              Testing::Thrown("EnumValueTable is NULL", "Db::Type::loadEnumValueList"));
}

} // namespace
