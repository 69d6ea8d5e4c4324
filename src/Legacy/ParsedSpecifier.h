#pragma once

#include <cstdint>

// A struct fragment's condition ("12 < 5") or array operation ("12 + 3")
// after its text was read.
struct ParsedSpecifier {
    std::uint32_t fieldId = 0;  // the field the specifier is about
    std::int32_t op = 0;        // the operator's code
    std::int64_t value = 0;     // the constant, or the other field's id when valueIsField
    bool valueIsField = false;  // the operator was written with its "f" prefix
};

// The two fields whose difference counts a fragment.
struct SpecifierFieldPair {
    std::uint32_t firstFieldId = 0;  // the field subtracted from
    std::uint32_t secondFieldId = 0; // the field subtracted
};
