/*
 * These tests pin down when checkRange accepts a pointer range and the exact text of the
 * std::range_error it throws otherwise. The first cases call it directly with three unit types,
 * using ranges that fit, are too short, are reversed or end in the middle of a unit. The last case
 * goes through the public Windows1252, Utf16 and Utf32 operations, which must pass their own
 * qualified name and unit type on to the message.
 */
#include "Lang/Platform/CheckRange.h"
#include "Lang/Platform/Utf16.h"
#include "Lang/Platform/Utf32.h"
#include "Lang/Platform/Windows1252.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

using Lang::Platform::checkRange;

// Turns the outcome into text so that one comparison covers both the throw and the message. A call
// that passes yields "no exception", which cannot equal an expected message. Exceptions other than
// std::range_error escape and fail the test.
template <class Unit>
std::string messageOf(const Unit* first, const Unit* last, std::size_t required, const char* operation)
{
    try {
        checkRange(first, last, required, operation);
    } catch (const std::range_error& e) {
        return e.what();
    }
    return "no exception";
}

TEST(CheckRange, AcceptsRangesHoldingTheRequiredUnits)
{
    const char bytes[4] = {};
    const char16_t units[2] = {};
    const Char32 points[1] = {};
    EXPECT_NO_THROW(checkRange(bytes, bytes + 4, 4, "op"));
    // An empty range is valid as long as nothing is required of it.
    EXPECT_NO_THROW(checkRange(bytes, bytes, 0, "op"));
    EXPECT_NO_THROW(checkRange(units, units + 2, 2, "op"));
    EXPECT_NO_THROW(checkRange(points, points + 1, 1, "op"));
}

TEST(CheckRange, MessagesNameOperationUnitTypeAndCounts)
{
    const char bytes[4] = {};
    const char16_t units[2] = {};
    const Char32 points[2] = {};
    // The type names are fixed wording: char16_t is reported as wchar_t and Char32 as "enum
    // Char32", so a change of the unit types must not leak into the messages.
    EXPECT_EQ(messageOf(units, units, 1, "Lang::Platform::Utf16::toChar"),
              "Invalid pointer range passed to Lang::Platform::Utf16::toChar: type=wchar_t, required=1, available=0");
    EXPECT_EQ(messageOf(bytes, bytes + 4, 5, "Lang::Platform::Windows1252::toStorage"),
              "Invalid pointer range passed to Lang::Platform::Windows1252::toStorage: type=char, required=5, "
              "available=4");
    EXPECT_EQ(messageOf(points + 1, points + 1, 1, "Lang::Platform::Utf32::toStorage"),
              "Invalid pointer range passed to Lang::Platform::Utf32::toStorage: type=enum Char32, required=1, "
              "available=0");
}

TEST(CheckRange, ReversedRangeFailsEvenForNoUnitsAndShowsNegativeCount)
{
    const char16_t units[3] = {};
    // The count is a signed distance in units, here -2 and not -4 bytes. Compared as an unsigned
    // number it would be huge and would satisfy required=0.
    EXPECT_EQ(messageOf(units + 2, units, 0, "op"),
              "Invalid pointer range passed to op: type=wchar_t, required=0, available=-2");
    const char bytes[2] = {};
    EXPECT_EQ(messageOf(bytes + 1, bytes, 0, "op"),
              "Invalid pointer range passed to op: type=char, required=0, available=-1");
}

TEST(CheckRange, CountsWholeUnitsOnly)
{
    alignas(4) char storage[8] = {};
    const auto* first = reinterpret_cast<const char16_t*>(storage);
    const auto* threeBytesOn = reinterpret_cast<const char16_t*>(storage + 3);
    // Three bytes hold one whole two-byte unit, so requiring 1 passes and requiring 2 reports
    // available=1.
    EXPECT_NO_THROW(checkRange(first, threeBytesOn, 1, "op"));
    EXPECT_EQ(messageOf(first, threeBytesOn, 2, "op"),
              "Invalid pointer range passed to op: type=wchar_t, required=2, available=1");
}

// Each operation names itself in the message, with its unit type.
TEST(CheckRange, OperationsNameThemselvesOnAnEmptyRange)
{
    using namespace Lang::Platform;
    char bytes[1] = {'a'};
    char16_t units[1] = {u'a'};
    Char32 points[1] = {Char32{'a'}};
    // toChar moves the position it is given, so it needs a pointer variable and not the array
    // itself.
    const char* bytePosition = bytes;
    const char16_t* unitPosition = units;
    const Char32* pointPosition = points;
    const struct {
        // The operations differ in parameters and results, so each call is wrapped to let one loop
        // run them all.
        std::function<void()> call;
        std::string message;
    } cases[] = {
        {[&] { Windows1252::toChar(bytePosition, bytes); },
         "Lang::Platform::Windows1252::toChar: type=char, required=1, available=0"},
        {[&] { Windows1252::toStorage('a', bytes, bytes); },
         "Lang::Platform::Windows1252::toStorage: type=char, required=1, available=0"},
        {[&] { Utf16::toChar(unitPosition, units); },
         "Lang::Platform::Utf16::toChar: type=wchar_t, required=1, available=0"},
        {[&] { Utf16::toStorage('a', units, units); },
         "Lang::Platform::Utf16::toStorage: type=wchar_t, required=1, available=0"},
        {[&] { Utf16::storageUsed(units, units); },
         "Lang::Platform::Utf16::storageUsed: type=wchar_t, required=1, available=0"},
        {[&] { Utf16::getIndex(units, units, 0); },
         "Lang::Platform::Utf16::getIndex: type=wchar_t, required=1, available=0"},
        {[&] { Utf32::toChar(pointPosition, points); },
         "Lang::Platform::Utf32::toChar: type=enum Char32, required=1, available=0"},
        {[&] { Utf32::toStorage('a', points, points); },
         "Lang::Platform::Utf32::toStorage: type=enum Char32, required=1, available=0"},
    };
    for (const auto& c : cases) {
        try {
            c.call();
            // Reached only when the call did not throw; the expected message tells which case it
            // was.
            ADD_FAILURE() << c.message;
        } catch (const std::range_error& e) {
            EXPECT_EQ(e.what(), "Invalid pointer range passed to " + c.message);
        }
    }
}

} // namespace
