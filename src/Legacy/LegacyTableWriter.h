#pragma once

// The one writer behind every legacy file: the rows of a table become the
// lines of a file, with a message for each row that cannot be written.

#include "Legacy/LegacyFileReplacement.h"
#include "Legacy/LegacyTableReader.h"
#include "Legacy/cDB2StatusLog.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace LegacyWriting {

// "DB [%s] Conversion error, line %u" (error); a null sink drops it.
void reportConversionError(cDB2StatusLog* sink, const char* displayName, std::uint32_t row);

// Bytes gathered before they go to the file.
inline constexpr std::size_t chunkSize = 0x10000;

} // namespace LegacyWriting

// Writes table, a map (or multimap) in key order, as the file at path,
// replacing that file whole through LegacyFileReplacement. format(row, line)
// gives a row's line, or false for a row that breaks its rule or cannot be
// carried by a line. Lines are separated by "\r\n", with none after the last;
// the bytes are written as held. Returns false for a null or empty path (with
// the "Invalid file name" error, "?" standing for a null or empty display
// name), for a file that cannot be replaced (no message, the old file kept)
// and when any row fails (the "Conversion error" error with the row's place
// in the table counted from 0; the row is left out and writing goes on).
template <class Table, class Format>
bool writeLegacyTable(const char* path, const Table& table, const char* displayName, cDB2StatusLog* sink,
                      Format format)
{
    const char* name = LegacyReading::shownName(displayName);
    if (path == nullptr || *path == '\0') {
        LegacyReading::reportInvalidFileName(sink, name);
        return false;
    }
    LegacyFileReplacement file(path);
    if (!file.isOpen())
        return false;

    bool result = true;
    bool first = true;
    std::uint32_t number = 0;
    Lang::String pending;
    Lang::String line;
    for (const auto& entry : table) {
        if (std::invoke(format, entry.second, line)) {
            if (!first)
                pending += "\r\n";
            pending += line;
            first = false;
            if (pending.size() >= LegacyWriting::chunkSize) {
                file.write(pending);
                pending.clear();
            }
        } else {
            LegacyWriting::reportConversionError(sink, name, number);
            result = false;
        }
        ++number;
    }
    file.write(pending);
    return file.commit() && result;
}
