/*
 * Checks Rc::Local, which gives a counted type automatic storage so that its scope, not its count,
 * ends it. Counting calls change nothing and return -1, which lets code that takes an Rc::Pointer
 * work with such an object. An extended type still gets its final hook before the destructor.
 */
#include "Rc/IRefCountEx.h"
#include "Rc/Local.h"
#include "Rc/Pointer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::vector<std::string> events;

class Field : public Rc::IRefCount {
public:
    explicit Field(int id) : m_id(id) {}
    ~Field() { events.push_back("destroyed " + std::to_string(m_id)); }
    int id() const { return m_id; }

private:
    int m_id;
};
LANG_TYPE_NAME(Field, "class Db::Field")

class Type : public Rc::IRefCountEx {
public:
    explicit Type(bool throwOnFinal) : m_throwOnFinal(throwOnFinal) {}
    ~Type() { events.push_back("destroyed"); }
    void onCreate() override { events.push_back("created"); }
    void onFinalRelease() override
    {
        events.push_back("final release");
        if (m_throwOnFinal)
            throw std::runtime_error("final");
    }

private:
    bool m_throwOnFinal;
};
LANG_TYPE_NAME(Type, "class Db::Type")

} // namespace

TEST(Local, CountingDoesNothing)
{
    events.clear();
    {
        Rc::Local<Field> field(7);
        EXPECT_EQ(field.addRef(), -1);
        EXPECT_EQ(field.refCount(), -1);
        EXPECT_EQ(field.release(), -1);
        EXPECT_EQ(field.release(), -1);
        // The pointer must not outlive field, because holding it does not keep the object alive.
        Rc::Pointer<Field> p(&field);
        EXPECT_EQ(p->id(), 7);
        // Dropping the pointer destroys nothing; the destructor runs once, at the end of the
        // block.
        EXPECT_EQ(p.reset(), -1);
        EXPECT_TRUE(events.empty());
    }
    EXPECT_EQ(events, std::vector<std::string>{"destroyed 7"});
}

TEST(Local, ExtendedFormCallsTheFinalHookOnceAndSwallowsItsException)
{
    for (bool throwOnFinal : {false, true}) {
        events.clear();
        { Rc::Local<Type> type(throwOnFinal); }
        // No "created" appears: unlike Rc::Heap, a local object does not call onCreate. An
        // exception from the final hook stays inside.
        EXPECT_EQ(events, (std::vector<std::string>{"final release", "destroyed"})) << throwOnFinal;
    }
}
