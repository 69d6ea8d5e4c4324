/*
 * Checks the life of counted objects made by Rc::Heap and held by Rc::Pointer: how copies move the
 * count, what the last release does and in which order. Destructors, hooks and monitors append
 * lines to one shared event list, which the fixture clears before each test and the tests compare
 * as a whole. An extended object gets onCreate after construction and onFinalRelease before
 * destruction, while a release monitor hears the count left after each release.
 */
#include "Rc/Heap.h"
#include "Rc/IRefCountEx.h"
#include "Rc/Pointer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// What happened to counted objects, in order.
std::vector<std::string> events;

// An object whose count destructors of other objects record.
const Rc::IRefCount* watched = nullptr;

// The destructor also records the count of the watched object, which shows the state of another
// object at the very moment this one dies.
class Plain : public Rc::IRefCount {
public:
    explicit Plain(std::string name) : m_name(std::move(name)) {}
    ~Plain()
    {
        events.push_back("destroyed " + m_name);
        if (watched != nullptr && watched != this)
            events.push_back("watched at " + std::to_string(watched->refCount()));
    }
    const std::string& name() const { return m_name; }

private:
    std::string m_name;
};
LANG_TYPE_NAME(Plain, "class Db::Table")

class Throwing : public Rc::IRefCount {
public:
    Throwing() { throw std::runtime_error("constructor"); }
};
LANG_TYPE_NAME(Throwing, "class Throwing")

// An extended object whose hooks do what a test asks of them.
class Hooked : public Rc::IRefCountEx {
public:
    // Each flag turns on one misbehaviour or special case in a hook; with none set the hooks only
    // record that they ran.
    explicit Hooked(bool throwOnCreate = false, bool throwOnFinal = false, bool selfReference = false)
        : m_throwOnCreate(throwOnCreate), m_throwOnFinal(throwOnFinal), m_selfReference(selfReference)
    {
    }
    ~Hooked() { events.push_back("destroyed"); }

    void onCreate() override
    {
        events.push_back("created");
        if (m_throwOnCreate)
            throw std::runtime_error("onCreate");
    }

    void onFinalRelease() override
    {
        // The count is recorded because it is 1 here, although the last reference has been given
        // up: the object is held while its hook runs.
        events.push_back("final release at " + std::to_string(refCount()));
        if (m_selfReference) {
            // Raises the count to 2 and drops it back to 1 at the end of the block, which must not
            // set off another final release.
            Rc::Pointer<Hooked> self(this);
            events.push_back("self at " + std::to_string(refCount()));
        }
        if (m_throwOnFinal)
            throw std::runtime_error("onFinalRelease");
    }

private:
    bool m_throwOnCreate;
    bool m_throwOnFinal;
    bool m_selfReference;
};
LANG_TYPE_NAME(Hooked, "class Db::Type")

class Monitor {
public:
    void heard(const void*, std::int32_t count) { events.push_back("monitor " + std::to_string(count)); }
};

class HeapTest : public ::testing::Test {
protected:
    void SetUp() override { events.clear(); }
};

} // namespace

TEST_F(HeapTest, CountsFollowTheCopiesAndTheLastResetDestroysOnce)
{
    Rc::Pointer<Plain> first = Rc::Heap<Plain>::create("a");
    EXPECT_EQ(first->refCount(), 1);
    // The calls return the count after the change, and release must undo addRef here or the object
    // would outlive its pointers.
    EXPECT_EQ(first->addRef(), 2);
    EXPECT_EQ(first->release(), 1);
    {
        Rc::Pointer<Plain> copy = first;
        EXPECT_EQ(first->refCount(), 2);
    }
    EXPECT_EQ(first->refCount(), 1);
    // Returns the count that remains, so 0 tells the caller that the object is gone.
    EXPECT_EQ(first.reset(), 0);
    EXPECT_EQ(first.get(), nullptr);
    EXPECT_EQ(events, std::vector<std::string>{"destroyed a"});
}

TEST_F(HeapTest, AssigningTheHeldObjectChangesNothing)
{
    Rc::Pointer<Plain> p = Rc::Heap<Plain>::create("a");
    Rc::Pointer<Plain> same = p;
    Rc::Pointer<Plain>& alias = p;
    // The pointer is assigned to itself, then from another pointer to the same object. A count
    // left raised would show as 3, a lost one as 1.
    p = alias;
    EXPECT_EQ(p->refCount(), 2);
    p = same;
    EXPECT_EQ(p->refCount(), 2);
}

TEST_F(HeapTest, AssignmentRaisesTheNewObjectBeforeReleasingTheOld)
{
    Rc::Pointer<Plain> a = Rc::Heap<Plain>::create("a");
    Rc::Pointer<Plain> b = Rc::Heap<Plain>::create("b");
    // While object a is destroyed its destructor reads the count of b. It must already be 2, for b
    // and the assigned pointer; releasing the old object first would record 1.
    watched = b.get();
    a = b;
    // Cleared before b goes out of scope, since destructors in later tests would otherwise read a
    // destroyed object.
    watched = nullptr;
    EXPECT_EQ(events, (std::vector<std::string>{"destroyed a", "watched at 2"}));
    EXPECT_EQ(a->refCount(), 2);
    EXPECT_EQ(a->name(), "b");
}

// A node that owns the next one, as lists of counted objects do.
struct Node : public Rc::IRefCount {
    // Both arguments are taken by value and moved into place, so handing over a temporary next
    // node leaves its count at 1.
    explicit Node(std::string name, Rc::Pointer<Node> next = nullptr) : name(std::move(name)), next(std::move(next)) {}
    ~Node() { events.push_back("destroyed " + name); }

    std::string name;       // recorded when destroyed
    Rc::Pointer<Node> next; // owned
};
LANG_TYPE_NAME(Node, "class Node")

TEST_F(HeapTest, AssigningFromAPointerTheReleasedObjectOwns)
{
    // The only pointer to the head takes the head's own next: the head and
    // the pointer it owns go while the assignment runs.
    for (bool move : {false, true}) {
        events.clear();
        Rc::Pointer<Node> head = Rc::Heap<Node>::create("head", Rc::Heap<Node>::create("tail"));
        if (move)
            head = std::move(head->next);
        else
            head = head->next;
        EXPECT_EQ(events, std::vector<std::string>{"destroyed head"}) << move;
        EXPECT_EQ(head->name, "tail");
        // Copying raises tail to 2, and the dying head drops its own reference, which gives 1.
        // Moving takes the reference over, so the count stays 1 throughout.
        EXPECT_EQ(head->refCount(), 1) << move;
    }
}

TEST_F(HeapTest, ResetOfNullReturnsZero)
{
    Rc::Pointer<Plain> p;
    // An empty pointer has nothing to release, so no object and no hook is involved.
    EXPECT_EQ(p.reset(), 0);
    EXPECT_TRUE(events.empty());
}

TEST_F(HeapTest, MonitorHearsEveryReleaseBeforeTheFinalHook)
{
    Rc::Pointer<Hooked> p = Rc::Heap<Hooked>::create();
    Monitor monitor;
    // The object calls into monitor on each release, so the monitor has to outlive the last one;
    // here p is emptied before monitor leaves scope.
    p->setReleaseMonitor(Rc::ReleaseMonitor::of<&Monitor::heard>(monitor));
    Rc::Pointer<Hooked> copy = p;
    // Two pointers hold the object, so this release leaves 1 and the next 0. The monitor hears the
    // 0 before the final hook runs, and the hook then sees a count of 1.
    copy.reset();
    p.reset();
    EXPECT_EQ(events, (std::vector<std::string>{"created", "monitor 1", "monitor 0", "final release at 1",
                                                "destroyed"}));
}

TEST_F(HeapTest, MonitorWithNullOperationIsRemoved)
{
    Rc::Pointer<Plain> p = Rc::Heap<Plain>::create("a");
    Monitor monitor;
    p->setReleaseMonitor(Rc::ReleaseMonitor::of<&Monitor::heard>(monitor));
    // A null operation switches monitoring off even though an object is given, so the release
    // below records only the destruction.
    p->setReleaseMonitor(Rc::ReleaseMonitor{&monitor, nullptr});
    p.reset();
    EXPECT_EQ(events, std::vector<std::string>{"destroyed a"});
}

TEST_F(HeapTest, FinalHookMayReferenceItselfWithoutASecondDestruction)
{
    // The third flag makes the hook take a pointer to its own object, which is already on its way
    // out.
    Rc::Pointer<Hooked> p = Rc::Heap<Hooked>::create(false, false, true);
    EXPECT_EQ(p.reset(), 0);
    EXPECT_EQ(events,
              (std::vector<std::string>{"created", "final release at 1", "self at 2", "destroyed"}));
}

TEST_F(HeapTest, ThrowingFinalHookIsSwallowedAndTheObjectDestroyed)
{
    Rc::Pointer<Hooked> p = Rc::Heap<Hooked>::create(false, true);
    // The exception must not leave reset, which callers and destructors rely on to finish; the
    // object is destroyed as usual.
    EXPECT_EQ(p.reset(), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"created", "final release at 1", "destroyed"}));
}

TEST_F(HeapTest, FailedCreationLeavesNoObject)
{
    EXPECT_THROW(Rc::Heap<Hooked>::create(true), std::runtime_error);
    // onCreate failed: destroyed without the final hook; the leak check of the
    // sanitizer build sees the memory freed.
    EXPECT_EQ(events, (std::vector<std::string>{"created", "destroyed"}));
    // Here the constructor itself throws, so there is no finished object and neither hook nor
    // destructor runs; the exception reaches the caller.
    EXPECT_THROW(Rc::Heap<Throwing>::create(), std::runtime_error);
}

TEST_F(HeapTest, ContainersCopyAndReleaseTheirElements)
{
    Rc::Pointer<Plain> p = Rc::Heap<Plain>::create("a");
    {
        std::vector<Rc::Pointer<Plain>> list(3, p);
        // One reference belongs to p and three to the elements. Erasing one leaves 3, and the end
        // of the block gives back the rest.
        EXPECT_EQ(p->refCount(), 4);
        list.erase(list.begin());
        EXPECT_EQ(p->refCount(), 3);
    }
    EXPECT_EQ(p->refCount(), 1);
}

TEST_F(HeapTest, PointerToBaseSharesTheCount)
{
    Rc::Pointer<Plain> p = Rc::Heap<Plain>::create("a");
    // A pointer to const made from a plain one shares the object's count, giving 2.
    Rc::Pointer<const Plain> view = p;
    EXPECT_EQ(p->refCount(), 2);
    Rc::Pointer<Plain> moved = std::move(p);
    // A move takes over the reference without touching the count, so view and moved make up the 2.
    EXPECT_EQ(moved->refCount(), 2);
    EXPECT_TRUE(view == moved.get());
}
