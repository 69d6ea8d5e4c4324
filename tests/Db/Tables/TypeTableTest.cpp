// The type table's cache: one object per id while anybody holds it.

#include "Db/Storage/Catalogue.h"
#include "Db/Storage/Ids.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Tables/Database.h"
#include "Db/Tables/SystemTables.h"
#include "Rc/Heap.h"

#include "DatabaseFixture.h"
#include "Db/Schema/Schema.h"
#include "Support/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr std::int32_t primary = Db::Table::primaryKey;

// The test framework builds a new fixture object for each test, so each one starts with its own
// scratch directory, database file and empty type cache.
class TypeTableTest : public ::testing::Test {
protected:
    TypeTableTest()
        : m_database(Testing::newDatabase(System::Path(m_scratch.file("types.db")))),
          m_types(m_database->getTypeTable())
    {
    }

    // A stored type row of that id, class and name.
    void storeType(std::int32_t id, std::int32_t typeClass, const char* name)
    {
        // Starting from a complete built-in row gives the fields not set below usable values. A
        // struct row made here therefore still carries the other Int32 values.
        Db::TypeRecord row = Db::builtinTypeRecords[Testing::Builtin::Int32];
        row.id = id;
        row.typeClass = typeClass;
        row.name = Testing::nameOf(name);
        // A failed ASSERT returns from this helper only, not from the calling test. It also
        // requires the helper to return void.
        ASSERT_TRUE(m_types->insertRecord(row).second) << id;
    }

    // Declaration order matters: the directory must exist before the database file is made in it,
    // and the table is taken from the database. Destruction runs in reverse, so the directory goes
    // last.
    Testing::ScratchDirectory m_scratch;               // the database file
    Rc::Pointer<Testing::OpenableDatabase> m_database; // a new database
    Rc::Pointer<Db::TypeTable> m_types;                // its __tblTypes
};

TEST_F(TypeTableTest, OneObjectPerIdWhileHeld)
{
    // Holding this pointer for the whole test keeps the entry alive. Without it each lookup could
    // make a new object and the address comparisons would prove nothing.
    const Rc::Pointer<Db::Type> first = m_types->getType(7);
    ASSERT_TRUE(first);
    EXPECT_EQ(m_types->getType(7).get(), first.get());
    EXPECT_EQ(m_types->findCachedType(7).get(), first.get());
    EXPECT_EQ(m_types->findByName(Testing::nameOf("Uint32")).get(), first.get()) << "the cache first";

    // A walk in storage order or by index hands out the cached object.
    Db::TypeTable::Walk at = m_types->begin();
    // Seven steps from the first row reach position 7 counting from zero, where the row with id 7
    // is expected.
    for (int i = 0; i < 7; ++i)
        ++at;
    EXPECT_EQ((*at).get(), first.get());
    EXPECT_EQ((*m_types->find(7)).get(), first.get());
}

TEST_F(TypeTableTest, AMissingIdCachesNothing)
{
    EXPECT_FALSE(m_types->getType(5000));
    EXPECT_FALSE(m_types->findCachedType(5000));
    // A failed lookup must not leave an empty entry behind under the missing id.
    EXPECT_EQ(m_types->getCacheSize(), 0u);
}

TEST_F(TypeTableTest, AReleasedTypeLeavesTheCache)
{
    // The temporary pointer dies at the end of this statement, so the raw address may only be
    // compared with null, not followed.
    const Db::Type* seen = m_types->getType(3).get();
    EXPECT_NE(seen, nullptr);
    EXPECT_FALSE(m_types->findCachedType(3)) << "released at once";

    // It leaves the entry it was cached under, whatever its id became.
    Rc::Pointer<Db::Type> moved = m_types->getType(9);
    // The object was cached under 9. Caching it again as 4000 gives two entries for one object,
    // and its release must remove both.
    moved->setId(4000);
    m_types->cacheType(moved);
    EXPECT_EQ(m_types->getCacheSize(), 2u);
    moved.reset();
    EXPECT_EQ(m_types->getCacheSize(), 0u);
    EXPECT_FALSE(m_types->findCachedType(9));
    EXPECT_FALSE(m_types->findCachedType(4000));
}

TEST_F(TypeTableTest, CacheTypeKeepsTheEntryOfAPresentId)
{
    const Rc::Pointer<Db::Type> stored = m_types->getType(7);
    // Created directly rather than through the table, so that two live objects stand for one id.
    // Both stay held, so the entry cannot change through a release.
    const Rc::Pointer<Db::Type> other = Rc::Heap<Db::Type>::create(Db::builtinTypeRecords[7], m_database);
    m_types->cacheType(other);
    EXPECT_EQ(m_types->findCachedType(7).get(), stored.get());
}

TEST_F(TypeTableTest, FindByNameLoadsAndCachesTheFirstStoredMatch)
{
    storeType(2000001, Db::TYPE_CLASS_INT, "Twin");
    storeType(2000002, Db::TYPE_CLASS_INT, "Twin");
    const Rc::Pointer<Db::Type> twin = m_types->findByName(Testing::nameOf("Twin"));
    ASSERT_TRUE(twin);
    EXPECT_EQ(twin->getId(), 2000001);
    EXPECT_EQ(m_types->findCachedType(2000001).get(), twin.get());
    // A shorter and a longer text both miss: the whole name has to match, not a prefix.
    EXPECT_FALSE(m_types->findByName(Testing::nameOf("Twi")));
    EXPECT_FALSE(m_types->findByName(Testing::nameOf("Twins")));

    // Among cached types the lowest id answers.
    const Rc::Pointer<Db::Type> second = m_types->getType(2000002);
    EXPECT_EQ(m_types->findByName(Testing::nameOf("Twin")).get(), twin.get());
}

TEST_F(TypeTableTest, ClearCacheBreaksTheTypeFieldCycles)
{
    storeType(2000001, Db::TYPE_CLASS_STRUCT, "S");
    {
        // Both local pointers end with this block. After that only the cycle, type to field and
        // field back to type, keeps the type alive.
        const Rc::Pointer<Db::Type> type = m_types->getType(2000001);
        // A pointer to the type itself: the field holds its type.
        Rc::Pointer<Db::Field> next = Db::Field::create(Testing::nameOf("next"), type);
        next->editRecord().ptr = 1;
        type->addField(next);
        ASSERT_EQ(type->getFieldList()->entries().size(), 1u);
    }
    // Held by its own member, the type stays cached until the cache goes.
    EXPECT_TRUE(m_types->findCachedType(2000001));
    // Reference counts alone cannot end the cycle, so clearing has to do more than wait for the
    // last outside holder.
    m_types->clearCache();
    EXPECT_EQ(m_types->getCacheSize(), 0u);
}

TEST_F(TypeTableTest, ATableTakesItsTypeThroughTheTypeTable)
{
    const Rc::Pointer<Db::Type> fieldRecord = m_types->getType(26);
    EXPECT_EQ(m_database->getFieldTable()->getType().get() == fieldRecord.get(), false)
        << "a system table keeps the built-in type it was set up with";
    Db::TableRecord row = m_database->getTableTable()->find(4)->getTableRecord();
    // The unused id keeps the new table apart from the system table whose row was copied. Its type
    // reference is unchanged and leads to the held type 26, on the first call and on a repeated
    // one.
    row.id = 2000009;
    const Rc::Pointer<Db::Table> table = Rc::Heap<Db::Table>::create(row, m_database.get());
    EXPECT_EQ(table->getType().get(), fieldRecord.get());
    EXPECT_EQ(table->getType().get(), fieldRecord.get());
}

} // namespace
