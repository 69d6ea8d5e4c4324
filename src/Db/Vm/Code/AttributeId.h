#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace Db::Vm {

// The id of a record view attribute a formula reads (the 32-bit operand of
// get attribute): 0 size, 1 offset, 2 count, 3 index.
class AttributeId {
public:
    constexpr explicit AttributeId(std::uint32_t value) : m_value(value) {}

    constexpr std::uint32_t value() const { return m_value; }

    // The attribute's name, or "invalid" for any other value.
    const std::string& name() const;

private:
    std::uint32_t m_value; // the id, possibly unknown
};

// Writes the name or "invalid".
std::ostream& operator<<(std::ostream& stream, AttributeId id);

} // namespace Db::Vm
