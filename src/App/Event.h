#pragma once

#include "Lang/TypeName.h"
#include "Rc/IRefCount.h"

namespace App {

// Anything published. Events are delivered by their exact run-time type:
// a subscriber of one type hears no event of a base or derived type.
class Event : public Rc::IRefCount {
public:
    virtual ~Event() = default;

protected:
    Event() = default;
    Event(const Event&) = default;
    Event& operator=(const Event&) = default;
};

LANG_TYPE_NAME(Event, "class App::Event")

} // namespace App
