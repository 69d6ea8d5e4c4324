/*
 * Walks five schema tables and has the library build, and where there is a formula evaluate, the
 * object behind each row. For each table idsOf first collects the row ids, then the objects are
 * loaded by id, so no walk is under way while objects are made. tryLoad wraps the single steps and
 * is nested: an inner one drops one refused quantity, the outer one the rest of a row. Types pass
 * a shared zero record down to their fields, while rows loaded straight from the other tables are
 * evaluated without one.
 */
#include "Targets/SchemaObjects.h"

#include "Bit/Buffer.h"
#include "Db/Schema/Description.h"
#include "Db/Schema/Field.h"
#include "Db/Schema/Formula.h"
#include "Db/Schema/Global.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/DescriptionRecord.h"
#include "Db/Storage/FieldRecord.h"
#include "Db/Storage/GlobalRecord.h"
#include "Db/Storage/TypeRecord.h"
#include "Db/Tables/Database.h"
#include "Db/Tables/DescriptionTable.h"
#include "Db/Tables/FieldTable.h"
#include "Db/Tables/FormulaRecord.h"
#include "Db/Tables/FormulaTable.h"
#include "Db/Tables/GlobalTable.h"
#include "Db/Tables/Table.h"
#include "Db/Tables/TypeTable.h"
#include "Db/View/Record.h"
#include "Lang/BufferCast.h"
#include "Lang/Exception.h"
#include "Rc/Heap.h"

#include <cstdint>
#include <set>
#include <vector>

namespace Fuzz {
namespace {

// The largest zero record a field's formulas are evaluated over.
constexpr std::uint32_t maxRecordBytes = 4096;

// The id at the front of every stored row of table, in storage order; the
// table's walk is the engine's, so a bent list ends it with its exception.
template <class Row, class Id>
std::vector<std::int32_t> idsOf(Db::Table& table, Id id)
{
    std::vector<std::int32_t> ids;
    const Db::Table::RecordWalk end = table.end();
    for (Db::Table::RecordWalk at = table.begin(); !(at == end); ++at) {
        const Db::RecordList::const_Iterator& position = at.getListIterator();
        ids.push_back(id(Lang::buffer_load<Row>(position.get(), position.getEntryLength())));
    }
    return ids;
}

// Runs load, passing over the library's refusal.
template <class Load>
void tryLoad(Load load)
{
    // Catches Lang::Exception and types derived from it; a std::bad_alloc or other foreign
    // exception passes through to the caller.
    try {
        load();
    } catch (const Lang::Exception&) {
    }
}

void evaluate(const Rc::Pointer<Db::Formula>& formula, const Rc::Pointer<Db::ContextFrame>& frame)
{
    // A null formula means there is nothing to evaluate. A null frame is passed on as it is, for
    // formulas run without a record.
    if (formula)
        tryLoad([&] { formula->evaluate(frame); });
}

// A zero record of type, at most maxRecordBytes long.
Rc::Pointer<Db::ContextFrame> zeroRecordOf(const Rc::Pointer<Db::Type>& type)
{
    const std::int32_t bits = type->getLengthInBits();
    // Rounds up to whole bytes: 13 bits take 2 bytes, and 40000 bits would take 5000 and are cut
    // to 4096. The cast comes before the + 7 because a length near the int32 maximum would
    // overflow as a signed sum. Zero or negative lengths give an empty record.
    const std::uint32_t bytes = bits <= 0 ? 0 : std::min<std::uint32_t>((static_cast<std::uint32_t>(bits) + 7) / 8,
                                                                        maxRecordBytes);
    // An empty record still gets a vector of one byte, since data() of an empty vector may be
    // null; the bit count passed below stays 0.
    const std::vector<std::uint8_t> zeros(bytes == 0 ? 1 : bytes, 0);
    return Rc::Heap<Db::Record>::create(type, Bit::Buffer::fromBits(zeros.data(), bytes * 8, 0))->getFrame();
}

// Every quantity a field gives through an object of its own.
void loadField(const Rc::Pointer<Db::Field>& field, const Rc::Pointer<Db::ContextFrame>& record)
{
    // Each getter has a tryLoad of its own, so a refused type or description doesn't keep the
    // formulas from being reached.
    tryLoad([&] { field->getType(); });
    tryLoad([&] { field->getDescription(); });
    tryLoad([&] { field->getFormat(); });
    tryLoad([&] { field->getUnit(); });
    using Getter = Rc::Pointer<Db::Formula> (Db::Field::*)() const;
    static constexpr Getter formulas[] = {
        &Db::Field::getLengthFormula,       &Db::Field::getOffsetFormula,     &Db::Field::getCountFormula,
        &Db::Field::getCountUntilFormula,   &Db::Field::getDescriminatorFormula, &Db::Field::getVisibilityFormula,
        &Db::Field::getValidationFormula,   &Db::Field::getTtiFormula,        &Db::Field::getSyntheticFormula,
    };
    // The outer tryLoad covers the getter, which may refuse before there is a formula; evaluate
    // covers the evaluation itself. record may be null here.
    for (const Getter get : formulas)
        tryLoad([&] { evaluate(((*field).*get)(), record); });
}

void loadType(Db::TypeTable& types, std::int32_t id)
{
    // Not wrapped here: a refusal goes to the tryLoad around loadType and ends this type.
    const Rc::Pointer<Db::Type> type = types.getType(id);
    if (!type)
        return;
    tryLoad([&] { type->getParentType(); });
    tryLoad([&] { type->getDescription(); });
    tryLoad([&] { type->getPrintFormat(); });
    tryLoad([&] { type->getPrintArg(); });
    tryLoad([&] { type->loadEnumValueList(); });
    // Evaluated without a record, since the zero record's size is itself taken from the type's
    // length further down.
    tryLoad([&] { evaluate(type->getLengthFormula(), nullptr); });
    // The list must be loaded before fieldsBegin is used. A result of false skips the fields, and
    // an exception leaves loadType, dropping this type's fields but not the next type.
    if (!type->loadFieldList())
        return;
    Rc::Pointer<Db::ContextFrame> record;
    // If the type's record is refused, record stays null and the fields are still loaded, their
    // formulas then running without one. Otherwise one record serves all the type's fields.
    tryLoad([&] { record = zeroRecordOf(type); });
    for (auto at = type->fieldsBegin(); at != type->fieldsEnd(); ++at)
        if (*at)
            loadField(*at, record);
}

} // namespace

void loadSchemaObjects(Db::Database& database)
{
    // A null table is skipped. The walk in idsOf runs outside tryLoad, so its exception leaves
    // this function and the tables after it are not loaded; tryLoad covers one id at a time.
    if (const Rc::Pointer<Db::TypeTable> types = database.getTypeTable())
        for (const std::int32_t id : idsOf<Db::TypeRecord>(*types, [](const Db::TypeRecord& row) { return row.id; }))
            tryLoad([&] { loadType(*types, id); });
    if (const Rc::Pointer<Db::FieldTable> fields = database.getFieldTable())
        for (const std::int32_t id : idsOf<Db::FieldRecord>(*fields, [](const Db::FieldRecord& row) { return row.id; }))
            tryLoad([&] {
                // Reaches fields by their own id, whether or not a type lists them. No owning type
                // is looked up, so the formulas get no record.
                if (const Rc::Pointer<Db::Field> field = fields->getField(id))
                    loadField(field, nullptr);
            });
    if (const Rc::Pointer<Db::GlobalTable> globals = database.getGlobalTable())
        for (const std::int32_t id : idsOf<Db::GlobalRecord>(*globals, [](const Db::GlobalRecord& row) { return row.id; }))
            tryLoad([&] {
                if (const Rc::Pointer<Db::Global> global = globals->getGlobal(id)) {
                    // Type and value are tried apart, so a global whose type is refused still has
                    // its value loaded.
                    tryLoad([&] { global->getType(); });
                    tryLoad([&] { global->getValue(); });
                }
            });
    if (const Rc::Pointer<Db::DescriptionTable> descriptions = database.getDescriptionTable())
        for (const std::int32_t id :
             idsOf<Db::DescriptionRecord>(*descriptions, [](const Db::DescriptionRecord& row) { return row.id; }))
            tryLoad([&] { descriptions->getDescription(id); });
    if (const Rc::Pointer<Db::FormulaTable> formulas = database.getFormulaTable()) {
        // Several rows may carry one formulaId, so ids already seen are passed over: rows 4, 4, 7
        // evaluate formulas 4 and 7 once each.
        std::set<std::int32_t> seen;
        for (const std::int32_t id :
             idsOf<Db::FormulaRecord>(*formulas, [](const Db::FormulaRecord& row) { return row.formulaId; }))
            if (seen.insert(id).second)
                tryLoad([&] { evaluate(formulas->getFormula(id), nullptr); });
    }
}

} // namespace Fuzz
