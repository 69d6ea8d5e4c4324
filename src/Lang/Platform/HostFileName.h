#pragma once

#include "Lang/Strings.h"

#include <string>

namespace Lang::Platform {

// The host's name for the UTF-16 text of a path whose separators are "\" or
// "/": the text in UTF-8 with every separator a "/". The text is taken as it
// stands; reading it as a path is the caller's job.
std::string hostFileName(const Lang::StringUtf16& pathText);

// UTF-16 text as the host's UTF-8, unit for unit, without any reading as a
// path (name patterns hold wildcards that paths refuse).
std::string hostText(const Lang::StringUtf16& text);

// The UTF-16 text of a host file name (UTF-8), separators as they stand.
// Throws Lang::Exception "Host file name is not valid UTF-8" for malformed
// bytes.
Lang::StringUtf16 hostNameText(const std::string& hostName);

} // namespace Lang::Platform
