#pragma once

#include "App/Event.h"
#include "App/Message.h"
#include "Lang/TypeName.h"
#include "Rc/Heap.h"
#include "Rc/Pointer.h"
#include "System/Mutex.h"

#include <deque>
#include <map>
#include <typeindex>

namespace App {

// A small event bus. Subscribers are registered per event type (the exact
// run-time type of the event object); events are queued and delivered in the
// order they were posted. Subscription requests travel as events through the
// same queue, so callbacks may post, subscribe and unsubscribe: such calls
// queue and return, and the running delivery handles them after the current
// event. The mutex is never held while a callback runs.
//
// BaseEvent is the class the publisher's own requests derive from.
template <class BaseEvent>
class Publisher {
public:
    // Called with the subscriber's context and the event being delivered,
    // which stays alive for the call; a subscriber that keeps it takes its own
    // reference.
    using Callback = void (*)(void* context, Event* event);

    // Two subscribers are the same when context and callback are equal.
    struct Subscriber {
        void* context;
        Callback callback;
        friend bool operator==(const Subscriber&, const Subscriber&) = default;
    };

    // A request to enter subscriber for events of type.
    class SubscribeEvent : public BaseEvent {
    public:
        SubscribeEvent(std::type_index type, Subscriber subscriber)
            : BaseEvent(0, {}, {}, {}), m_type(type), m_subscriber(subscriber)
        {
        }
        std::type_index type() const noexcept { return m_type; }
        const Subscriber& subscriber() const noexcept { return m_subscriber; }

        friend std::string typeNameOf(Lang::TypeTag<SubscribeEvent>)
        {
            return typeNameOf(Lang::TypeTag<Publisher>{}) + "::SubscribeEvent";
        }

    private:
        std::type_index m_type;   // the event type subscribed for
        Subscriber m_subscriber;  // who is to hear it
    };

    // A request to remove subscriber from events of type.
    class UnsubscribeEvent : public SubscribeEvent {
    public:
        using SubscribeEvent::SubscribeEvent;

        friend std::string typeNameOf(Lang::TypeTag<UnsubscribeEvent>)
        {
            return typeNameOf(Lang::TypeTag<Publisher>{}) + "::UnsubscribeEvent";
        }
    };

    // Enters the publisher's own handlers for subscription and removal
    // requests; multiple subscribers a type are allowed when multiple is set.
    explicit Publisher(bool multipleSubscribers = true);
    virtual ~Publisher();
    Publisher(const Publisher&) = delete;
    Publisher& operator=(const Publisher&) = delete;

    // True when subscriber is entered for type, or will be once its request
    // is delivered (at once when no delivery is running). False, with nothing
    // posted, when multiple subscribers are not allowed and type has one.
    // Subscribing an entered subscriber again changes nothing; a subscriber
    // requested twice before it is entered is entered once.
    bool subscribe(std::type_index type, Subscriber subscriber);

    // Posts a request to remove subscriber from type; the removal takes
    // effect once the request is delivered.
    void unsubscribe(std::type_index type, Subscriber subscriber);

    // True when subscriber is entered for type.
    bool isSubscribed(std::type_index type, Subscriber subscriber) const;

    // Queues event and delivers the queue unless a delivery is running
    // further up the call stack. An exception from a callback ends the
    // delivery and reaches the caller; the events still queued stay queued
    // for the next post.
    void post(const Rc::Pointer<Event>& event);

    friend std::string typeNameOf(Lang::TypeTag<Publisher>)
    {
        return "class App::Publisher<" + Lang::templateArgumentName<BaseEvent>() + ">";
    }

protected:
    // True when any subscriber of any type is entered.
    bool hasSubscribers() const;

private:
    using Table = std::multimap<std::type_index, Subscriber>; // one type's entries in arrival order

    static void onSubscribe(void* context, Event* event);
    static void onUnsubscribe(void* context, Event* event);

    // REQUIRES: the mutex is held. Enters the pending subscriptions, then
    // applies the pending removals.
    void applyPending();

    bool m_dispatching = false;       // set while the delivery loop runs
    bool m_multipleSubscribers;       // a type may have any number of subscribers
    Table m_subscribers;              // who hears which type
    std::deque<Rc::Pointer<Event>> m_queue; // posted, not yet delivered
    Table m_pendingSubscriptions;     // entered after the current event
    Table m_pendingRemovals;          // removed after the current event
    mutable System::Mutex m_mutex;    // guards all of the above
};

extern template class Publisher<Message>;

} // namespace App
