/*
 * Checks the text a message writes to a stream: level name and title, then detail and location,
 * each indented on its own line. The cases share one helper that prints into a fresh string
 * stream, so flags set for one case cannot reach the next.
 */
#include "App/Message.h"

#include "Rc/Local.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

std::string printed(const App::Message& message, std::ios_base::fmtflags flags = {})
{
    std::ostringstream stream;
    stream.setf(flags);
    stream << message;
    return stream.str();
}

TEST(Message, PrintsThreeLines)
{
    // The arguments run level, location, title, detail, while the output puts the location last.
    const Rc::Local<App::Message> warning(1, "Importer.cpp(120) : ImportVelkDb::ImportVelb::importEnum", "Enum Import failed",
                               "Could not import Colour");
    EXPECT_EQ(printed(warning), "Warning: Enum Import failed\n"
                                "   Could not import Colour\n"
                                "   Importer.cpp(120) : ImportVelkDb::ImportVelb::importEnum\n");
}

TEST(Message, LevelNames)
{
    struct Case {
        std::int32_t level;
        const char* name;
    };
    // 3 lies just past the last named level, and negative levels must get the same fallback name.
    const Case cases[] = {{0, "Info"}, {1, "Warning"}, {2, "Exception"}, {3, "Invalid Level"},
                          {7, "Invalid Level"}, {-1, "Invalid Level"}, {INT32_MIN, "Invalid Level"}};
    for (const Case& c : cases)
        EXPECT_EQ(printed(Rc::Local<App::Message>(c.level, "l", "t", "d")), std::string(c.name) + ": t\n   d\n   l\n") << c.level;
}

TEST(Message, ShowPointAddsTheLevelNumber)
{
    // The showpoint flag, normally about floating-point output, switches on the number in
    // parentheses.
    EXPECT_EQ(printed(Rc::Local<App::Message>(1, "l", "t", "d"), std::ios_base::showpoint), "Warning (1): t\n   d\n   l\n");
    EXPECT_EQ(printed(Rc::Local<App::Message>(-3, "l", "t", "d"), std::ios_base::showpoint | std::ios_base::hex),
              "Invalid Level (-3): t\n   d\n   l\n");
}

} // namespace
