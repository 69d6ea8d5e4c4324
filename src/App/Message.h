#pragma once

#include "App/Event.h"
#include "Lang/Strings.h"
#include "Lang/TypeName.h"

#include <cstdint>
#include <ostream>

namespace App {

// A warning or error meant for the user. Published in its counted form,
// Rc::Heap<App::Message>.
class Message : public Event {
public:
    enum Level : std::int32_t { Info = 0, Warning = 1, Exception = 2 };

    Message(std::int32_t level, Lang::String location, Lang::String title, Lang::String detail);

    std::int32_t level() const noexcept { return m_level; }
    const Lang::String& location() const noexcept { return m_location; }
    const Lang::String& title() const noexcept { return m_title; }
    const Lang::String& detail() const noexcept { return m_detail; }

private:
    std::int32_t m_level;    // a Level; other values print as "Invalid Level"
    Lang::String m_location; // where the message comes from
    Lang::String m_title;    // the headline
    Lang::String m_detail;   // the second line
};

LANG_TYPE_NAME(Message, "class App::Message")

// Three lines, each ended with std::endl: the level's name ("Info",
// "Warning", "Exception", else "Invalid Level"), followed by " (<level>)"
// when the stream's showpoint flag is set, then ": " and the title; three
// blanks and the detail; three blanks and the location.
std::ostream& operator<<(std::ostream& stream, const Message& message);

} // namespace App
