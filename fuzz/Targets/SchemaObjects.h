#pragma once

// The schema a database file stores, loaded as the objects the library
// makes of its rows.

namespace Db {
class Database;
}

namespace Fuzz {

// Loads each row of __tblTypes, __tblFields, __tblGlobals, __tblDescriptions
// and __tblFormulas as its object: every type with its fields (and each
// field's type, description and formulas), enumeration values and
// descriptions; every field, global (with its type and value) and
// description; and every stored formula. Each formula a field holds is
// evaluated over a zero record of the field's owning type, each formula of
// __tblFormulas without a record. A row the library refuses with a
// Lang::Exception is passed over and the next one loaded, so that one bad
// row hides no other; anything else escapes. REQUIRES: database is open.
void loadSchemaObjects(Db::Database& database);

} // namespace Fuzz
