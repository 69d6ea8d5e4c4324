#pragma once

#include "Lang/Platform/Utf8.h"
#include "Lang/Strings.h"
#include "Lang/Varchar.h"

#include <string_view>

namespace ImportVelkDb {

// A name as a record stores it.
using StoredNameText = Lang::Varchar<256, Lang::Platform::Utf8>;

// The stored form of a name taken from the legacy database (Windows-1252
// with "&#x...;" references): its UTF-8, cut after the last whole character
// that fits in the 256 bytes, in a value whose unused bytes are all zero. A
// zero byte in the text ends the name. Every name the converter stores from
// legacy text passes through here once.
StoredNameText storedName(const Lang::String& legacyText);

// The stored form of text that is UTF-8 already, such as a stored name with
// something added: cut as storedName cuts, before a character that would
// not fit whole. Bytes that are not UTF-8 are kept as they are; a run of
// them is cut at the byte.
StoredNameText storedNameUtf8(std::string_view utf8Text);

} // namespace ImportVelkDb
