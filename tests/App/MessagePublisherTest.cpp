/*
 * Drives the process-wide message publisher and compares what a subscriber prints with the
 * expected text. A printer registers on construction and removes itself on destruction, so a test
 * that declares one hears only what is published during its lifetime. Messages travel from the
 * publisher through a static callback into the printer's string stream, which the test reads at
 * the end.
 */
#include "App/MessagePublisher.h"

#include "Lang/Exception.h"
#include "Rc/Heap.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Prints every message it hears, as the converter's subscriber does, for the
// length of one test.
class Printer {
public:
    // Hands this object's address to an instance that outlives the test, so the destructor has to
    // take it out again.
    Printer() { App::MessagePublisher::instance().subscribe(type(), subscriber()); }
    ~Printer() { App::MessagePublisher::instance().unsubscribe(type(), subscriber()); }
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    std::string text() const { return m_stream.str(); }

private:
    static std::type_index type() { return typeid(Rc::Heap<App::Message>); }
    App::MessagePublisher::Subscriber subscriber() { return {this, &Printer::print}; }
    static void print(void* context, App::Event* event)
    {
        // The unchecked downcast relies on the subscription key, the exact heap type of a message.
        static_cast<Printer*>(context)->m_stream << static_cast<const App::Message&>(*event);
    }

    std::ostringstream m_stream;
};

TEST(MessagePublisher, IsOneObject)
{
    EXPECT_EQ(&App::MessagePublisher::instance(), &App::MessagePublisher::instance());
}

TEST(MessagePublisher, PublishesToSubscribers)
{
    Printer printer;
    App::IMessagePublisher& publisher = App::MessagePublisher::instance();
    publisher.publish(1, "Loc(1) : F", "Enum Import failed", "Could not import Colour");
    publisher.publish(Rc::Heap<App::Message>::create(0, "L", "T", "D"));
    EXPECT_EQ(printer.text(), "Warning: Enum Import failed\n   Could not import Colour\n   Loc(1) : F\n"
                              "Info: T\n   D\n   L\n");
}

TEST(MessagePublisher, WithoutSubscriberAMessageIsDropped)
{
    App::MessagePublisher::instance().publish(1, "l", "unheard", "d");
    Printer printer;
    App::MessagePublisher::instance().publish(1, "l", "heard", "d");
    EXPECT_EQ(printer.text(), "Warning: heard\n   d\n   l\n");
}

TEST(MessagePublisher, PublishException)
{
    Printer printer;
    App::IMessagePublisher& publisher = App::MessagePublisher::instance();
    // The exception's text becomes the title and the second argument the "Caught at" line; an
    // exception without a location prints Unknown Location.
    publisher.publishException(Lang::Exception("", "File.cpp(7) : Ns::f"), "main");
    publisher.publishException(Lang::Exception("Bad thing"), "Importer");
    EXPECT_EQ(printer.text(), "Exception: \n   Caught at: main\n   File.cpp(7) : Ns::f\n"
                              "Exception: Bad thing\n   Caught at: Importer\n   Unknown Location\n");
}

} // namespace
