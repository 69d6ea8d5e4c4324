/*
 * Gives the process one message publisher and funnels its three publish calls into Publisher's
 * post, so text and exceptions both travel as counted events.
 */
#include "App/MessagePublisher.h"

#include "Rc/Heap.h"

namespace App {

MessagePublisher& MessagePublisher::instance()
{
    // A local static is built once even when several threads make the first call together.
    static MessagePublisher publisher;
    return publisher;
}

void MessagePublisher::publish(std::int32_t level, const Lang::String& location, const Lang::String& title,
                               const Lang::String& detail)
{
    if (!hasSubscribers())
        return;
    publish(Rc::Heap<Message>::create(level, location, title, detail));
}

void MessagePublisher::publish(const Rc::Pointer<Event>& event)
{
    if (hasSubscribers())
        post(event);
}

void MessagePublisher::publishException(const Lang::Exception& exception, const Lang::String& where)
{
    if (!hasSubscribers())
        return;
    const char* what = exception.what();
    // A null what() gives an empty title.
    publish(Message::Exception, exception.location(), what != nullptr ? what : "", "Caught at: " + where);
}

} // namespace App
