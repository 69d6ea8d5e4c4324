/*
 * Checks what LANG_THROW and LANG_HERE attach to an exception: a location of the form "file(line)
 * : function", plus the message and class of the thrown object. Helpers throw from a known
 * function name, and the tests catch the result and take its location apart with a regular
 * expression.
 */
#include "Lang/NullPointerException.h"
#include "Lang/OutOfRangeException.h"
#include "Lang/Throw.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

// Shared by all Counted objects, so a test must reset it before it counts.
int constructed = 0;

// Counts how often it is built so a test can see the thrown object is a copy.
class Counted : public Lang::Exception {
public:
    Counted() : Lang::Exception("counted") { ++constructed; }
    Counted(const Counted& other) : Lang::Exception(other) { ++constructed; }
};

[[noreturn]] void throwOutOfRange(std::int64_t value)
{
    // The throwing test passes 6, one above the upper bound, and expects both bounds in the
    // message.
    LANG_THROW("System::Time::Span::fromMilliseconds",
               Lang::OutOfRangeException("milliseconds", value, std::int64_t{-5}, std::int64_t{5}));
}

} // namespace

TEST(Throw, LocationIsFileLineAndFunction)
{
    try {
        throwOutOfRange(6);
        FAIL();
    } catch (const Lang::OutOfRangeException& e) {
        EXPECT_STREQ(e.what(), "milliseconds (6) out of range [-5, 5]");
        // The digits must stand directly before ") : ", so parentheses in the path stay in the
        // first group.
        const std::regex form(R"((.*)\((\d+)\) : (.*))");
        std::smatch parts;
        const std::string location = e.location();
        ASSERT_TRUE(std::regex_match(location, parts, form)) << location;
        EXPECT_EQ(parts[1].str(), __FILE__);
        EXPECT_EQ(parts[3].str(), "System::Time::Span::fromMilliseconds");
    }
}

TEST(Throw, FileIsRelativeToTheProjectRoot)
{
    // __FILE__ depends on the path given to the compiler, so this fails if the build passes
    // absolute paths.
    EXPECT_EQ(std::string(__FILE__), "tests/Lang/ThrowTest.cpp");
}

TEST(Throw, ThrowsACopyCaughtAsItsOwnClassOrAnyBase)
{
    constructed = 0;
    try {
        LANG_THROW("f", Counted());
    } catch (const Counted& e) {
        // One construction is the temporary Counted(), the other its thrown copy. Catching by
        // reference adds none.
        EXPECT_EQ(constructed, 2);
        EXPECT_EQ(e.location().substr(e.location().size() - 4), " : f");
    }
    try {
        LANG_THROW(std::string("g"), Lang::NullPointerException(std::string("NULL string parameter")));
    } catch (const Lang::Exception& e) {
        EXPECT_STREQ(e.what(), "NULL string parameter");
    }
}

TEST(Throw, LocationGivenToAConstructorHasTheSameForm)
{
    const std::string location = LANG_HERE("Win32::IoHandle::read");
    const std::regex form(R"((.*)\((\d+)\) : (.*))");
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(location, parts, form)) << location;
    EXPECT_EQ(parts[1].str(), __FILE__);
    EXPECT_EQ(parts[3].str(), "Win32::IoHandle::read");
}
