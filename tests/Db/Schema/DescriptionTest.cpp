/*
 * Exercises descriptions held in memory, with no database behind them: their empty starting state,
 * the conversion of text on its way in, and the replacement of a held description. Text is given
 * in Windows-1252 and read back as UTF-8.
 */
#include "Db/Schema/Description.h"
#include "Db/Storage/Ids.h"
#include "Db/Tables/Database.h"
#include "Rc/Heap.h"
#include "Rc/Local.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Description, NewDescriptionIsEmpty)
{
    Rc::Local<Db::Description> description(nullptr);
    EXPECT_EQ(description.getId(), Db::noId);
    EXPECT_EQ(description.getText(), "");
    EXPECT_TRUE(description.getRecords().empty());
    EXPECT_EQ(description.getFirstBlockId(), Db::noId);
}

TEST(Description, SetTextConvertsWindows1252ToUtf8)
{
    struct Case {
        std::string narrow; // Windows-1252
        std::string utf8;   // what the description holds
    };
    // One narrow byte can become two or three: E9 turns into C3 A9 and 80, the euro sign, into E2
    // 82 AC. A zero byte ends the text, so the five bytes of the fourth case leave "ab".
    const Case cases[] = {
        {"plain", "plain"},
        {"caf\xE9", "caf\xC3\xA9"},
        {"\x80 5", "\xE2\x82\xAC 5"},
        {std::string("ab\0cd", 5), "ab"},
        {"", ""},
    };
    Rc::Local<Db::Description> description(nullptr);
    for (const Case& c : cases) {
        description.setText(c.narrow);
        EXPECT_EQ(description.getText(), c.utf8) << c.narrow;
    }
}

TEST(Description, AssignReplacesTheHeldDescription)
{
    Rc::Pointer<Db::Description> held = Rc::Heap<Db::Description>::create(nullptr);
    held->setText("old");
    const Rc::Pointer<Db::Description> kept = held;
    // Assigning from nullptr leaves a new empty description in held, not a null pointer. The old
    // object lives on through kept, and the counts of one show that neither object is still tied
    // to the other pointer.
    Db::Description::assign(held, nullptr);
    ASSERT_TRUE(held);
    EXPECT_NE(held, kept);
    EXPECT_EQ(held->getText(), "");
    EXPECT_EQ(held->refCount(), 1);
    EXPECT_EQ(kept->refCount(), 1);
}

} // namespace
