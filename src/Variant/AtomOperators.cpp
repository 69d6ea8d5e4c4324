/*
 * Applies an operator through the cell at both operands' table indexes, starting from a fresh
 * result.
 */
#include "Variant/AtomOperators.h"

namespace Lang {

Atom AtomOperator::operator()(const Atom& left, const Atom& right) const
{
    Atom result;
    cells[left.tableIndex()][right.tableIndex()](result, left, right);
    return result;
}

} // namespace Lang
