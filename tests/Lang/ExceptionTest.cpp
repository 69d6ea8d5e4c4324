/*
 * Checks the exception base class and three classes derived from it: how the message and the
 * location are stored, changed and copied, and how the derived classes word their messages.
 * Copying and assigning go through the virtual what(), so a message that a derived class composes
 * late survives when only the base part is copied. The location is kept apart from the message and
 * reads "Unknown Location" until one is given.
 */
#include "Lang/Exception.h"
#include "Lang/InsufficientBufferException.h"
#include "Lang/NullPointerException.h"
#include "Lang/OutOfRangeException.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

// Only its registered name matters. That name differs from the C++ one, so the messages below show
// that the registered text is used.
class Thing {};
LANG_TYPE_NAME(Thing, "class Db::Type")

// Composes its message on first what(), as the system's late-message classes do.
class LateMessage : public Lang::Exception {
public:
    // The empty message marks the text as not yet composed. This relies on the constructor keeping
    // an empty text and not replacing it as setMessage does.
    LateMessage() : Lang::Exception("") {}
    LateMessage(const LateMessage&) = default;
    const char* what() const noexcept override
    {
        // Composes only while nothing is stored, so later calls return the stored text.
        if (storedMessage().empty())
            storeMessage("composed late");
        return Lang::Exception::what();
    }
};

} // namespace

TEST(Exception, ConstructorKeepsAnEmptyMessageButSetMessageDoesNot)
{
    Lang::Exception e("", "here");
    EXPECT_STREQ(e.what(), "");
    e.setMessage("");
    EXPECT_STREQ(e.what(), "(null message)");
    e.setMessage("text");
    EXPECT_STREQ(e.what(), "text");
    EXPECT_EQ(e.location(), "here");
}

TEST(Exception, LocationStartsUnknownAndIsAssigned)
{
    Lang::Exception e("m");
    EXPECT_EQ(e.location(), "Unknown Location");
    // Compares addresses: each call has to return the same object and not a fresh string.
    EXPECT_EQ(&Lang::Exception::unknownLocation(), &Lang::Exception::unknownLocation());
    Lang::Exception& same = e.assignLocation("f.cpp(1) : f");
    EXPECT_EQ(&same, &e);
    EXPECT_EQ(e.location(), "f.cpp(1) : f");
}

TEST(Exception, SetLocationKeepsTheStaticType)
{
    Lang::NullPointerException e(std::string("NULL string parameter"));
    // Binding the result to the derived type compiles only if setLocation returns the type it was
    // given and not the base class.
    Lang::NullPointerException& same = Lang::Exception::setLocation(e, "a(2) : b");
    EXPECT_EQ(&same, &e);
    EXPECT_EQ(e.location(), "a(2) : b");
}

TEST(Exception, CopyReadsTheVirtualMessage)
{
    LateMessage original;
    original.assignLocation("late(3) : g");
    // what() has not been called yet, so the original still stores an empty text. The copy gets
    // the composed one only if copying asks the virtual what() and does not take the stored
    // string.
    Lang::Exception copy(static_cast<const Lang::Exception&>(original));
    EXPECT_STREQ(copy.what(), "composed late");
    EXPECT_EQ(copy.location(), "late(3) : g");

    Lang::Exception assigned("old", "old(1) : f");
    // Assignment replaces the location too: "old(1) : f" gives way to the unknown location of the
    // temporary.
    assigned = static_cast<const Lang::Exception&>(LateMessage());
    EXPECT_STREQ(assigned.what(), "composed late");
    EXPECT_EQ(assigned.location(), "Unknown Location");
}

TEST(Exception, CaughtAsStdExceptionReportsTheMessage)
{
    try {
        throw Lang::OutOfRangeException("which", 7u);
    } catch (const std::exception& e) {
        // The call goes through std::exception, so it reaches the message only because what() is
        // overridden.
        EXPECT_STREQ(e.what(), "which (7) out of range");
    }
}

TEST(NullPointerException, MessageFromTypeOrText)
{
    EXPECT_STREQ(Lang::NullPointerException(Lang::typeId<Thing>()).what(), "NULL class Db::Type pointer");
    // A pointer type gets " *" after the registered name, without being registered itself.
    EXPECT_STREQ(Lang::NullPointerException(Lang::typeId<Thing*>()).what(), "NULL class Db::Type * pointer");
    EXPECT_STREQ(Lang::NullPointerException(std::string("File pointer is NULL")).what(), "File pointer is NULL");
    EXPECT_EQ(Lang::NullPointerException(std::string("x")).location(), "Unknown Location");
}

TEST(OutOfRangeException, ValuesAreWrittenWithTheirSigns)
{
    // The largest 32-bit value would come out as -1 if it were written as signed.
    EXPECT_STREQ(Lang::OutOfRangeException("offset", std::numeric_limits<std::uint32_t>::max()).what(),
                 "offset (4294967295) out of range");
    // The value is one above the upper bound. The bounds are written in square brackets, lower one
    // first.
    EXPECT_STREQ(Lang::OutOfRangeException("milliseconds", std::int64_t{922337203685478},
                                           std::int64_t{-922337203685477}, std::int64_t{922337203685477})
                     .what(),
                 "milliseconds (922337203685478) out of range [-922337203685477, 922337203685477]");
    // The lowest 64-bit value has no positive counterpart, so writing it by negating it first
    // would overflow.
    EXPECT_STREQ(Lang::OutOfRangeException("m", std::numeric_limits<std::int64_t>::min(), -1, 1).what(),
                 "m (-9223372036854775808) out of range [-1, 1]");
}

TEST(InsufficientBufferException, MessageAsGivenLocationUnknown)
{
    Lang::InsufficientBufferException e("Insufficient bytes (291) for cast to struct Db::TableRecord (292)");
    EXPECT_STREQ(e.what(), "Insufficient bytes (291) for cast to struct Db::TableRecord (292)");
    EXPECT_EQ(e.location(), "Unknown Location");
}
