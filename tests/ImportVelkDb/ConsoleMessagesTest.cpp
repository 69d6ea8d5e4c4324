/*
 * Checks that published messages reach a console stream as UTF-8 text while their subscriber is
 * subscribed. The publisher is a single shared instance, so a subscription has to end with its
 * object or later messages would go to freed memory. The tests therefore publish before, during
 * and after a subscription and compare the whole stream.
 */
#include "ImportVelkDb/ConsoleMessages.h"

#include "App/MessagePublisher.h"
#include "Rc/Heap.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace {

using ImportVelkDb::ConsoleMessages;

void publishWarning(const char* title)
{
    App::MessagePublisher::instance().publish(1, "ImportVelb(550) : ImportVelkDb::ImportVelb::importEnums", title,
                                              "Could not import Colour");
}

TEST(ConsoleMessages, TextIsThreeLinesInUtf8)
{
    // The first argument picks the label: 0 is Info, 1 is Warning, 2 is Exception. The place is
    // passed second but printed last. Empty parts still take their line, indent included, so the
    // text stays at three lines.
    const struct {
        Rc::Pointer<App::Message> message;
        std::string text;
    } cases[] = {
        {Rc::Heap<App::Message>::create(1, "ImportVelb(550) : ImportVelkDb::ImportVelb::importEnums",
                                        "Enum Import failed", "Could not import Colour"),
         "Warning: Enum Import failed\n   Could not import Colour\n"
         "   ImportVelb(550) : ImportVelkDb::ImportVelb::importEnums\n"},
        {Rc::Heap<App::Message>::create(0, "here", "Caf\xE9 &#x4E2D;", ""), "Info: Caf\xC3\xA9 \xE4\xB8\xAD\n   \n   here\n"},
        {Rc::Heap<App::Message>::create(2, "", "Thrown", "Caught at: x"), "Exception: Thrown\n   Caught at: x\n   \n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConsoleMessages::text(*c.message), c.text);
}

TEST(ConsoleMessages, WritesWhatIsPublishedWhileSubscribed)
{
    // Declared outside the block so that it outlives the subscriber and can still be read after
    // the last publish.
    std::ostringstream console;
    {
        ConsoleMessages messages(console);
        publishWarning("Before");
        EXPECT_FALSE(messages.isSubscribed());
        messages.subscribe();
        messages.subscribe(); // the second changes nothing
        EXPECT_TRUE(messages.isSubscribed());
        publishWarning("During");
        messages.unsubscribe();
        publishWarning("After unsubscribing");
        messages.subscribe();
        publishWarning("Again");
    }
    // The block ended while still subscribed, so it is the destructor that keeps this message out.
    publishWarning("After the end");
    // Two of the five warnings arrive, and "During" appears once despite the double subscribe.
    EXPECT_EQ(console.str(),
              "Warning: During\n   Could not import Colour\n   ImportVelb(550) : ImportVelkDb::ImportVelb::importEnums\n"
              "Warning: Again\n   Could not import Colour\n   ImportVelb(550) : ImportVelkDb::ImportVelb::importEnums\n");
}

TEST(ConsoleMessages, AGoneSubscriberIsNoLongerCalled)
{
    // The sanitizer build sees a call into the freed object, should one be made.
    std::ostringstream console;
    // Held by pointer so that it can be destroyed in mid-test while subscribed, with no call to
    // unsubscribe.
    auto messages = std::make_unique<ConsoleMessages>(console);
    messages->subscribe();
    messages.reset();
    publishWarning("Nobody hears this");
    EXPECT_EQ(console.str(), "");
}

} // namespace
