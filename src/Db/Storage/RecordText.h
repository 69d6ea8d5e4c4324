#pragma once

// The text members of stored records: UTF-8, fixed width, zero after the text.

#include "Lang/Platform/Utf8.h"
#include "Lang/Varchar.h"

namespace Db {

using NameText = Lang::Varchar<256, Lang::Platform::Utf8>;        // every name
using DescriptionText = Lang::Varchar<64, Lang::Platform::Utf8>;  // one piece of a description
using UnitNameText = Lang::Varchar<32, Lang::Platform::Utf8>;     // a unit's name

} // namespace Db
