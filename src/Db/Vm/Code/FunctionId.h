#pragma once

#include "Db/Vm/Code/FunctionIdEnumerationTraits.h"

#include <cstdint>
#include <iosfwd>
#include <string>

namespace Db::Vm {

// The id of a built-in function: a 32-bit value, of which a call instruction
// carries the low 16 bits.
class FunctionId {
public:
    using Info = FunctionIdEnumerationTraits::FunctionInfo;

    constexpr explicit FunctionId(std::int32_t value) : m_value(value) {}

    constexpr std::int32_t value() const { return m_value; }

    // The entry of id, or null when id is below 0 or above 11.
    static const Info* getInfo(FunctionId id)
    {
        return isValid(id) ? &FunctionIdEnumerationTraits::table()[id.m_value] : nullptr;
    }

    // True when 0 <= id <= 11.
    static constexpr bool isValid(FunctionId id)
    {
        return id.m_value >= 0 && static_cast<std::uint32_t>(id.m_value) < FunctionIdEnumerationTraits::count;
    }

    // The entry whose name equals name exactly (length and bytes, case
    // sensitive), or null.
    static const Info* findByName(const std::string& name);

    // The function's name, or "invalid" for an id outside the table.
    std::string toString() const;

    friend constexpr bool operator==(FunctionId, FunctionId) = default;

private:
    std::int32_t m_value; // the id, possibly outside the table
};

// Writes the name or "invalid".
std::ostream& operator<<(std::ostream& stream, FunctionId id);

} // namespace Db::Vm
