/*
 * Stores a message's level and three texts and prints them as a short block for the user. The
 * level is kept unchecked, so printing has to cope with any value.
 */
#include "App/Message.h"

#include <string>
#include <utility>

namespace App {

Message::Message(std::int32_t level, Lang::String location, Lang::String title, Lang::String detail)
    : m_level(level), m_location(std::move(location)), m_title(std::move(title)), m_detail(std::move(detail))
{
}

std::ostream& operator<<(std::ostream& stream, const Message& message)
{
    static const char* const names[] = {"Info", "Warning", "Exception"};
    // Level -1 becomes 4294967295, so one comparison covers both ends of the range.
    const auto index = static_cast<std::uint32_t>(message.level()); // negative levels are invalid too
    stream << (index < 3 ? names[index] : "Invalid Level");
    if (stream.flags() & std::ios_base::showpoint)
        stream << " (" << std::to_string(message.level()) << ")";
    stream << ": " << message.title() << std::endl;
    stream << "   " << message.detail() << std::endl;
    stream << "   " << message.location() << std::endl;
    return stream;
}

} // namespace App
