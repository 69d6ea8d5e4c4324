/*
 * Records published messages as plain values that a test can compare and print. A
 * PublishedMessages subscribes itself at the publisher singleton for one event type, each delivery
 * passes through the static collect, which appends a Published to messages, and the destructor
 * unsubscribes with the same type and subscriber pair.
 */
#pragma once

// Collects what App::MessagePublisher publishes while it lives.

#include "App/Message.h"
#include "App/MessagePublisher.h"
#include "Rc/Heap.h"

#include <cstdint>
#include <string>
#include <typeindex>
#include <vector>

namespace Testing {

// One published message; the location as its function alone (what follows
// ") : "), since line numbers are never compared.
struct Published {
    std::int32_t level;
    std::string title;
    std::string text;
    std::string function;
    friend bool operator==(const Published&, const Published&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Published& message)
{
    return out << "{" << message.level << ", \"" << message.title << "\", \"" << message.text << "\", "
               << message.function << "}";
}

class PublishedMessages {
public:
    PublishedMessages() { App::MessagePublisher::instance().subscribe(type(), subscriber()); }
    ~PublishedMessages() { App::MessagePublisher::instance().unsubscribe(type(), subscriber()); }
    // The subscriber holds this object's address, so a copy would not be subscribed itself, yet
    // its destructor would still unsubscribe.
    PublishedMessages(const PublishedMessages&) = delete;
    PublishedMessages& operator=(const PublishedMessages&) = delete;

    std::vector<Published> messages; // in publishing order

private:
    static std::type_index type() { return typeid(Rc::Heap<App::Message>); }
    App::MessagePublisher::Subscriber subscriber() { return {this, &PublishedMessages::collect}; }
    static void collect(void* context, App::Event* event)
    {
        // The downcast rests on type(): the subscription is for heap-held App::Message events.
        const auto& message = static_cast<const App::Message&>(*event);
        const std::string& location = message.location();
        // In "a.cpp(12) : f" the separator is found at 8, so the function starts at 12; a location
        // without the separator is kept whole.
        const std::size_t at = location.find(") : ");
        static_cast<PublishedMessages*>(context)->messages.push_back(
            {message.level(), message.title(), message.detail(),
             at == std::string::npos ? location : location.substr(at + 4)});
    }
};

} // namespace Testing
