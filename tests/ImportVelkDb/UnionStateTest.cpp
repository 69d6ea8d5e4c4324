/*
 * Checks how UnionState reduces a comparison to a case condition and how it decides whether one
 * more condition may join the ones it holds. normalise builds a Condition from a raw opcode and
 * value, append records its case value and opcode, and accepts judges a newcomer against the
 * records in their order. open fixes the field, the direct flag and the comparand that later
 * conditions have to match, and reset takes all of this back. Several tests call append without
 * open, so they work on a union with the default comparand of -1.
 */
#include "ImportVelkDb/UnionState.h"

#include "Db/Schema/Field.h"
#include "Db/Tables/Database.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using ImportVelkDb::UnionState;

// The tables also pass 0, which is none of these six and stands for a test that is no comparison.
constexpr std::uint8_t eq = 17;
constexpr std::uint8_t lt = 18;
constexpr std::uint8_t gt = 19;
constexpr std::uint8_t ne = 20;
constexpr std::uint8_t le = 21;
constexpr std::uint8_t ge = 22;

constexpr std::int32_t int32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int32Max = std::numeric_limits<std::int32_t>::max();

// Strict bounds become inclusive ones by moving one step, so "< 5" turns into "<= 4" and "> 5"
// into ">= 6". Equality and inclusive bounds keep their value.
TEST(UnionState, NormalisedConditions)
{
    const struct {
        std::uint8_t opcode;
        std::int64_t value;
        // When set, the value is the number of a field and not a constant. The expected comparand
        // is then that number, and for a constant it is -1.
        bool valueIsField;
        // Affects "!=" only: the case value becomes the value plus one while the value itself
        // stays, so "!= 5" gives case value 6 with the flag and 5 without it.
        bool adjustNotEqual;
        // Filled in the order opcode, value, comparand, case value. For a field the constant 1
        // takes part in the same arithmetic as any other: "< field 42" gives 1 - 1 = 0, and an
        // adjusted "!=" gives case value 1 + 1 = 2.
        UnionState::Condition expected;
    } cases[] = {
        {eq, 5, false, true, {eq, 5, -1, 5}},
        {lt, 5, false, true, {le, 4, -1, 4}},
        {gt, 5, false, true, {ge, 6, -1, 6}},
        {ne, 5, false, true, {ne, 5, -1, 6}},
        {ne, 5, false, false, {ne, 5, -1, 5}},
        {le, -3, false, true, {le, -3, -1, -3}},
        {0, 2, false, true, {0, 2, -1, 2}},
        // Only the low 32 bits count, signed.
        {eq, 0x1FFFFFFFFll, false, true, {eq, -1, -1, -1}},
        {eq, 0x100000007ll, false, true, {eq, 7, -1, 7}},
        // The bounds wrap instead of overflowing.
        {lt, int32Min, false, true, {le, int32Max, -1, int32Max}},
        {gt, int32Max, false, true, {ge, int32Min, -1, int32Min}},
        {ne, int32Max, false, true, {ne, int32Max, -1, int32Min}},
        // A field comparand: K names the field and becomes 1.
        {eq, 42, true, true, {eq, 1, 42, 1}},
        {ne, 42, true, true, {ne, 1, 42, 2}},
        {lt, 42, true, true, {le, 0, 42, 0}},
        {gt, 42, true, true, {ge, 2, 42, 2}},
    };
    for (const auto& c : cases) {
        const UnionState::Condition got = UnionState::normalise(c.opcode, c.value, c.valueIsField, c.adjustNotEqual);
        // Names the opcode and the raw value, because a failure inside the loop would not tell
        // which row it came from.
        const std::string where = std::to_string(c.opcode) + " " + std::to_string(c.value);
        EXPECT_EQ(got.opcode, c.expected.opcode) << where;
        EXPECT_EQ(got.value, c.expected.value) << where;
        EXPECT_EQ(got.comparand, c.expected.comparand) << where;
        EXPECT_EQ(got.caseValue, c.expected.caseValue) << where;
    }
}

// Feeds accepts with hand-made lists of held conditions. append takes them without asking accepts,
// which lets a row start with a "!=".
TEST(UnionState, Compatibility)
{
    using Pairs = std::vector<UnionState::CaseCondition>;
    const struct {
        Pairs held;          // (case value, opcode), in order
        std::uint8_t opcode; // the new condition
        // The plain value of the new condition, also for "!=". A held "!=" is listed by its case
        // value instead, one higher: holding {6, ne} means "!= 5", so "== 5" may join it and "==
        // 6" may not. For a held int32Min the value minus one wraps to int32Max.
        std::int32_t a;
        bool accepted;
    } cases[] = {
        {{}, eq, 1, true},
        {{}, le, 1, true},
        {{}, ne, 1, true},
        {{{1, eq}}, eq, 2, true},
        {{{1, eq}, {2, eq}}, eq, 1, false},
        {{{1, eq}}, eq, 1, false},
        // "<=" below every "==", ">=" above them, one each.
        {{{5, eq}}, le, 4, true},
        {{{5, eq}}, le, 5, false},
        {{{5, eq}}, ge, 6, true},
        {{{5, eq}}, ge, 5, false},
        {{{4, le}}, ge, 5, true},
        {{{4, le}}, ge, 4, false},
        {{{4, le}}, le, 2, false},
        {{{6, ge}}, le, 5, true},
        {{{6, ge}}, le, 6, false},
        {{{6, ge}}, ge, 9, false},
        {{{4, le}, {5, eq}}, eq, 4, false},
        {{{4, le}, {5, eq}}, eq, 6, true},
        {{{4, le}, {5, eq}, {6, ge}}, eq, 6, false},
        {{{4, le}, {5, eq}, {6, ge}}, eq, 7, false},
        // One "==" and one "!=" of one value.
        {{{5, eq}}, ne, 5, true},
        {{{5, eq}}, ne, 4, false},
        {{{5, eq}, {6, eq}}, ne, 5, false},
        {{{4, le}}, ne, 4, false},
        {{{5, eq}, {6, ne}}, le, 1, false},
        {{{5, eq}, {6, ne}}, ge, 9, false},
        {{{5, eq}, {6, ne}}, eq, 5, false},
        // A "!=" first (the union never opens so, but the rule reads its
        // case value): only its own value minus one, and only once.
        {{{6, ne}}, eq, 5, true},
        {{{6, ne}}, eq, 6, false},
        {{{int32Min, ne}}, eq, int32Max, true},
        // The modulo tests never join, not even an empty union.
        {{}, 0, 1, false},
        {{{1, eq}}, 0, 1, false},
    };
    for (const auto& c : cases) {
        UnionState state;
        for (const auto& [value, opcode] : c.held)
            state.append(value, opcode);
        // Spells out the row, for example "17:5 + 20:5 " without the last blank, so that a failure
        // shows both the held conditions and the new one.
        std::string where;
        for (const auto& [value, opcode] : c.held)
            where += std::to_string(opcode) + ":" + std::to_string(value) + " ";
        where += "+ " + std::to_string(c.opcode) + ":" + std::to_string(c.a);
        EXPECT_EQ(state.accepts(c.opcode, c.a), c.accepted) << where;
    }
}

TEST(UnionState, ComparandUnionsHoldOnlyEqualThenNotEqualOfOneField)
{
    // The field number travels as the value, and normalise moves it to the comparand and puts 1 in
    // its place. Without the adjustment "!=" keeps case value 1, the same as "==".
    const auto condition = [](std::uint8_t opcode, std::int32_t field) {
        return UnionState::normalise(opcode, field, true, false);
    };
    UnionState state;
    const UnionState::Condition first = condition(eq, 7);
    // The comparand has to be set here, since append receives only the value and the opcode and so
    // cannot tell the union which field it compares with.
    state.open(nullptr, true, first.comparand);
    state.append(first.value, first.opcode);
    EXPECT_TRUE(state.accepts(condition(ne, 7)));
    EXPECT_FALSE(state.accepts(condition(ne, 8)));
    EXPECT_FALSE(state.accepts(condition(ge, 7)));
    EXPECT_FALSE(state.accepts(condition(eq, 7)));
    // The constant 1 equals the value a field condition carries, so only the comparand, -1 against
    // 7, tells the two apart.
    EXPECT_FALSE(state.accepts(UnionState::normalise(ne, 1, false, false)));

    UnionState ranges;
    // "< field 7" is held as "<= 0" and ">= field 7" arrives as ">= 1". As plain numbers these two
    // would fit together, like "<= 4" and ">= 5" in the table above, so the refusal has to come
    // from the comparand.
    const UnionState::Condition below = condition(lt, 7);
    ranges.open(nullptr, true, below.comparand);
    ranges.append(below.value, below.opcode);
    EXPECT_FALSE(ranges.accepts(condition(ge, 7)));

    // A union without comparand takes no field comparison.
    UnionState plain;
    plain.append(5, eq);
    EXPECT_FALSE(plain.accepts(condition(ne, 5)));
    EXPECT_TRUE(plain.accepts(UnionState::normalise(ne, 5, false, false)));
}

// findCondition looks for an opcode from the given index on, that index included, and returns the
// number of conditions, here 4, when it finds none. A start index past the end, such as 100, gives
// the same result.
TEST(UnionState, FindConditionAndHighestCaseValue)
{
    UnionState state;
    state.append(4, le);
    state.append(5, eq);
    state.append(9, eq);
    state.append(-2, eq);
    EXPECT_EQ(state.findCondition(eq, 0), 1u);
    EXPECT_EQ(state.findCondition(eq, 2), 2u);
    EXPECT_EQ(state.findCondition(eq, 4), 4u);
    EXPECT_EQ(state.findCondition(le, 1), 4u);
    EXPECT_EQ(state.findCondition(ge, 0), 4u);
    EXPECT_EQ(state.findCondition(eq, 100), 4u);
    // The highest value sits in the third place and the last one appended is -2, so neither the
    // order nor the last entry can produce this 9.
    EXPECT_EQ(state.highestCaseValue(), 9);
    // Each opcode is listed once, although "==" was appended three times.
    EXPECT_EQ(state.opcodes(), (std::set<std::uint8_t>{eq, le}));
}

// Moves the settings away from their defaults first, with comparand 3, not direct, a name and the
// versions flag, because a reset that forgot one of them would otherwise pass unseen.
TEST(UnionState, ResetRestoresTheEmptyState)
{
    UnionState state;
    const Rc::Pointer<Db::Field> field = Db::Field::create(Db::NameText(), 5);
    state.open(field, false, 3);
    state.append(1, eq);
    state.setDiscriminatorName("Version");
    state.setVersions(true);
    EXPECT_TRUE(state.isOpen());

    state.reset();
    EXPECT_FALSE(state.isOpen());
    EXPECT_TRUE(state.conditions().empty());
    EXPECT_TRUE(state.opcodes().empty());
    EXPECT_TRUE(state.isDirect());
    EXPECT_EQ(state.comparand(), -1);
    EXPECT_EQ(state.discriminatorName(), "");
    EXPECT_FALSE(state.isVersions());
    // With "== 1" still held, ">= 1" would overlap it and be refused, so acceptance shows that the
    // old condition no longer counts.
    EXPECT_TRUE(state.accepts(ge, 1));
}

} // namespace
