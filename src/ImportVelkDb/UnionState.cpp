/*
 * Decides which conditional fragments can share one union, by comparing their conditions as
 * inclusive bounds. Conditions pass through normalise, are tested by accepts against those already
 * held, and are then entered by append, which keeps the list and the opcode set in step. accepts
 * takes the bound K, while the list holds case values, which for "!=" may be K + 1. reset comes
 * before a new union, since open leaves earlier conditions in place.
 */
#include "ImportVelkDb/UnionState.h"

#include "Db/Vm/Code/Opcode.h"

#include <algorithm>

namespace ImportVelkDb {
namespace {

constexpr auto equal = static_cast<std::uint8_t>(Db::Vm::Opcode::equal);
constexpr auto less = static_cast<std::uint8_t>(Db::Vm::Opcode::less);
constexpr auto greater = static_cast<std::uint8_t>(Db::Vm::Opcode::greater);
constexpr auto notEqual = static_cast<std::uint8_t>(Db::Vm::Opcode::notEqual);
constexpr auto lessEqual = static_cast<std::uint8_t>(Db::Vm::Opcode::lessEqual);
constexpr auto greaterEqual = static_cast<std::uint8_t>(Db::Vm::Opcode::greaterEqual);
constexpr std::uint8_t modulo = 0;

} // namespace

std::int32_t UnionState::wrap(std::int64_t value) noexcept
{
    // The detour through unsigned types drops the high 32 bits without signed overflow: 2147483647
    // + 1 becomes -2147483648.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

UnionState::Condition UnionState::normalise(std::uint8_t opcode, std::int64_t value, bool valueIsField,
                                            bool adjustNotEqual) noexcept
{
    Condition condition;
    std::int32_t k = wrap(value);
    if (valueIsField) {
        condition.comparand = k;
        k = 1;
    }
    // Integer bounds become inclusive, so "< 10" is held as "<= 9" and "> 10" as ">= 11", and
    // accepts has only two range forms to compare.
    if (opcode == less) {
        opcode = lessEqual;
        k = wrap(std::int64_t{k} - 1);
    } else if (opcode == greater) {
        opcode = greaterEqual;
        k = wrap(std::int64_t{k} + 1);
    }
    condition.opcode = opcode;
    condition.value = k;
    // "!= 5" gets case value 6, which keeps it apart from the 5 of an "== 5" in the same union.
    condition.caseValue = opcode == notEqual && adjustNotEqual ? wrap(std::int64_t{k} + 1) : k;
    return condition;
}

void UnionState::reset()
{
    m_conditions.clear();
    m_opcodes.clear();
    m_direct = true;
    m_comparand = -1;
    m_unionField = nullptr;
    m_discriminatorName.clear();
    m_versions = false;
}

bool UnionState::accepts(std::uint8_t opcode, std::int32_t a) const
{
    if (opcode == modulo)
        return false;
    if (m_conditions.empty())
        return true;
    const auto anyOf = [this](std::uint8_t op, auto&& test) {
        return std::any_of(m_conditions.begin(), m_conditions.end(),
                           [&](const CaseCondition& c) { return c.second == op && test(c.first); });
    };
    // Callers test has first; without a match findCondition gives the size, which is no valid
    // index.
    const auto firstOf = [this](std::uint8_t op) { return m_conditions[findCondition(op, 0)].first; };
    if (m_comparand != -1 && opcode != notEqual)
        return false;
    switch (opcode) {
    case equal:
        // A "!=" leaves room for one "==" on the same value. The 1 is taken off to undo the
        // adjusted case value: a stored 6 stands for "!= 5" and admits 5.
        if (has(notEqual) && (has(equal) || wrap(std::int64_t{m_conditions.front().first} - 1) != a))
            return false;
        if (has(greaterEqual) && a >= firstOf(greaterEqual))
            return false;
        if (has(lessEqual) && a <= firstOf(lessEqual))
            return false;
        return !anyOf(equal, [a](std::int32_t v) { return v == a; });
    case notEqual:
        // "!=" joins only as the second member, after a single "==" of the same value.
        return m_conditions.size() == 1 && has(equal) && m_conditions.front().first == a;
    case lessEqual:
        if (has(notEqual) || has(lessEqual))
            return false;
        // Bounds are inclusive, so equality already overlaps: beside ">= 10", "<= 9" joins and "<=
        // 10" does not.
        return !anyOf(equal, [a](std::int32_t v) { return v <= a; }) &&
               !anyOf(greaterEqual, [a](std::int32_t v) { return v <= a; });
    case greaterEqual:
        if (has(notEqual) || has(greaterEqual))
            return false;
        return !anyOf(equal, [a](std::int32_t v) { return v >= a; }) &&
               !anyOf(lessEqual, [a](std::int32_t v) { return v >= a; });
    default:
        // Other opcodes are not tested against the conditions, so "<" and ">" have to go through
        // normalise first.
        return true;
    }
}

bool UnionState::accepts(const Condition& condition) const
{
    return condition.comparand == m_comparand && accepts(condition.opcode, condition.value);
}

std::size_t UnionState::findCondition(std::uint8_t opcode, std::size_t position) const
{
    for (std::size_t i = position; i < m_conditions.size(); ++i)
        if (m_conditions[i].second == opcode)
            return i;
    return m_conditions.size();
}

std::int32_t UnionState::highestCaseValue() const
{
    // With no conditions max_element returns the end iterator, which must not be dereferenced.
    return std::max_element(m_conditions.begin(), m_conditions.end(),
                            [](const CaseCondition& a, const CaseCondition& b) { return a.first < b.first; })
        ->first;
}

void UnionState::append(std::int32_t caseValue, std::uint8_t opcode)
{
    m_conditions.emplace_back(caseValue, opcode);
    m_opcodes.insert(opcode);
}

// A null field leaves isOpen false, yet append and accepts work as usual.
void UnionState::open(const Rc::Pointer<Db::Field>& field, bool direct, std::int32_t comparand)
{
    m_unionField = field;
    m_direct = direct;
    m_comparand = comparand;
}

} // namespace ImportVelkDb
