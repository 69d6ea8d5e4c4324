#pragma once

// What a parser noticed about a line it read without failing: values its
// line did not plainly hold. The reader reports them; the row stands as read.
struct LineNotes {
    bool invalidNumber = false; // a number column or id list was not clean
    bool emptyField = false;    // an empty field moved later columns left
    bool carriageReturn = false; // a carriage return inside the line: lines that end with CR alone ran together
};
