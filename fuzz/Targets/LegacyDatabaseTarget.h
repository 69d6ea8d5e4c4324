#pragma once

#include <cstddef>
#include <cstdint>

namespace Fuzz {

// Writes the input as a legacy folder (LegacyFolder's layout), checks it
// as the converter does before it reads anything (checkLegacyFiles), loads
// it with every cross-table check and reads each file a part gave line by
// line. A folder the check refuses must be refused with a message that
// names a file the folder holds; a load that fails must have a file it
// lacks or a message naming one of the legacy files. A model that loads is
// saved with the writer and loaded again: every table must come back
// equal. The load reports through its log and its result, so nothing it
// throws is caught.
void runLegacyDatabase(const std::uint8_t* data, std::size_t size);

} // namespace Fuzz
