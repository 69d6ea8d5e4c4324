#pragma once

#include "Lang/Strings.h"

#include <string>

// The narrow text of a legacy file's bytes. Bytes that begin with the UTF-8
// mark "EF BB BF" are UTF-8 after the mark (a mark further on is text); a
// byte there that starts no valid sequence stays as it is. Otherwise an odd
// count is narrow text as it stands. An even count starting with "FF FE" is
// UTF-16 little-endian after the mark, one starting with "FE FF" UTF-16
// big-endian after it. Without a mark, the first 128 bytes (or all, when
// fewer) decide: UTF-16 little-endian when no byte at an even offset is zero
// and more than half of those at odd offsets are, otherwise narrow. UTF-8
// and UTF-16 become Windows-1252 with "&#x...;" references for what the code
// page lacks; a UTF-16 unit that does not decode (an unpaired surrogate)
// becomes one zero byte.
Lang::String decodeLegacyText(std::string bytes);
