#pragma once

// The one reader behind every legacy file: a file becomes rows of one kind in
// a table, with a message for each line that does not plainly read.

#include "Legacy/LineNotes.h"
#include "Legacy/cDB2StatusLog.h"
#include "Legacy/cDB2TextFile.h"

#include <cassert>
#include <functional>
#include <utility>
#include <type_traits>

namespace LegacyReading {

// The messages of a reading, each naming the table's display name; a null
// sink drops them.
void reportInvalidFileName(cDB2StatusLog* sink, const char* displayName);
void reportParsingError(cDB2StatusLog* sink, const char* displayName, std::uint32_t line, const Lang::String& text);
void reportDuplicateKey(cDB2StatusLog* sink, const char* displayName, std::uint32_t line, const Lang::String& text);
void reportNotes(cDB2StatusLog* sink, const char* displayName, std::uint32_t line, const Lang::String& text,
                 const LineNotes& notes);

// Whether a CR in line runs into more text than the quote that closes a
// value: the mark of a file whose lines end with CR alone.
bool runsLinesTogether(const Lang::String& line);

// "?" for a null or empty display name.
const char* shownName(const char* displayName);

} // namespace LegacyReading

// Reads the file at path into table, a map (or, for Diag rows, a multimap)
// from Row::key() to Row. parse(row, line, notes) reads one line into a
// default row. Returns false for a null or empty path (with the "Invalid file
// name" error), for a file that cannot be read (no message, table unchanged;
// an empty file reads and has no lines) and when any line fails (the
// "Parsing error" error; the line is dropped and reading goes on). Empty
// lines are skipped and not counted, so the first non-empty line is line 0;
// a line holding a zero byte fails. A key already in the table gets the
// "Duplicate key" warning and the later row replaces it, unless
// keepDuplicates, which adds it after the rows of the same key (REQUIRES:
// keepDuplicates only with a multimap). A line that reads with notes gets
// their warnings (also "Carriage return inside line" for a line where a CR
// runs into more text, as in a file whose lines end with CR alone); the row
// stands as read, and its "Invalid number" warning says, where the reader
// knows it, what the row kept: "DB [%s] Invalid number, line %u,
// \"<column>\" read as <value> (%s)", a column written between quotes (an
// id list) shown with its own. A file that was read ends with the
// sink's fileRead: its non-empty lines and how many of them parsed.
template <class Row, class Table, class Parse>
bool readLegacyTable(const char* path, Table& table, bool keepDuplicates, const char* displayName,
                     cDB2StatusLog* sink, Parse parse)
{
    using namespace LegacyReading;
    // Only a multimap's emplace gives an iterator: a map's would drop a duplicate.
    assert((!keepDuplicates || std::is_same_v<decltype(table.emplace(std::declval<typename Table::value_type>())),
                                              typename Table::iterator>));
    const char* name = shownName(displayName);
    if (path == nullptr || *path == '\0') {
        reportInvalidFileName(sink, name);
        return false;
    }
    cDB2TextFile file(path);
    if (!file.isOpen())
        return false;

    bool result = true;
    std::uint32_t number = 0;
    std::uint32_t parsedLines = 0;
    Lang::String line;
    while (file.readLine(line)) {
        if (line.empty())
            continue;
        Row row;
        LineNotes notes;
        const bool parsed = line.find('\0') == Lang::String::npos && std::invoke(parse, row, line, notes);
        notes.carriageReturn = runsLinesTogether(line);
        if (!parsed) {
            reportParsingError(sink, name, number, line);
            result = false;
        } else {
            ++parsedLines;
            reportNotes(sink, name, number, line, notes);
            auto key = row.key();
            auto found = table.find(key);
            if (found == table.end() || keepDuplicates) {
                table.emplace(std::move(key), std::move(row));
            } else {
                reportDuplicateKey(sink, name, number, line);
                found->second = std::move(row);
            }
        }
        ++number;
    }
    if (sink != nullptr)
        sink->fileRead(name, number, parsedLines);
    return result;
}
