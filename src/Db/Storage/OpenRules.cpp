/*
 * Sorts a file by its length, spots GUIDs with too little variety and words the message for a
 * failed open, all without touching a file.
 */
#include "Db/Storage/OpenRules.h"

#include "Text/StringBuilder.h"

#include <set>

namespace Db {

FileLength classifyFileLength(std::uint64_t bytes, std::uint32_t headerBytes) noexcept
{
    // Zero is tested first, since an empty file is also below the header size and would otherwise
    // count as tooShort.
    if (bytes == 0)
        return FileLength::empty;
    return bytes < headerBytes ? FileLength::tooShort : FileLength::enough;
}

bool isWeakGuid(const System::Guid& guid)
{
    const Lang::String text = guid.toString();
    return std::set<char>(text.begin(), text.end()).size() < 4;
}

Lang::String openFailure(const Lang::String& name, const char* ending)
{
    return Text::StringBuilder("Failed to Open File: ")('"')(name)('"')(ending);
}

} // namespace Db
