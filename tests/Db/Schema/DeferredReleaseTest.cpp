/*
 * Builds chains of objects in which each holds the next by a counted pointer, then drops the top
 * on a 256 KiB stack. Freeing level inside level would need stack in proportion to the depth, so
 * the tests pass only if the releases run one after another. One chain is of a small counting
 * class that uses the release directly, the other of schema types linked through their members.
 */
#include "Db/Schema/DeferredRelease.h"

#include "Db/Schema/BuiltinType.h"
#include "Db/Schema/Field.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Lang/TypeName.h"
#include "Rc/Heap.h"

#include "Db/Schema/Schema.h"
#include "Support/SmallStack.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Counts the objects alive.
class Counted : public Rc::IRefCount {
public:
    explicit Counted(int& alive) : m_alive(alive) { ++m_alive; }
    Rc::Pointer<Counted> next; // dropped through a release

protected:
    // Hands next to the release instead of leaving it to the member's own destructor, which would
    // run the next level's destructor inside this one.
    ~Counted()
    {
        Db::DeferredRelease release;
        release.keep(next);
        --m_alive;
    }

private:
    int& m_alive;
};

LANG_TYPE_NAME(Counted, "class Counted")

TEST(DeferredRelease, DroppingTheTopOfADeepChainDropsEveryLevelOneAfterAnother)
{
    constexpr int levels = 100000;
    int alive = 0;
    Testing::runOnStack(256 * 1024, [&] {
        Rc::Pointer<Counted> top;
        for (int i = 0; i < levels; ++i) {
            const Rc::Pointer<Counted> above = Rc::Heap<Counted>::create(alive);
            above->next = top;
            top = above;
        }
        // All levels are still alive here, so the zero after the reset comes from the drop of top
        // alone.
        EXPECT_EQ(alive, levels);
        top.reset();
    });
    EXPECT_EQ(alive, 0);
}

TEST(DeferredRelease, ADeepChainOfTypesGoesOnASmallStack)
{
    // Each type holds the next through its one member, as stored types
    // loaded level by level do.
    constexpr int levels = 10000;
    Testing::runOnStack(256 * 1024, [] {
        Rc::Pointer<Db::Type> below = Db::getBuiltinType(Testing::Builtin::Int32, nullptr);
        for (int i = 0; i < levels; ++i) {
            const Rc::Pointer<Db::Type> type = Rc::Heap<Db::Type>::create(nullptr);
            type->setKind(Db::TYPE_CLASS_STRUCT);
            type->appendField(Db::Field::create(Testing::nameOf("m"), below));
            below = type;
        }
        below.reset();
    });
    // Getting here is the check: running out of stack would have ended the process.
    SUCCEED();
}

} // namespace
