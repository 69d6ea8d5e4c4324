#pragma once

// __tblFormulas: the byte code of every formula, each stored as records of
// up to 50 words. A record's own key is its id; the formula it belongs to
// is its formulaId, drawn from the formula-id counter.

#include "Db/Schema/Formula.h"
#include "Db/Tables/BasicSystemTable.h"
#include "Db/Tables/FormulaRecord.h"
#include "Lang/TypeName.h"

#include <cstdint>

namespace Db {

class Database;

// Formulas: current when its id is the row's formulaId (the second word),
// else a new formula of the row, which loads every record of it.
template <>
struct TableIteratorTraits<Formula> : RowObjectTraits<Formula, FormulaRecord, 1> {};

class FormulaTable : public BasicSystemTable<FormulaTable, 14, 37, 118, FormulaRecord, Formula, int> {
public:
    // The field of FormulaRecord::formulaId, which carries an index.
    static constexpr std::int32_t formulaIdField = 119;

    // An empty "__tblFormulas" of database; the formula-id counter starts
    // at its first use.
    explicit FormulaTable(Database* database) : BasicSystemTable(database, "__tblFormulas", 0) {}

    // The next formula id; the counter advances. On first use it starts at
    // one past the largest stored formula id, or at 2000000 when none is
    // stored.
    std::int32_t nextFormulaId();

    // Table::load, then each range's counter past the last record of the
    // formula that ends the range, then raised past the stored formula ids
    // as updateNextIds does.
    void open(Database* database, const TableRecord* tableRecord);

    // A new formula of that id, loaded; never null.
    Rc::Pointer<Formula> getFormula(std::int32_t id);

    // The formula id of the record at position of the primary index.
    std::int32_t objectIdAt(const Index::Iterator& position) const { return recordWordAt(position, 1); }

protected:
    ~FormulaTable() override = default;

private:
    std::int32_t m_nextFormulaId = noId; // the next formula id; no id until first used
};

LANG_TYPE_NAME(FormulaTable, "class Db::FormulaTable")

} // namespace Db
