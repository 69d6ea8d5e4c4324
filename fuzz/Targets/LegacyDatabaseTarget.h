#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Fuzz {

// Writes the input as a few files of a legacy text database, loads it with
// every cross-table check and reads each written file line by line. A model
// that loads is saved with the writer and loaded again: every table must
// come back equal. The load reports through its log and its result, so
// nothing it throws is caught.
//
// The input:
//   byte 0       bits 0-1: files written less one (1 to 4); bit 2: the
//                descriptions are loaded; bit 3: the other files are the
//                bundled sample's, otherwise they are missing
//   next bytes   one per file: which file it is, modulo the files a load reads
//   the rest     the files' bytes in that order, separated by fileSeparator;
//                a file without its part is empty, the rest after the last
//                separator belongs to the last file
void runLegacyDatabase(const std::uint8_t* data, std::size_t size);

// Between the parts of two files.
inline constexpr std::string_view fileSeparator{"\0\xFF\0\xFF", 4};

} // namespace Fuzz
