#pragma once

#include "Lang/Strings.h"

// What a parser noticed about a line it read without failing: values its
// line did not plainly hold. The reader reports them; the row stands as read.
struct LineNotes {
    bool invalidNumber = false; // a number column or id list was not clean
    Lang::String readAs;        // the first such column as written, quoted, and as read: "\"0x1G2B\" read as 0x1"; may be empty
    bool emptyField = false;    // an empty field moved later columns left
    bool carriageReturn = false; // a carriage return inside the line: lines that end with CR alone ran together
};
