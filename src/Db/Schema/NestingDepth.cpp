/*
 * Counts, per thread, how many nested levels schema walks are inside and the deepest point
 * reached, giving each level back when its object goes.
 */
#include "Db/Schema/NestingDepth.h"

#include "Lang/Exception.h"
#include "Lang/Throw.h"

#include <string>

namespace Db {

NestingDepth::NestingDepth(const NameText& typeName, const char* function) : m_entered(true)
{
    // Checked before counting: a constructor that throws gets no destructor call, so a level
    // counted here would stay counted.
    if (s_threadLevels >= maxLevels)
        LANG_THROW(function, Lang::Exception("Type \"" + std::string(typeName.data(), typeName.length()) +
                                             "\" nests deeper than " + std::to_string(maxLevels) + " levels"));
    if (++s_threadLevels > s_threadDeepest)
        s_threadDeepest = s_threadLevels;
}

NestingDepth::NestingDepth() noexcept : m_entered(s_threadLevels < maxLevels)
{
    if (m_entered && ++s_threadLevels > s_threadDeepest)
        s_threadDeepest = s_threadLevels;
}

NestingDepth::~NestingDepth()
{
    if (m_entered)
        --s_threadLevels;
}

} // namespace Db
