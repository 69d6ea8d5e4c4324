/*
 * Checks the shared ownership of Mem::SharedPointer with a type that counts its live objects, and
 * the exception that -> throws when there is no object. The expected texts use the name given to
 * LANG_TYPE_NAME.
 */
#include "Lang/NullPointerException.h"
#include "Mem/SharedPointer.h"
#include "Support/ThrowSite.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Raised by the constructor of FieldList and lowered by its destructor, so a deletion that is
// missing or comes twice shows as a wrong count.
int alive = 0;

class FieldList {
public:
    FieldList() { ++alive; }
    ~FieldList() { --alive; }
    int size() const { return 3; }
};
LANG_TYPE_NAME(FieldList, "class Db::FieldList")

} // namespace

TEST(SharedPointer, LastCopyDeletesTheObject)
{
    alive = 0;
    {
        Mem::SharedPointer<FieldList> first(new FieldList);
        {
            Mem::SharedPointer<FieldList> second = first;
            EXPECT_EQ(second.get(), first.get());
            EXPECT_EQ(second->size(), 3);
        }
        // second is gone, but first still owns the object, so it must not be deleted yet.
        EXPECT_EQ(alive, 1);
    }
    EXPECT_EQ(alive, 0);
}

TEST(SharedPointer, AccessWithoutAnObjectThrowsNamingTheObjectType)
{
    // Neither without an item nor with an item holding nothing does -> hand
    // out a null pointer.
    for (const Mem::SharedPointer<FieldList>& empty :
         {Mem::SharedPointer<FieldList>(), Mem::SharedPointer<FieldList>(nullptr)}) {
        // get() answers null where -> throws.
        EXPECT_EQ(empty.get(), nullptr);
        try {
            empty.operator->();
            FAIL();
        } catch (const Lang::NullPointerException& e) {
            EXPECT_STREQ(e.what(), "NULL class Db::FieldList pointer");
            EXPECT_EQ(Testing::functionOf(e), "Mem::SharedPointer<class Db::FieldList>::operator ->");
        }
    }
}

TEST(SharedPointer, ItemHasItsOwnName)
{
    EXPECT_EQ(Lang::typeName<Mem::SharedPointer<FieldList>::SharedItem>(),
              "class Mem::SharedPointer<class Db::FieldList>::SharedItem");
}
