#pragma once

#include "Legacy/IdLists.h"
#include "Legacy/LineNotes.h"
#include "Legacy/RowText.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The fields of one legacy line, cut from a copy of it at "^" by
// splitTokens, and the ways a column is read. The number readers are
// lenient: they never fail, and note in LineNotes a column that held no
// digit, more than white space after its digits, or a value they saturated.
// An empty field that moved one of the file's columns is noted on cutting.
class LineFields {
public:
    // columns: how many columns the file has.
    LineFields(const Lang::String& line, std::size_t columns, LineNotes& notes);

    LineFields(const LineFields&) = delete;
    LineFields& operator=(const LineFields&) = delete;

    std::size_t count() const { return m_fields.size(); }

    // REQUIRES for every reader below: column < count().
    const char* field(std::size_t column) const { return m_fields[column]; }

    std::uint32_t readUnsigned(std::size_t column);         // base 10, a minus wraps around
    std::int32_t readSigned(std::size_t column);            // base 10
    std::uint32_t readUnsignedAnyBase(std::size_t column);  // base 0
    bool readFlag(std::size_t column);                      // unsigned, true when not 0
    // Signed, except that a field beginning with a double quote is not read
    // and gives fallback.
    std::int32_t readSignedOrQuoted(std::size_t column, std::int32_t fallback);
    RowText readText(std::size_t column);                   // through unquoteText
    // Through splitIdSet or splitIdList at ",", emptying out first.
    void readIdSet(std::size_t column, IdSet& out);
    void readIdList(std::size_t column, IdList& out);
    // Through splitIdList at ",", after what out holds.
    void appendIdList(std::size_t column, IdList& out);

    // Notes a value that the line did not plainly hold.
    void noteInvalidNumber() { m_notes.invalidNumber = true; }
    // The same, with the column as written and the value the row keeps
    // instead ("0x1", "-1", "2,3"); the first such column of the line is
    // the one told.
    void noteInvalidNumber(const Lang::String& written, const Lang::String& readAs);

private:
    Lang::String m_copy;          // the line, cut into fields
    std::vector<char*> m_fields;  // the fields, pointing into m_copy
    LineNotes& m_notes;           // where doubts about the line go
};
