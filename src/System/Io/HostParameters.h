#pragma once

// The numbered stream parameters of BasicStream in the host layer's terms,
// shared by every implementation that opens and positions a host file.

#include "Platform/FileHandle.h"
#include "System/Io/BasicStream.h"

namespace System::Io {

// Whether a share value asks for exclusive use: every value but shareRead,
// shareWrite and shareReadWrite does.
inline bool isExclusiveShare(int share) noexcept
{
    return share != shareRead && share != shareWrite && share != shareReadWrite;
}

// The host origin of a seek origin (seekBegin, seekCurrent, seekEnd); false,
// with result untouched, for any other value.
inline bool toHostSeekOrigin(int origin, Platform::SeekOrigin& result) noexcept
{
    switch (origin) {
    case seekBegin:
        result = Platform::SeekOrigin::begin;
        return true;
    case seekCurrent:
        result = Platform::SeekOrigin::current;
        return true;
    case seekEnd:
        result = Platform::SeekOrigin::end;
        return true;
    default:
        return false;
    }
}

} // namespace System::Io
