#pragma once

// Cutting a legacy line into fields, and reading a quoted text field.

#include "Lang/Strings.h"

#include <optional>
#include <vector>

// Appends the fields of text to tokens: text is cut at every run of delimiter
// characters, so leading and trailing delimiters give nothing and two in a row
// give no empty field ("1^^2" has two fields). A zero byte ends the text.
// Nothing is appended when delimiters or text is null or empty.
// The delimiters that end fields are overwritten with zero bytes in text, and
// the tokens point into it: text must outlive them.
void splitTokens(const char* delimiters, char* text, std::vector<char*>& tokens);

// The text between the double quotes of a token: trailing blanks (' ' only)
// are first removed from token in place. Absent when token is null, fewer
// than two characters remain, or the first or last is not a double quote; the
// empty text for a bare pair of quotes. Inner quotes are kept as they stand.
std::optional<Lang::String> unquoteText(char* token);
