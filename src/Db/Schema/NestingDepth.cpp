#include "Db/Schema/NestingDepth.h"

#include "Lang/Exception.h"
#include "Lang/Throw.h"

#include <string>

namespace Db {

namespace {

thread_local std::uint32_t threadLevels = 0; // levels entered on this thread

} // namespace

NestingDepth::NestingDepth(const NameText& typeName, const char* function) : m_entered(true)
{
    if (threadLevels >= maxLevels)
        LANG_THROW(function, Lang::Exception("Type \"" + std::string(typeName.data(), typeName.length()) +
                                             "\" nests deeper than " + std::to_string(maxLevels) + " levels"));
    ++threadLevels;
}

NestingDepth::NestingDepth() noexcept : m_entered(threadLevels < maxLevels)
{
    if (m_entered)
        ++threadLevels;
}

NestingDepth::~NestingDepth()
{
    if (m_entered)
        --threadLevels;
}

std::uint32_t NestingDepth::levels() noexcept
{
    return threadLevels;
}

} // namespace Db
