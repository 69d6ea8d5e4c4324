#pragma once

// The small decisions of opening a database file, apart from the mechanism.

#include "Lang/Strings.h"
#include "System/Guid.h"

#include <cstdint>

namespace Db {

// What a file's length says before its header is read.
enum class FileLength {
    empty,    // no byte yet: a new database is created
    tooShort, // shorter than the header page: refused, never written
    enough,   // holds a header page: it is read and checked
};

// The class of a file of bytes bytes whose header page is headerBytes long.
FileLength classifyFileLength(std::uint64_t bytes, std::uint32_t headerBytes) noexcept;

// True when guid's text (System::Guid::toString) holds fewer than four
// distinct characters, as an all-zero GUID does: it cannot tell databases
// apart and is replaced.
bool isWeakGuid(const System::Guid& guid);

// "Failed to Open File: ", the file's name as messages show it between
// double quotes, then ending.
Lang::String openFailure(const Lang::String& name, const char* ending);

} // namespace Db
