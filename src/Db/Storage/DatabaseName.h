#pragma once

#include "Db/Storage/RecordText.h"
#include "System/Path.h"

namespace Db {

// The name of a new database at path: the text after the last separator (or
// from the start when there is none) up to the last '.'; the whole rest when
// the path holds no '.'; empty when the last '.' lies before the last
// separator or inside the root. The text is converted as
// System::BasicPath::toString converts it and stored with
// Lang::Varchar::assign, which throws std::invalid_argument when a character
// would straddle the field's end.
NameText databaseName(const System::Path& path);

} // namespace Db
