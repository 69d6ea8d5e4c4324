/*
 * Checks what Rc::Pointer does on null access and how it compares. The helper runs an access and
 * returns the exception it threw, so that a test can examine its message, function, file and
 * location.
 */
#include "Lang/NullPointerException.h"
#include "Rc/Heap.h"
#include "Rc/Pointer.h"
#include "Support/ThrowSite.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class Table : public Rc::IRefCount {};
LANG_TYPE_NAME(Table, "class Db::Table")

template <class Access>
Lang::NullPointerException thrownBy(Access access)
{
    try {
        access();
    } catch (const Lang::NullPointerException& e) {
        return e;
    }
    ADD_FAILURE() << "nothing thrown";
    // Reached only when nothing was thrown; the test has already been marked as failed, and this
    // merely supplies a return value.
    return Lang::NullPointerException(std::string());
}

} // namespace

TEST(Pointer, NullAccessThrowsWithTheTypeAndTheOperator)
{
    Rc::Pointer<Table> p;
    const auto arrow = thrownBy([&] { p.operator->(); });
    EXPECT_STREQ(arrow.what(), "NULL class Db::Table pointer");
    EXPECT_EQ(Testing::functionOf(arrow), "Rc::Pointer<class Db::Table>::operator ->");
    EXPECT_EQ(Testing::fileOf(arrow), "src/Rc/Pointer.h");

    const auto star = thrownBy([&] { *p; });
    EXPECT_STREQ(star.what(), "NULL class Db::Table pointer");
    EXPECT_EQ(Testing::functionOf(star), "Rc::Pointer<class Db::Table>::operator *");
    // The two operators report separate places, so the location tells which one met the null
    // pointer.
    EXPECT_NE(star.location(), arrow.location());
}

TEST(Pointer, ConstPointeeIsWrittenAsTheSystemDoes)
{
    Rc::Pointer<const Table> p;
    const auto e = thrownBy([&] { p.operator->(); });
    // The message leaves const out, while the function name below keeps it, written after the
    // type.
    EXPECT_STREQ(e.what(), "NULL class Db::Table pointer");
    EXPECT_EQ(Testing::functionOf(e), "Rc::Pointer<class Db::Table const >::operator ->");
}

TEST(Pointer, IsOnePointerWide)
{
    EXPECT_EQ(sizeof(Rc::Pointer<Table>), sizeof(Table*));
}

TEST(Pointer, ComparesByTheRawPointer)
{
    Rc::Pointer<Table> a = Rc::Heap<Table>::create();
    Rc::Pointer<Table> b = a;
    Rc::Pointer<Table> none;
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(none == nullptr);
    EXPECT_FALSE(a == nullptr);
    EXPECT_TRUE(a);
    EXPECT_FALSE(none);
    // Comparing and testing pointers leaves the count alone; only a and b hold the object.
    EXPECT_EQ(a->refCount(), 2);
}
