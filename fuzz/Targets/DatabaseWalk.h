#pragma once

// The walk of an open database that the database-file and converter
// harnesses hold files to, written against the tables' rows rather than
// through the engine's own consistency checks.

namespace Db {
class Database;
}

namespace Fuzz {

// Whether a file's indexes must agree with its records. A file the engine
// wrote and nobody changed must; a damaged one that opens may not, since
// the engine checks its pages and rows but not every entry against its
// record.
enum class Agreement { notHeld, required };

// Walks every table of __tblTables through its record list and every index
// of __tblIndices through its tree, reading each entry's record through its
// location. A walk that ends without a Lang::Exception must have met
// exactly the count its table or tree held when it began, on any file. With
// Agreement::required, every index entry must also name a live record whose
// key equals the entry's, and every live record must be found through each
// unique index of its table. A broken promise throws Fuzz::broken; the
// engine's Lang::Exception passes through.
void walkDatabase(Db::Database& database, Agreement agreement);

} // namespace Fuzz
