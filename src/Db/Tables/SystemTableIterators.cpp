// The iterator instances of the system tables' row objects, made once here
// so that every member of each compiles for its row type.

#include "Db/Tables/SystemTables.h"
#include "Db/Tables/TableIterator.h"

namespace Db {

// Makes the compiler generate the members of these iterators even where nothing calls them, so a
// member that does not fit its row type fails to build here. Each row type has an indirect
// iterator and its const form; only Type, Field and Category have the direct one as well. The
// table headers must be included first, because the traits specialised there have to be known
// before an iterator is instantiated. A given instantiation may be defined only once in the
// program.
template class IndirectTableIterator<Table>;
template class const_IndirectTableIterator<Table>;
template class IndirectTableIterator<Index>;
template class const_IndirectTableIterator<Index>;
template class DirectTableIterator<Type>;
template class IndirectTableIterator<Type>;
template class const_IndirectTableIterator<Type>;
template class DirectTableIterator<Field>;
template class IndirectTableIterator<Field>;
template class const_IndirectTableIterator<Field>;
template class IndirectTableIterator<EnumValue>;
template class const_IndirectTableIterator<EnumValue>;
template class IndirectTableIterator<Description>;
template class const_IndirectTableIterator<Description>;
template class DirectTableIterator<Category>;
template class IndirectTableIterator<Category>;
template class const_IndirectTableIterator<Category>;
template class IndirectTableIterator<Format>;
template class const_IndirectTableIterator<Format>;
template class IndirectTableIterator<Global>;
template class const_IndirectTableIterator<Global>;
template class IndirectTableIterator<Unit>;
template class const_IndirectTableIterator<Unit>;
template class IndirectTableIterator<TypePrinter>;
template class const_IndirectTableIterator<TypePrinter>;
template class IndirectTableIterator<FieldPrinter>;
template class const_IndirectTableIterator<FieldPrinter>;
template class IndirectTableIterator<Formula>;
template class const_IndirectTableIterator<Formula>;

} // namespace Db
