/*
 * Hands out formula ids from a counter started at its first use, and makes the objects that load a
 * formula's records.
 */
#include "Db/Tables/FormulaTable.h"

#include "Rc/Heap.h"

namespace Db {

std::int32_t FormulaTable::nextFormulaId()
{
    // noId means not started yet: with 2000007 as the largest stored id, the first call returns
    // 2000008 and leaves 2000009.
    if (m_nextFormulaId == noId) {
        const std::int32_t largest = lastKeyOf(formulaIdField);
        m_nextFormulaId =
            largest == noId ? 2000000 : static_cast<std::int32_t>(static_cast<std::uint32_t>(largest) + 1u);
    }
    const std::int32_t id = m_nextFormulaId;
    m_nextFormulaId = static_cast<std::int32_t>(static_cast<std::uint32_t>(id) + 1u);
    return id;
}

void FormulaTable::open(Database* database, const TableRecord* tableRecord)
{
    openGrouped(database, tableRecord, formulaIdField);
}

Rc::Pointer<Formula> FormulaTable::getFormula(std::int32_t id)
{
    return Rc::Heap<Formula>::create(id, getDatabase());
}

} // namespace Db
