/*
 * Pins the lower limit of the block size: 728 is accepted and becomes the page size, with 32-bit
 * pointers, while 727 makes the constructor throw.
 */
#include "Db/Database.h"
#include "Lang/Exception.h"
#include "Rc/Heap.h"
#include "Support/Thrown.h"

#include <gtest/gtest.h>

namespace {

TEST(Database, PageSizeAndPointerWidth)
{
    const Rc::Pointer<Db::Database> smallest = Rc::Heap<Db::Database>::create(728u);
    EXPECT_EQ(smallest->getPageSize(), 728u);
    EXPECT_EQ(smallest->getPointerWidth(), 32);

    EXPECT_EQ(Testing::thrown<Lang::Exception>([] { Rc::Heap<Db::Database>::create(727u); }),
              (Testing::Thrown{"Database block size specified too small", "Db::Database::Database"}));
}

} // namespace
