#pragma once

#include "App/Event.h"
#include "Lang/Exception.h"
#include "Lang/Strings.h"
#include "Lang/TypeName.h"
#include "Rc/Pointer.h"

#include <cstdint>

namespace App {

// Where warnings and errors for the user are published.
class IMessagePublisher {
public:
    virtual ~IMessagePublisher() = default;

    // Publishes a new Rc::Heap<App::Message> with these values.
    virtual void publish(std::int32_t level, const Lang::String& location, const Lang::String& title,
                         const Lang::String& detail) = 0;

    // Posts event.
    virtual void publish(const Rc::Pointer<Event>& event) = 0;

    // Publishes exception as a message of level 2: its location, its what()
    // as title, and "Caught at: " followed by where as detail.
    virtual void publishException(const Lang::Exception& exception, const Lang::String& where) = 0;

protected:
    IMessagePublisher() = default;
    IMessagePublisher(const IMessagePublisher&) = default;
    IMessagePublisher& operator=(const IMessagePublisher&) = default;
};

LANG_TYPE_NAME(IMessagePublisher, "class App::IMessagePublisher")

} // namespace App
