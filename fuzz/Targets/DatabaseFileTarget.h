#pragma once

#include "Targets/DatabaseWalk.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Fuzz {

// The input as a database file. Byte 0, bit 0 clear: bytes 1 on are the
// single file x.db. Set: bytes 1-4 give the main file's length n
// (little-endian, at most what follows), the next n bytes are x.bin and the
// rest its companion x.db. The file is checked as checkDatabaseFile says.
// Any outcome but success or a Lang::Exception escapes.
void runDatabaseFile(const std::uint8_t* data, std::size_t size, Agreement agreement = Agreement::notHeld);

// What checkDatabaseFile does besides the walk.
enum class Schema { walkedOnly, loaded };

// Opens the database at path read-only, walks it (walkDatabase), with
// Schema::loaded loads its schema rows as objects (loadSchemaObjects), and
// closes it. A file the engine refuses throws its Lang::Exception, after a
// clean close.
void checkDatabaseFile(const std::string& path, Agreement agreement, Schema schema = Schema::loaded);

} // namespace Fuzz
