#pragma once

#include <cstddef>
#include <cstdint>

namespace Fuzz {

// The input as a database file. Byte 0, bit 0 clear: bytes 1 on are the
// single file x.db. Set: bytes 1-4 give the main file's length n
// (little-endian, at most what follows), the next n bytes are x.bin and the
// rest its companion x.db. Each file is cut at 64 pages of the page size its
// header names. The database is opened, every table of __tblTables walked
// through its record list and every index of __tblIndices through its tree,
// each entry's record read through its location, then closed. Any outcome
// but success or a Lang::Exception escapes.
void runDatabaseFile(const std::uint8_t* data, std::size_t size);

} // namespace Fuzz
