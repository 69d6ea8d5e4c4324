#pragma once

// The union being built in one struct conversion: consecutive conditional
// fragments that test one field with conditions that cannot hold together
// become the members of one union type selected by that field.

#include "Db/Schema/Field.h"
#include "Rc/Pointer.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ImportVelkDb {

class UnionState {
public:
    // A member's case value and comparison opcode.
    using CaseCondition = std::pair<std::int32_t, std::uint8_t>;

    // A fragment's condition as the grouping compares it.
    struct Condition {
        std::uint8_t opcode = 0;      // "<" and ">" turned into "<=" and ">="
        std::int32_t value = 0;       // K: the bound the opcode compares with
        std::int32_t comparand = -1;  // the legacy field compared with, -1 none
        std::int32_t caseValue = 0;   // the member's case value
    };

    // Two's complement wrap of a 64-bit result to 32 bits, so that a bound
    // next to the limits never overflows.
    static std::int32_t wrap(std::int64_t value) noexcept;

    // The condition of opcode (17 to 22, or 0 for the modulo tests) on value:
    // K is value's low 32 bits, signed; with valueIsField K names the
    // comparand field and becomes 1. 18 becomes 21 with K - 1, 19 becomes 22
    // with K + 1. The case value is K, or K + 1 for 20 when adjustNotEqual
    // is set (the look-ahead compares without it).
    static Condition normalise(std::uint8_t opcode, std::int64_t value, bool valueIsField,
                               bool adjustNotEqual = true) noexcept;

    UnionState() = default;
    UnionState(const UnionState&) = delete;
    UnionState& operator=(const UnionState&) = delete;

    // Back to no union: no conditions, opcodes or name, no union field,
    // direct, no comparand, no versions.
    void reset();

    // Whether a condition of opcode on value a may join the conditions
    // without holding together with one of them: any number of "==" values,
    // at most one "<=" below them and one ">=" above them; or one "==" and
    // one "!=" of one value. The modulo opcode 0 never joins, and with a
    // comparand only the "!=" after the one "==" does.
    bool accepts(std::uint8_t opcode, std::int32_t a) const;

    // accepts for a condition that also compares with the union's comparand
    // (both -1, or the same field).
    bool accepts(const Condition& condition) const;

    // The position of the first condition at or after position whose opcode
    // is opcode; the number of conditions when there is none.
    std::size_t findCondition(std::uint8_t opcode, std::size_t position) const;

    // The highest case value among the conditions; REQUIRES: there is one.
    std::int32_t highestCaseValue() const;

    // Appends a member's condition and enters its opcode.
    void append(std::int32_t caseValue, std::uint8_t opcode);

    // Opens the union held by field (null for a scratch state that only
    // tests conditions).
    void open(const Rc::Pointer<Db::Field>& field, bool direct, std::int32_t comparand);

    // A union field is held.
    bool isOpen() const noexcept { return static_cast<bool>(m_unionField); }

    const std::vector<CaseCondition>& conditions() const noexcept { return m_conditions; }
    const std::set<std::uint8_t>& opcodes() const noexcept { return m_opcodes; }
    bool isDirect() const noexcept { return m_direct; }
    std::int32_t comparand() const noexcept { return m_comparand; }
    const Rc::Pointer<Db::Field>& unionField() const noexcept { return m_unionField; }
    const std::string& discriminatorName() const noexcept { return m_discriminatorName; }
    void setDiscriminatorName(const std::string& name) { m_discriminatorName = name; }
    bool isVersions() const noexcept { return m_versions; }
    void setVersions(bool versions) noexcept { m_versions = versions; }

private:
    // Whether an opcode is among the conditions.
    bool has(std::uint8_t opcode) const { return m_opcodes.count(opcode) != 0; }

    std::vector<CaseCondition> m_conditions; // the members' conditions, in member order
    std::set<std::uint8_t> m_opcodes;        // the distinct opcodes among them
    bool m_direct = true;                    // the discriminator is a member of the struct itself
    std::int32_t m_comparand = -1;           // legacy field the conditions compare with, -1 none
    Rc::Pointer<Db::Field> m_unionField;     // the field holding the union type; null: none open
    std::string m_discriminatorName;         // UTF-8 name of the discriminator field
    bool m_versions = false;                 // selected by a field named "Version"
};

} // namespace ImportVelkDb
