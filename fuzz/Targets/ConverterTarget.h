#pragma once

#include <cstddef>
#include <cstdint>

namespace Fuzz {

// Runs the converter in process (ImportVelkDb::ImportVelb) over a legacy
// folder from the input, into an output file x.db of a directory of the
// process's own, finishing it as the run flow does (published only when
// the run succeeded). The input:
//
//   byte 0      bit 0 clear: a full conversion into a missing output; the
//               rest is the legacy folder (LegacyFolder's layout).
//               Set: a single-item run into an existing output:
//   byte 1      the item kind, modulo the six the identifier options take
//   bytes 2-5   the identifier, little-endian
//   bytes 6-9   n, little-endian: the existing output's length (at most
//               what follows; 0: there is none)
//   n bytes     the existing output, possibly damaged
//   the rest    the legacy folder
//
// A full conversion that succeeds leaves an output that opens and walks
// with its indexes agreeing with its records (checkDatabaseFile,
// Agreement::required; the database-file harness loads the schemas of such
// files); one that fails leaves none. A
// single-item run leaves the old output as it was (absent when it was),
// or a file that opens and walks clean, its indexes agreeing with its
// records wherever the old output's did. Anything but those outcomes
// escapes; the converter's Lang::Exception counts as a failed run.
void runConverter(const std::uint8_t* data, std::size_t size);

} // namespace Fuzz
