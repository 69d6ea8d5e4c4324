/*
 * Delivers queued events one at a time to the subscribers of their exact type. The post that finds
 * no delivery running becomes the deliverer and empties the queue; posts made meanwhile, from
 * callbacks or other threads, just add to it. Subscribing and unsubscribing are events too: the
 * publisher's own handlers note them as pending, and applyPending moves them into the table after
 * the event. m_mutex guards the shared state but is not held while callbacks run.
 */
#include "App/Publisher.h"

#include "Rc/Local.h"

#include <algorithm>
#include <vector>

namespace App {

namespace {

// The caller must hold the mutex that guards the table.
template <class Table>
bool holds(const Table& table, std::type_index type, const typename Table::mapped_type& subscriber)
{
    const auto [first, last] = table.equal_range(type);
    return std::any_of(first, last, [&removed = subscriber](const auto& entry) { return entry.second == removed; });
}

} // namespace

template <class BaseEvent>
Publisher<BaseEvent>::Publisher(bool multipleSubscribers) : m_multipleSubscribers(multipleSubscribers)
{
    // The two handlers are entered the way requests are, without a queue.
    Rc::Local<SubscribeEvent> subscribing(typeid(Rc::Heap<SubscribeEvent>), Subscriber{this, &onSubscribe});
    Rc::Local<SubscribeEvent> unsubscribing(typeid(Rc::Heap<UnsubscribeEvent>), Subscriber{this, &onUnsubscribe});
    // Called directly because a posted request would find no handler yet. With no delivery running
    // to do it, applyPending must be called here as well.
    onSubscribe(this, &subscribing);
    onSubscribe(this, &unsubscribing);
    const auto guard = m_mutex.scopedLock();
    applyPending();
}

template <class BaseEvent>
Publisher<BaseEvent>::~Publisher() = default;

template <class BaseEvent>
bool Publisher<BaseEvent>::subscribe(std::type_index type, Subscriber subscriber)
{
    // The lock is released between this check and the post, so two equal requests can both be
    // queued; applyPending drops the second.
    if (isSubscribed(type, subscriber))
        return true;
    {
        const auto guard = m_mutex.scopedLock();
        if (!m_multipleSubscribers && m_subscribers.count(type) != 0)
            return false;
    }
    post(Rc::Heap<SubscribeEvent>::create(type, subscriber));
    return true;
}

template <class BaseEvent>
void Publisher<BaseEvent>::unsubscribe(std::type_index type, Subscriber subscriber)
{
    // The removal waits its turn in the queue. When a delivery is already running, the subscriber
    // may still be called after this returns, so its context must stay alive until the request has
    // been handled.
    post(Rc::Heap<UnsubscribeEvent>::create(type, subscriber));
}

template <class BaseEvent>
bool Publisher<BaseEvent>::isSubscribed(std::type_index type, Subscriber subscriber) const
{
    const auto guard = m_mutex.scopedLock();
    return holds(m_subscribers, type, subscriber);
}

template <class BaseEvent>
bool Publisher<BaseEvent>::hasSubscribers() const
{
    const auto guard = m_mutex.scopedLock();
    return !m_subscribers.empty();
}

template <class BaseEvent>
void Publisher<BaseEvent>::post(const Rc::Pointer<Event>& event)
{
    {
        // Queueing and testing the flag under one lock keeps events from being stranded: the
        // deliverer clears the flag under the same lock, and just when the queue is empty.
        const auto guard = m_mutex.scopedLock();
        m_queue.push_back(event);
        if (m_dispatching)
            return; // the delivery running further up delivers it
        m_dispatching = true;
    }
    try {
        for (;;) {
            Rc::Pointer<Event> current;
            std::vector<Subscriber> targets;
            {
                const auto guard = m_mutex.scopedLock();
                if (m_queue.empty()) {
                    m_dispatching = false;
                    return;
                }
                // current holds the event while its callbacks run. It is dereferenced below, so a
                // null event must not be posted.
                current = std::move(m_queue.front());
                m_queue.pop_front();
                const Event& delivered = *current;
                const auto [first, last] = m_subscribers.equal_range(std::type_index(typeid(delivered)));
                // Subscribers are copied out so that callbacks can run unlocked and may post or
                // subscribe themselves. An event with no subscribers is dropped.
                for (auto entry = first; entry != last; ++entry)
                    targets.push_back(entry->second);
            }
            for (const Subscriber& target : targets)
                target.callback(target.context, current.get());
            const auto guard = m_mutex.scopedLock();
            applyPending();
        }
    } catch (...) {
        // A throwing callback ends this delivery, and the event's remaining targets are not
        // called. Clearing the flag lets the next post deliver again, starting with the events
        // still queued.
        const auto guard = m_mutex.scopedLock();
        m_dispatching = false;
        try {
            applyPending();
        } catch (...) {
        }
        // Rethrows the callback's exception; one from applyPending was swallowed so as not to
        // replace it.
        throw;
    }
}

template <class BaseEvent>
void Publisher<BaseEvent>::applyPending()
{
    // Needs the mutex held. Additions go before removals, so a subscriber pending in both ends up
    // removed.
    for (const auto& [type, subscriber] : m_pendingSubscriptions)
        if (!holds(m_subscribers, type, subscriber))
            m_subscribers.emplace(type, subscriber);
    m_pendingSubscriptions.clear();
    for (const auto& [type, subscriber] : m_pendingRemovals) {
        const auto [first, last] = m_subscribers.equal_range(type);
        // The init-capture gives the structured binding a name the lambda can capture.
        const auto found = std::find_if(first, last, [&removed = subscriber](const auto& entry) { return entry.second == removed; });
        if (found != last)
            m_subscribers.erase(found);
    }
    m_pendingRemovals.clear();
}

template <class BaseEvent>
void Publisher<BaseEvent>::onSubscribe(void* context, Event* event)
{
    // The constructor passed this as a Publisher*, so the cast back from void* must name the same
    // type.
    auto* publisher = static_cast<Publisher*>(context);
    const auto& request = static_cast<const SubscribeEvent&>(*event);
    const auto guard = publisher->m_mutex.scopedLock();
    publisher->m_pendingSubscriptions.emplace(request.type(), request.subscriber());
}

template <class BaseEvent>
void Publisher<BaseEvent>::onUnsubscribe(void* context, Event* event)
{
    auto* publisher = static_cast<Publisher*>(context);
    const auto& request = static_cast<const UnsubscribeEvent&>(*event);
    const auto guard = publisher->m_mutex.scopedLock();
    publisher->m_pendingRemovals.emplace(request.type(), request.subscriber());
}

// The member definitions live here, so a publisher of another base event needs its own
// instantiation line.
template class Publisher<Message>;

} // namespace App
