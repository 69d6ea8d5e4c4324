/*
 * Checks the table of twelve math functions that byte code calls by number, and the names of
 * attribute ids. Lookups by id and by name must lead to the same entry, and ids outside the table
 * give null, "invalid" or an exception, depending on the method asked. Calls work in place on an
 * array of arguments: the result replaces the first one and the second is left alone.
 */
#include "Db/Vm/Code/AttributeId.h"
#include "Db/Vm/Code/FunctionId.h"
#include "Lang/OutOfRangeException.h"
#include "Support/Thrown.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <sstream>

using Db::Vm::FunctionId;
using Db::Vm::FunctionIdEnumerationTraits;

namespace {

// The position of a name is its function id, so the order matters here and in the calls by number
// below.
const char* const names[12] = {"log10", "pow", "sqrt", "min",  "max",  "log",
                               "sin",   "cos", "tan",  "asin", "acos", "atan"};

template <class T>
std::string printed(T value)
{
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

// Hands over two slots even for functions of one argument, so a write to the second slot would be
// noticed. It is compared by bits because some tests pass a NaN there, and a NaN is unequal to
// itself.
double called(std::int32_t id, double a, double b = 0.0)
{
    double arguments[2] = {a, b};
    FunctionIdEnumerationTraits::call(FunctionId(id), arguments);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(arguments[1]), std::bit_cast<std::uint64_t>(b)) << "second argument";
    return arguments[0];
}

constexpr double aNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(FunctionId, TableEntriesInIdOrder)
{
    for (std::int32_t id = 0; id < 12; ++id) {
        const FunctionId::Info* info = FunctionId::getInfo(FunctionId(id));
        // Has to stop the test on failure, since the lines below dereference info.
        ASSERT_NE(info, nullptr) << id;
        EXPECT_EQ(info->id, static_cast<std::uint32_t>(id));
        EXPECT_STREQ(info->name, names[id]);
        EXPECT_EQ(info->resultType, 2);
        // pow, min and max take two arguments, the others one.
        const std::uint32_t count = (id == 1 || id == 3 || id == 4) ? 2 : 1;
        ASSERT_EQ(info->argumentCount, count) << names[id];
        for (std::uint32_t i = 0; i < count; ++i)
            EXPECT_EQ(info->argumentTypes[i], 2) << names[id];
        EXPECT_TRUE(FunctionId::isValid(FunctionId(id)));
        EXPECT_EQ(FunctionId(id).toString(), names[id]);
        EXPECT_EQ(printed(FunctionId(id)), names[id]);
        // The pointers are compared, so a lookup by name must return the very entry that getInfo
        // returns and not an equal copy.
        EXPECT_EQ(FunctionId::findByName(names[id]), info);
    }
}

TEST(FunctionId, IdsOutsideTheTable)
{
    // -1 and 12 lie just outside the table on either side.
    for (std::int32_t id : {-1, 12, 0xFFFF, std::numeric_limits<std::int32_t>::min()}) {
        EXPECT_EQ(FunctionId::getInfo(FunctionId(id)), nullptr) << id;
        EXPECT_FALSE(FunctionId::isValid(FunctionId(id))) << id;
        EXPECT_EQ(FunctionId(id).toString(), "invalid") << id;
        EXPECT_EQ(printed(FunctionId(id)), "invalid") << id;
    }
}

TEST(FunctionId, FindByNameMatchesExactly)
{
    ASSERT_NE(FunctionId::findByName("sqrt"), nullptr);
    EXPECT_EQ(FunctionId::findByName("sqrt")->id, 2u);
    for (const char* other : {"Sqrt", "sqr", "sqrt ", "", "sqrtsqrt"})
        EXPECT_EQ(FunctionId::findByName(other), nullptr) << '"' << other << '"';
    // The string is five bytes long with a zero as its last. A comparison that stops at the zero
    // would wrongly find sqrt.
    EXPECT_EQ(FunctionId::findByName(std::string("sqrt\0", 5)), nullptr);
}

TEST(FunctionId, CallComputesIntoTheFirstArgument)
{
    EXPECT_DOUBLE_EQ(called(0, 1000.0), 3.0);
    EXPECT_DOUBLE_EQ(called(1, 2.0, 10.0), 1024.0);
    EXPECT_DOUBLE_EQ(called(2, 6.25), 2.5);
    EXPECT_DOUBLE_EQ(called(3, 4.0, 2.5), 2.5);
    EXPECT_DOUBLE_EQ(called(4, 4.0, 2.5), 4.0);
    EXPECT_DOUBLE_EQ(called(5, std::exp(2.0)), 2.0);
    EXPECT_DOUBLE_EQ(called(6, 0.5), std::sin(0.5));
    EXPECT_DOUBLE_EQ(called(7, 0.5), std::cos(0.5));
    EXPECT_DOUBLE_EQ(called(8, 0.5), std::tan(0.5));
    EXPECT_DOUBLE_EQ(called(9, 0.5), std::asin(0.5));
    EXPECT_DOUBLE_EQ(called(10, 0.5), std::acos(0.5));
    EXPECT_DOUBLE_EQ(called(11, 0.5), std::atan(0.5));
}

TEST(FunctionId, MinAndMaxKeepTheFirstArgumentOnTiesAndNaNs)
{
    // Comparisons with a NaN are false, so the second argument doesn't replace the first: a NaN in
    // front stays, and a NaN behind is ignored.
    EXPECT_TRUE(std::isnan(called(3, aNaN, 1.0)));
    EXPECT_EQ(called(3, 1.0, aNaN), 1.0);
    EXPECT_TRUE(std::isnan(called(4, aNaN, 1.0)));
    EXPECT_EQ(called(4, 1.0, aNaN), 1.0);
    // On equal values the first one is kept, visible on signed zeros.
    EXPECT_TRUE(std::signbit(called(3, -0.0, 0.0)));
    EXPECT_FALSE(std::signbit(called(3, 0.0, -0.0)));
    EXPECT_TRUE(std::signbit(called(4, -0.0, 0.0)));
}

TEST(FunctionId, DomainErrorsGiveTheRuntimesValue)
{
    // asin(2) and sqrt(-1) give a NaN and log10(0) gives minus infinity. None of them throws.
    EXPECT_TRUE(std::isnan(called(9, 2.0)));
    EXPECT_TRUE(std::isnan(called(2, -1.0)));
    EXPECT_EQ(called(0, 0.0), -std::numeric_limits<double>::infinity());
}

TEST(FunctionId, CallOutsideTheTableThrowsAndChangesNothing)
{
    // The message shows the id as unsigned, so -1 appears as 4294967295.
    const struct {
        std::int32_t id;
        const char* message;
    } cases[] = {{12, "functionId (12) out of range"}, {-1, "functionId (4294967295) out of range"}};
    for (const auto& c : cases) {
        double arguments[2] = {1.5, 2.5};
        EXPECT_EQ(Testing::thrown<Lang::OutOfRangeException>(
                      [&] { FunctionIdEnumerationTraits::call(FunctionId(c.id), arguments); }),
                  Testing::Thrown(c.message, "Db::Vm::FunctionIdEnumerationTraits::call"));
        EXPECT_EQ(arguments[0], 1.5);
        EXPECT_EQ(arguments[1], 2.5);
    }
}

TEST(AttributeId, PrintsItsName)
{
    const char* const attributes[] = {"size", "offset", "count", "index", "invalid", "invalid"};
    for (std::uint32_t id = 0; id < 6; ++id)
        EXPECT_EQ(printed(Db::Vm::AttributeId(id)), attributes[id]) << id;
    EXPECT_EQ(printed(Db::Vm::AttributeId(0xFFFFFFFF)), "invalid");
    // Both temporaries live until the end of the expression, so equal addresses mean that the name
    // is shared and not held in the objects.
    EXPECT_EQ(&Db::Vm::AttributeId(1).name(), &Db::Vm::AttributeId(1).name());
}
