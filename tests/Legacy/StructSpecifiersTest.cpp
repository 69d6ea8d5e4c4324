/*
 * Parses condition and operation specifiers, each a field id, an operator and a value, and formats
 * the parsed parts back into text. The helpers parse and format choose the function pair by Kind,
 * so one loop can check both. The first test crosses the listed operators with and without the f
 * prefix and expects the same text back. The second lists loose spellings with their normal form,
 * and texts that must be refused.
 */
#include "Legacy/StructSpecifiers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Operator codes are numbered per kind, so a code means nothing alone: 4 is >= in a condition and
// % in an operation.
enum class Kind { condition, operation };

// The 99 defaults mark outputs that the parser did not write, and the refused cases are compared
// against them.
struct Parsed {
    bool ok = false;
    std::uint32_t fieldId = 99;
    std::int32_t op = 99;
    std::int64_t value = 99;
    bool valueIsField = false;
};

Parsed parse(Kind kind, const RowText& text)
{
    Parsed p;
    p.ok = kind == Kind::condition ? parseConditionSpecifier(text, p.fieldId, p.op, p.value, p.valueIsField)
                                   : parseOperationSpecifier(text, p.fieldId, p.op, p.value, p.valueIsField);
    return p;
}

Lang::String format(Kind kind, const Parsed& p)
{
    return kind == Kind::condition ? formatConditionSpecifier(p.fieldId, p.op, p.value, p.valueIsField)
                                   : formatOperationSpecifier(p.fieldId, p.op, p.value, p.valueIsField);
}

TEST(StructSpecifiersTest, EveryOperatorWithAndWithoutItsPrefixReadsAndFormatsBack)
{
    // An operator's position is the code the parser must give, so the order of both arrays is part
    // of the check: != is 3 and max is 6.
    const char* conditions[] = {"<", "<=", "=", "!=", ">=", ">", "%", "!%"};
    const char* operations[] = {"+", "-", "*", "/", "%", "min", "max"};
    struct Table {
        Kind kind;
        const char* const* operators;
        std::size_t count;
    };
    const Table tables[] = {{Kind::condition, conditions, std::size(conditions)},
                            {Kind::operation, operations, std::size(operations)}};
    for (const Table& t : tables) {
        for (std::size_t code = 0; code < t.count; ++code) {
            for (const std::string prefix : {"", "f"}) {
                const std::string text = "12 " + prefix + t.operators[code] + " -7";
                const Parsed p = parse(t.kind, text);
                // Stops the test here, since after a refusal the checks below would only report
                // the defaults of Parsed.
                ASSERT_TRUE(p.ok) << text;
                EXPECT_EQ(p.fieldId, 12u) << text;
                EXPECT_EQ(p.op, static_cast<std::int32_t>(code)) << text;
                EXPECT_EQ(p.value, -7) << text;
                EXPECT_EQ(p.valueIsField, prefix == "f") << text;
                // The text already has the formatter's form, with single blanks and a decimal
                // value, so it must come back unchanged.
                EXPECT_EQ(format(t.kind, p), text);
            }
        }
    }
    // A code the kind lacks formats as nothing.
    EXPECT_EQ(formatConditionSpecifier(1, 8, 2, false), "");
    // Valid codes run from 0 to 7 for conditions and 0 to 6 for operations, so these calls sit
    // just outside either end.
    EXPECT_EQ(formatConditionSpecifier(1, -1, 2, true), "");
    EXPECT_EQ(formatOperationSpecifier(1, 7, 2, false), "");
    // The largest id must print as unsigned and the smallest value as signed 64-bit, neither cut
    // short.
    EXPECT_EQ(formatConditionSpecifier(4294967295u, 7, INT64_MIN, true), "4294967295 f!% -9223372036854775808");
}

TEST(StructSpecifiersTest, TextsThatReadAndTextsThatDoNot)
{
    struct Case {
        Kind kind;
        RowText text;
        bool ok;
        // Reading the id stops at the first character that is no decimal digit, so 0x0C gives 0
        // and 12x gives 12.
        std::uint32_t fieldId;
        std::int32_t op;
        // Unlike the id, the value must be a whole number in range: 010 is octal 8, while 08, 5x
        // and -0x10 are refused.
        std::int64_t value;
        bool valueIsField;
        // The normal form, not the input: 12 F<= 0x10 comes back with a lower-case prefix and the
        // value in decimal.
        std::string formatted;
    };
    const RowText absent;
    const Case cases[] = {
        {Kind::condition, "12 F<= 0x10", true, 12, 1, 16, true, "12 f<= 16"},
        {Kind::operation, "7 MAX -3", true, 7, 6, -3, false, "7 max -3"},
        {Kind::operation, "7 Min 010", true, 7, 5, 8, false, "7 min 8"},
        {Kind::condition, "  3   >   4  ", true, 3, 5, 4, false, "3 > 4"},
        {Kind::condition, "3 \t>= 4", true, 3, 4, 4, false, "3 >= 4"},       // the operator is trimmed
        {Kind::condition, "0x0C < 5", true, 0, 0, 5, false, "0 < 5"},         // the field id is lenient
        {Kind::condition, "12x < 5", true, 12, 0, 5, false, "12 < 5"},
        {Kind::condition, "1 = 0xFFFFFFFFFFFFFFFF", true, 1, 2, -1, false, "1 = -1"},
        {Kind::condition, "1 = 9223372036854775807", true, 1, 2, INT64_MAX, false, "1 = 9223372036854775807"},
        {Kind::condition, "12 == 1", false, 0, 0, 0, false, ""},
        {Kind::condition, "12 <== 1", false, 0, 0, 0, false, ""},
        {Kind::condition, "12 =< 1", false, 0, 0, 0, false, ""},
        {Kind::condition, "12 ff< 1", false, 0, 0, 0, false, ""},
        {Kind::condition, "12 < 1 2", false, 0, 0, 0, false, ""},
        {Kind::condition, "12 <", false, 0, 0, 0, false, ""},
        {Kind::condition, "12 min 1", false, 0, 0, 0, false, ""},            // an operation's operator
        {Kind::operation, "12 !% 1", false, 0, 0, 0, false, ""},             // a condition's operator
        {Kind::condition, "1 = -0x10", false, 0, 0, 0, false, ""},
        {Kind::condition, "1 = 9223372036854775808", false, 0, 0, 0, false, ""},
        {Kind::condition, "1 = 08", false, 0, 0, 0, false, ""},
        {Kind::condition, "1 = 5x", false, 0, 0, 0, false, ""},
        {Kind::operation, "", false, 0, 0, 0, false, ""},
        {Kind::operation, absent, false, 0, 0, 0, false, ""},
    };
    for (const Case& c : cases) {
        const Parsed p = parse(c.kind, c.text);
        const std::string shown = c.text.value_or("<absent>");
        EXPECT_EQ(p.ok, c.ok) << shown;
        if (!c.ok) {
            // Nothing is written on failure.
            EXPECT_EQ(p.fieldId, 99u) << shown;
            EXPECT_EQ(p.op, 99) << shown;
            EXPECT_EQ(p.value, 99) << shown;
            continue;
        }
        EXPECT_EQ(p.fieldId, c.fieldId) << shown;
        EXPECT_EQ(p.op, c.op) << shown;
        EXPECT_EQ(p.value, c.value) << shown;
        EXPECT_EQ(p.valueIsField, c.valueIsField) << shown;
        EXPECT_EQ(format(c.kind, p), c.formatted) << shown;
    }
}

} // namespace
