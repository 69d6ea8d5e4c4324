#pragma once

// The object side of a description id that a type or field row keeps: the
// description is held once it is loaded or made, so that one text has one
// object (two objects of one id would each rewrite it at commit).

#include "Db/Schema/Description.h"
#include "Rc/Pointer.h"

#include <cstdint>
#include <string_view>

namespace Db {

class Database;

// held, else the description of id from database's description table, which
// held then keeps; null for no id, without a database and while the table is
// gone.
Rc::Pointer<Description> resolveDescription(Rc::Pointer<Description>& held, std::int32_t id, Database* database);

// Gives text to held, else to the description of id (resolveDescription),
// else, when id is no id, to a new description of database that held keeps.
// An empty text where id is no id and nothing is held makes nothing.
void setDescriptionText(Rc::Pointer<Description>& held, std::int32_t id, Database* database, std::string_view text);

// Writes held, when there is one, and takes its id into id. The write's own
// result is not used: the row refers to the description either way.
void commitDescription(const Rc::Pointer<Description>& held, std::int32_t& id);

} // namespace Db
