// The global table's lookups by id and name, its cache and the ids it
// hands out.

#include "Db/Schema/Global.h"
#include "Db/Storage/NextIds.h"
#include "Db/Tables/GlobalTable.h"
#include "Rc/Heap.h"

#include "Db/Schema/GlobalFixture.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using Testing::nameOf;

// Adds two shortcuts to the fixture: one stores a global behind the cache's back, so that a later
// lookup has to read the table, and one reads a range's id counter.
class GlobalTableTest : public Testing::GlobalFixture {
protected:
    // A global committed under name, without the table's cache.
    std::int32_t committed(const char* name)
    {
        // The global has no id until commit hands one out, so getId is read last. A failed commit
        // is reported with EXPECT because ASSERT cannot be used in a function that returns a
        // value.
        const Rc::Pointer<Db::Global> global = newGlobal(name);
        global->setType(m_schema.builtin(Testing::Builtin::Uint32));
        EXPECT_TRUE(global->commit());
        return global->getId();
    }

    // A counter holds the next id to hand out: after 1000001 is used it stands at 1000002.
    std::int32_t counter(Db::NextIds::Range range) { return m_globals->getNextIds().at(range); }
};

TEST_F(GlobalTableTest, AddingAGlobalWithoutIdGivesItTheApplicationCounterAndWritesNothing)
{
    // Created without a database; addGlobal is what links it to the table's own.
    const Rc::Pointer<Db::Global> global = Rc::Heap<Db::Global>::create(nullptr);
    const std::uint32_t rows = storedRows();
    m_globals->addGlobal(global);
    EXPECT_EQ(global->getId(), 1000001);
    EXPECT_EQ(counter(Db::NextIds::applicationRange), 1000002);
    EXPECT_EQ(global->getDatabase(), m_database.get());
    EXPECT_EQ(storedRows(), rows);
    EXPECT_EQ(m_globals->getGlobal(1000001).get(), global.get());
    EXPECT_EQ(m_globals->getCacheSize(), 1u);
}

TEST_F(GlobalTableTest, AddingAGlobalWithAnIdRaisesTheCounterOfItsRange)
{
    struct Case {
        std::int32_t id;
        Db::NextIds::Range range;
        std::int32_t counter;
    };
    // The cases sit on the range edges: 1000000 is still a system id, 1000001 the first
    // application id and 2000000 still an application id. The counters carry over from case to
    // case, so ids within a range must rise for each to move its counter to id + 1.
    const Case cases[] = {
        {5, Db::NextIds::systemRange, 6},
        {1000000, Db::NextIds::systemRange, 1000001},
        {1000001, Db::NextIds::applicationRange, 1000002},
        {1500000, Db::NextIds::applicationRange, 1500001},
        {2000000, Db::NextIds::applicationRange, 2000001},
        {2000007, Db::NextIds::userRange, 2000008},
    };
    for (const Case& c : cases) {
        // Taken before the add, so that the two ranges not concerned can be shown unchanged. The
        // order must match the values of the Range enum, since the loop below uses them as
        // indexes.
        const std::int32_t others[] = {counter(Db::NextIds::systemRange), counter(Db::NextIds::applicationRange),
                                       counter(Db::NextIds::userRange)};
        m_globals->addGlobal(newGlobal("Given", c.id));
        for (std::size_t range = 0; range < Db::NextIds::rangeCount; ++range)
            EXPECT_EQ(counter(static_cast<Db::NextIds::Range>(range)),
                      range == c.range ? c.counter : others[range])
                << c.id << " range " << range;
    }
    // A smaller id never lowers a counter.
    m_globals->addGlobal(newGlobal("Lower", 1000005));
    // Id 1000005 would ask for 1000006, below the 2000001 left by the cases above, so the counter
    // stays.
    EXPECT_EQ(counter(Db::NextIds::applicationRange), 2000001);
}

TEST_F(GlobalTableTest, AGlobalCommittedWithoutIdAfterStateTakesTheNextId)
{
    const Rc::Pointer<Db::Global> state = newGlobal("State", 1000001);
    state->setType(storedStruct("StateRecord", 2000001, Testing::Time64));
    state->setValue(0, Lang::Atom(std::int32_t{0}));
    // Adding it moves the application counter to 1000002 before anything is stored. Without that,
    // the commit of the other global could be given 1000001 as well, and the two rows would clash.
    m_globals->addGlobal(state);

    const std::int32_t other = committed("Other");
    EXPECT_EQ(other, 1000002);
    ASSERT_TRUE(state->commit());
    EXPECT_EQ(Testing::textOf(storedRow(1000001).name), "State");
    EXPECT_EQ(Testing::textOf(storedRow(1000002).name), "Other");
}

TEST_F(GlobalTableTest, GetGlobalLoadsAStoredRowOnceAndCachesIt)
{
    const std::int32_t id = committed("Stored");
    // The commit bypassed the cache, so the lookup that follows has to load the row.
    EXPECT_EQ(m_globals->getCacheSize(), 0u);

    const Rc::Pointer<Db::Global> found = m_globals->getGlobal(id);
    ASSERT_TRUE(found);
    EXPECT_EQ(Testing::textOf(found->getRow().name), "Stored");
    EXPECT_EQ(found->getDatabase(), m_database.get());
    EXPECT_EQ(m_globals->getGlobal(id).get(), found.get());
    EXPECT_EQ(m_globals->getCacheSize(), 1u);

    // An unknown id gives null and leaves no entry in the cache.
    EXPECT_FALSE(m_globals->getGlobal(1999999));
    EXPECT_EQ(m_globals->getCacheSize(), 1u);
}

TEST_F(GlobalTableTest, FindByNameLooksInTheCacheThenWalksTheTable)
{
    const std::int32_t stored = committed("State");
    // Its name is a prefix of "State", so a comparison that stopped at the shorter length would
    // mix up the two rows.
    committed("Stat");
    const Rc::Pointer<Db::Global> added = newGlobal("Added");
    m_globals->addGlobal(added);

    // Cached, and never committed.
    EXPECT_EQ(m_globals->findByName(nameOf("Added")).get(), added.get());

    // Stored: found by walking, then from the cache. A prefix or a longer
    // name is another name.
    const Rc::Pointer<Db::Global> state = m_globals->findByName(nameOf("State"));
    ASSERT_TRUE(state);
    EXPECT_EQ(state->getId(), stored);
    EXPECT_EQ(m_globals->findByName(nameOf("State")).get(), state.get());
    EXPECT_EQ(m_globals->getGlobal(stored).get(), state.get());
    EXPECT_EQ(Testing::textOf(m_globals->findByName(nameOf("Stat"))->getRow().name), "Stat");
    EXPECT_FALSE(m_globals->findByName(nameOf("Sta")));
    EXPECT_FALSE(m_globals->findByName(nameOf("States")));
    // Added, State and Stat. The two failed lookups added nothing, nor did rows that a walk merely
    // passed.
    EXPECT_EQ(m_globals->getCacheSize(), 3u);
}

TEST_F(GlobalTableTest, FindByNameGivesTheGlobalAlreadyHandedOutForItsRow)
{
    const std::int32_t id = committed("Renamed");
    const Rc::Pointer<Db::Global> handedOut = m_globals->getGlobal(id);
    // Changes the cached global only, without a commit. A search of the cache for "Renamed" now
    // misses, and the walk finds the stored row.
    handedOut->editRow().name = nameOf("New name");
    // The stored row still carries the old name; its global is the one in use.
    EXPECT_EQ(m_globals->findByName(nameOf("Renamed")).get(), handedOut.get());
    // Still one entry: the walk went from the row's id to the global already cached instead of
    // loading a second object for the same row.
    EXPECT_EQ(m_globals->getCacheSize(), 1u);
}

} // namespace
