#pragma once

#include <cstddef>
#include <cstdint>

namespace Fuzz {

// Whether a file's indexes must agree with its records. A file the engine
// wrote and nobody changed must; a damaged one that opens may not, since
// the engine checks its pages and rows but not every entry against its
// record, so the fuzzer walks the agreement without holding files to it.
enum class Agreement { walked, required };

// The input as a database file. Byte 0, bit 0 clear: bytes 1 on are the
// single file x.db. Set: bytes 1-4 give the main file's length n
// (little-endian, at most what follows), the next n bytes are x.bin and the
// rest its companion x.db. The database is opened read-only, every table of
// __tblTables walked through its record list and every index of
// __tblIndices through its tree, each entry's record read through its
// location, then closed. With Agreement::required, every index entry must
// name a live record whose key equals the entry's, and every live record
// must be found through each unique index of its table. Any outcome but
// success or a Lang::Exception escapes.
void runDatabaseFile(const std::uint8_t* data, std::size_t size, Agreement agreement = Agreement::walked);

} // namespace Fuzz
