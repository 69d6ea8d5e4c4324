#pragma once

#include <cstdint>

namespace Db::Vm {

// Where a token of formula text lies. Lines and columns count from 1, columns
// in bytes; the last column is one past the token's last byte. The member
// names and their order are those the parser's location type must have.
struct Location {
    std::int32_t first_line;   // line of the token's first byte
    std::int32_t first_column; // column of the token's first byte
    std::int32_t last_line;    // line the token ends on
    std::int32_t last_column;  // column one past the token's last byte
};

} // namespace Db::Vm
