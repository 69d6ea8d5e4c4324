#pragma once

#include "Lang/Platform/CodePoint.h"
#include "Lang/TypeName.h"

namespace System::Win32 {

// The character rules of the system's paths.
struct PathTraits {
    using CodePoint = Lang::Platform::CodePoint;

    // The separator stored in a parsed path.
    static constexpr char16_t separator = u'\\';

    // Backslash and slash both separate segments.
    static constexpr bool isSeparator(CodePoint c) noexcept { return c == u'\\' || c == u'/'; }

    // False for the characters a path may not hold outside its root.
    static constexpr bool isValidChar(CodePoint c) noexcept
    {
        switch (c) {
        case u':': case u'*': case u'?': case u'"': case u'<': case u'>': case u'|':
        case 0x0D: case 0x0A: case 0x08: case 0x00:
            return false;
        default:
            return true;
        }
    }

    // The message for an invalid character; the last four entries are written
    // out as a backslash and a letter or digit.
    static constexpr const char* invalidCharsMsg = R"(paths may not contain any of the following: :*?"<>|\r\n\b\0)";
};

LANG_TYPE_NAME(PathTraits, "struct System::Win32::PathTraits")

} // namespace System::Win32
