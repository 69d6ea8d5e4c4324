/*
 * Checks in which order a publisher delivers events and carries out subscription requests, above
 * all when callbacks post, subscribe or throw. Listeners write a line on entering and another on
 * leaving their callback into one shared log, so the log's order tells nested delivery from queued
 * delivery. Events and requests made inside a callback wait until it has returned and are then
 * handled in the order they were made.
 */
#include "App/Publisher.h"

#include "Rc/Heap.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Publisher = App::Publisher<App::Message>;

// Subscriptions are keyed by the concrete heap type that create() makes, not by App::Message
// itself.
const std::type_index messageType = typeid(Rc::Heap<App::Message>);

Rc::Pointer<App::Event> message(const char* title)
{
    return Rc::Heap<App::Message>::create(1, "here", title, "detail");
}

// A subscriber that writes what it hears into a shared log and may act on it.
struct Listener {
    std::string name;
    std::vector<std::string>* log;
    std::function<void(const App::Message&)> action; // run inside the callback

    // The context and callback together identify a subscriber, so repeated calls on one listener
    // give the same subscriber. The context is a plain pointer: the listener must stay in place
    // while it is subscribed.
    Publisher::Subscriber subscriber() { return {this, &Listener::hear}; }

    static void hear(void* context, App::Event* event)
    {
        auto* self = static_cast<Listener*>(context);
        const auto& heard = static_cast<const App::Message&>(*event);
        self->log->push_back(self->name + " " + heard.title());
        // Runs between the two log lines, so a delivery nested in the action would show up between
        // them; an action that throws leaves the end line out.
        if (self->action)
            self->action(heard);
        self->log->push_back(self->name + " end " + heard.title());
    }
};

class PublisherTest : public ::testing::Test {
protected:
    std::vector<std::string> log;
    Publisher publisher;
    Listener a{"a", &log, {}};
    Listener b{"b", &log, {}};
};

TEST_F(PublisherTest, WithoutSubscriberNothingIsDelivered)
{
    publisher.post(message("lost"));
    // Subscribing does not replay the event posted before it.
    EXPECT_TRUE(publisher.subscribe(messageType, a.subscriber()));
    publisher.post(message("heard"));
    EXPECT_EQ(log, (std::vector<std::string>{"a heard", "a end heard"}));
}

TEST_F(PublisherTest, SubscribingTwiceDeliversOnce)
{
    EXPECT_TRUE(publisher.subscribe(messageType, a.subscriber()));
    EXPECT_TRUE(publisher.isSubscribed(messageType, a.subscriber()));
    EXPECT_TRUE(publisher.subscribe(messageType, a.subscriber()));
    publisher.post(message("m"));
    EXPECT_EQ(log, (std::vector<std::string>{"a m", "a end m"}));
}

TEST_F(PublisherTest, SubscribersHearInTheOrderTheySubscribed)
{
    publisher.subscribe(messageType, b.subscriber());
    publisher.subscribe(messageType, a.subscriber());
    publisher.post(message("m"));
    EXPECT_EQ(log, (std::vector<std::string>{"b m", "b end m", "a m", "a end m"}));
}

TEST_F(PublisherTest, SameContextWithAnotherCallbackIsAnotherSubscriber)
{
    publisher.subscribe(messageType, a.subscriber());
    // The lambda captures nothing, so it can serve as a plain callback; sharing the context of a
    // does not make it the same subscriber.
    auto other = [](void* context, App::Event*) { static_cast<Listener*>(context)->log->push_back("other"); };
    publisher.subscribe(messageType, {&a, other});
    publisher.post(message("m"));
    EXPECT_EQ(log, (std::vector<std::string>{"a m", "a end m", "other"}));
}

TEST_F(PublisherTest, MessagePublishedInsideACallbackComesAfterItReturns)
{
    a.action = [&](const App::Message& heard) {
        if (heard.title() == "first")
            publisher.post(message("second"));
    };
    publisher.subscribe(messageType, a.subscriber());
    publisher.post(message("first"));
    // With immediate delivery, "a second" would stand before "a end first".
    EXPECT_EQ(log, (std::vector<std::string>{"a first", "a end first", "a second", "a end second"}));
}

TEST_F(PublisherTest, SubscriberAddedInsideACallbackHearsOnlyLaterMessages)
{
    a.action = [&](const App::Message& heard) {
        if (heard.title() == "first") {
            // True here means that the request was accepted, not that b is already entered.
            EXPECT_TRUE(publisher.subscribe(messageType, b.subscriber()));
            EXPECT_FALSE(publisher.isSubscribed(messageType, b.subscriber())); // not yet entered
            publisher.post(message("second"));
        }
    };
    publisher.subscribe(messageType, a.subscriber());
    publisher.post(message("first"));
    // While "first" is being delivered, the queue holds the request for b and then "second". So b
    // misses "first", but is entered in time to hear "second", after a.
    EXPECT_EQ(log, (std::vector<std::string>{"a first", "a end first", "a second", "a end second", "b second",
                                             "b end second"}));
}

TEST_F(PublisherTest, SubscriberRequestedTwiceBeforeItIsEnteredIsEnteredOnce)
{
    a.action = [&](const App::Message& heard) {
        if (heard.title() == "first") {
            // Neither request finds b entered yet, so the duplicate can only be recognised when
            // the queued requests are carried out.
            publisher.subscribe(messageType, b.subscriber());
            publisher.subscribe(messageType, b.subscriber());
        }
    };
    publisher.subscribe(messageType, a.subscriber());
    publisher.post(message("first"));
    // Drops the lines of "first", leaving only the delivery that shows how often b was entered.
    log.clear();
    publisher.post(message("m"));
    EXPECT_EQ(log, (std::vector<std::string>{"a m", "a end m", "b m", "b end m"}));
}

// Adds nothing but a type of its own, to show that a subscription to the base message does not
// cover derived ones.
class OtherMessage : public App::Message {
public:
    using App::Message::Message;
};
LANG_TYPE_NAME(OtherMessage, "class OtherMessage")

TEST_F(PublisherTest, EventsAreDeliveredByTheirExactType)
{
    publisher.subscribe(messageType, a.subscriber());
    publisher.subscribe(typeid(Rc::Heap<OtherMessage>), b.subscriber());
    // Although this is also an App::Message, a does not hear it.
    publisher.post(Rc::Heap<OtherMessage>::create(0, "l", "other", "d"));
    publisher.post(message("plain"));
    EXPECT_EQ(log, (std::vector<std::string>{"b other", "b end other", "a plain", "a end plain"}));
}

TEST_F(PublisherTest, Unsubscribe)
{
    publisher.subscribe(messageType, a.subscriber());
    publisher.subscribe(messageType, b.subscriber());
    publisher.unsubscribe(messageType, a.subscriber());
    EXPECT_FALSE(publisher.isSubscribed(messageType, a.subscriber()));
    publisher.unsubscribe(messageType, a.subscriber()); // no longer there: nothing happens
    publisher.post(message("m"));
    EXPECT_EQ(log, (std::vector<std::string>{"b m", "b end m"}));
}

TEST_F(PublisherTest, SingleSubscriberPublisherRefusesASecond)
{
    Publisher single(false);
    EXPECT_TRUE(single.subscribe(messageType, a.subscriber()));
    // Repeating the one existing subscriber still succeeds; only a different one is refused.
    EXPECT_TRUE(single.subscribe(messageType, a.subscriber()));
    EXPECT_FALSE(single.subscribe(messageType, b.subscriber()));
    single.post(message("m"));
    EXPECT_EQ(log, (std::vector<std::string>{"a m", "a end m"}));
}

TEST_F(PublisherTest, CallbackExceptionReachesThePosterAndDeliveryResumesLater)
{
    a.action = [&](const App::Message& heard) {
        if (heard.title() == "bad") {
            // Both the event and the request are queued before the throw, and must survive it.
            publisher.post(message("queued"));
            publisher.subscribe(messageType, b.subscriber());
            throw std::runtime_error("callback failed");
        }
    };
    publisher.subscribe(messageType, a.subscriber());
    EXPECT_THROW(publisher.post(message("bad")), std::runtime_error);
    // The missing "a end bad" shows that the exception left the callback midway, and the missing
    // "a queued" that delivery stopped there.
    EXPECT_EQ(log, (std::vector<std::string>{"a bad"}));
    EXPECT_FALSE(publisher.isSubscribed(messageType, b.subscriber())); // its request is still queued

    log.clear();
    // This post first works off what the exception left behind: "queued" goes to a alone, then b
    // is entered, then "next" reaches both.
    publisher.post(message("next"));
    EXPECT_TRUE(publisher.isSubscribed(messageType, b.subscriber()));
    EXPECT_EQ(log, (std::vector<std::string>{"a queued", "a end queued", "a next", "a end next", "b next",
                                             "b end next"}));
}

TEST_F(PublisherTest, DeliveryHoldsTheEventAndDropsItAfterwards)
{
    Rc::Pointer<App::Event> kept;
    std::int32_t countDuringDelivery = 0;
    a.action = [&](const App::Message& heard) {
        countDuringDelivery = heard.refCount();
        // The callback only gets a const reference, while the counted pointer needs a mutable
        // object. Storing it takes a reference that outlasts the delivery.
        kept = const_cast<App::Message*>(&heard);
    };
    publisher.subscribe(messageType, a.subscriber());
    publisher.post(message("m")); // the caller's temporary, the queue's or the loop's reference
    EXPECT_GE(countDuringDelivery, 1);
    // Stops the test if the callback never ran, since the next line dereferences the pointer.
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->refCount(), 1); // only the subscriber's own reference is left
}

TEST(PublisherTypeNames, NestedRequests)
{
    // The names are composed: the message's name stands inside the publisher's, and the nested
    // request types append theirs to the whole.
    EXPECT_EQ(Lang::typeName<Publisher>(), "class App::Publisher<class App::Message>");
    EXPECT_EQ(Lang::typeName<Publisher::SubscribeEvent>(),
              "class App::Publisher<class App::Message>::SubscribeEvent");
    EXPECT_EQ(Lang::typeName<Publisher::UnsubscribeEvent>(),
              "class App::Publisher<class App::Message>::UnsubscribeEvent");
}

} // namespace
