#pragma once

#include "Legacy/IdLists.h"
#include "Legacy/RowText.h"

#include <cstdint>

// A legacy line put together field by field, "^" between two fields. Texts
// are written between double quotes as held (an absent one as ""); a text
// holding "^", a line feed or a zero byte would not read back as written, and
// makes the line fail.
class LineBuilder {
public:
    LineBuilder() = default;

    LineBuilder& unsignedNumber(std::uint32_t value); // "%u"
    LineBuilder& signedNumber(std::int32_t value);    // "%d"
    LineBuilder& hexNumber(std::uint32_t value);      // "0x%X"
    LineBuilder& code(std::uint32_t value);           // "0x%04X"
    LineBuilder& flag(bool value);                    // "0" or "1"
    LineBuilder& text(const RowText& value);
    LineBuilder& idSet(const IdSet& ids);    // quoted, ascending, "%d" joined with ","
    LineBuilder& idList(const IdList& ids);  // quoted, in order, "%u" joined with ","

    // The line into line and true; false, with line unchanged, when a text
    // could not be written.
    bool finish(Lang::String& line) const;

private:
    void separate();

    Lang::String m_line;   // what was put together so far
    int m_fields = 0;      // fields in m_line
    bool m_failed = false; // a text could not be carried by a line
};
