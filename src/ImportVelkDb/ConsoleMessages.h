#pragma once

#include "App/Event.h"
#include "App/Message.h"

#include <ostream>
#include <string>

namespace ImportVelkDb {

// The messages published on App::MessagePublisher::instance(), written to a
// console stream as they arrive, from subscribe until unsubscribe or the
// end of this object.
class ConsoleMessages {
public:
    // REQUIRES: console outlives this object.
    explicit ConsoleMessages(std::ostream& console) : m_console(console) {}
    ~ConsoleMessages(); // unsubscribes

    ConsoleMessages(const ConsoleMessages&) = delete;
    ConsoleMessages& operator=(const ConsoleMessages&) = delete;

    // Subscribes for Rc::Heap<App::Message>; messages published before are
    // not written. A second call changes nothing.
    void subscribe();

    // Ends the subscription; nothing published afterwards reaches this
    // object. Without a subscription it does nothing.
    void unsubscribe();

    bool isSubscribed() const noexcept { return m_subscribed; }

    // The message's three lines as App::operator<< writes them, in the
    // console's UTF-8: the level's name, ": " and the title; three blanks and
    // the detail; three blanks and the location; each ended by "\n".
    static std::string text(const App::Message& message);

private:
    // The publisher's callback; context is the ConsoleMessages.
    static void onMessage(void* context, App::Event* event);

    std::ostream& m_console;   // where messages are written
    bool m_subscribed = false; // entered with the publisher
};

} // namespace ImportVelkDb
