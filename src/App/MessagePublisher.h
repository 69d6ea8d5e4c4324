#pragma once

#include "App/IMessagePublisher.h"
#include "App/Message.h"
#include "App/Publisher.h"
#include "Lang/TypeName.h"

namespace App {

// The process-wide publisher of messages. Whoever wants messages subscribes
// for typeid(Rc::Heap<App::Message>); a message published while nobody
// listens for that type is delivered to nobody.
class MessagePublisher : public Publisher<Message>, public IMessagePublisher {
public:
    // The one publisher, built on the first call and destroyed at exit.
    static MessagePublisher& instance();

    void publish(std::int32_t level, const Lang::String& location, const Lang::String& title,
                 const Lang::String& detail) override;
    void publish(const Rc::Pointer<Event>& event) override;
    void publishException(const Lang::Exception& exception, const Lang::String& where) override;

private:
    MessagePublisher() = default;
};

LANG_TYPE_NAME(MessagePublisher, "class App::MessagePublisher")

} // namespace App
