#include "Db/Schema/Formula.h"

#include "Bit/Buffer.h"
#include "Db/Storage/Ids.h"
#include "Db/Tables/Database.h"
#include "Db/Tables/FormulaTable.h"
#include "Db/View/LayoutExhaustion.h"
#include "Db/Vm/Run/Evaluator.h"
#include "Db/Vm/Tree/Compiler.h"
#include "Db/Vm/Tree/Decompiler.h"
#include "Lang/Exception.h"
#include "Lang/Throw.h"
#include "Rc/Heap.h"
#include "Variant/Atom.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace Db {

namespace {

// The id class of the user range of a table's record ids.
constexpr std::int32_t userIdClass = 3;

// Stored schemas can make a formula need its own result; every such run is
// refused at once instead of recursing until the depth bound. The runs an
// evaluation may be nested in are the evaluators that may be evaluating
// others now (Vm::Evaluator::nested), each told the formula it runs.
bool sameRun(const Formula& formula, const ContextFrame* frame, const Vm::Evaluator& run) noexcept
{
    const auto* other = static_cast<const Formula*>(run.owner());
    if (other == nullptr || run.frame() != frame)
        return false;
    const std::int32_t id = formula.getId();
    return id != noId ? id == other->getId() : &formula == other;
}

// The refusals of an evaluation, out of line, so that its own path keeps no
// registers for them.
[[noreturn, gnu::cold, gnu::noinline]] void refuseReturnType()
{
    LANG_THROW("Db::Formula::evaluate", Lang::Exception("Unknown return type"));
}

[[noreturn, gnu::cold, gnu::noinline]] void refuseNoValue()
{
    LANG_THROW("Db::Formula::evaluate", Lang::Exception("Formula left no value"));
}

// Refuses evaluation when a run it is nested in is the same run.
[[gnu::noinline]] void refuseCircular(const Formula& formula, const ContextFrame* frame)
{
    for (const Vm::Evaluator* run = Vm::Evaluator::nested(); run != nullptr; run = run->outer())
        if (sameRun(formula, frame, *run)) {
            LayoutExhaustion::refused();
            LANG_THROW("Db::Formula::evaluate", Lang::Exception("Formula evaluation is circular"));
        }
}

} // namespace

Formula::Formula(const Rc::Pointer<Database>& database) : m_database(database.get()), m_id(noId) {}

Formula::Formula(std::int32_t id, const Rc::Pointer<Database>& database) : m_database(database.get()), m_id(id)
{
    load();
}

Formula::Formula(const FormulaRecord& record, const Rc::Pointer<Database>& database)
    : m_database(database.get()), m_id(record.formulaId)
{
    load();
}

Formula::~Formula() = default;

void Formula::load()
{
    const Rc::Pointer<FormulaTable> table = m_database->getFormulaTable();
    std::set<FormulaRecord, ById> loaded = m_records;
    for (const FormulaRecord& record : table->recordsWhere(Lang::Atom(m_id), FormulaTable::formulaIdField))
        loaded.insert(record);
    Instructions words;
    for (const FormulaRecord& record : loaded) {
        // More words than a record holds would read past it.
        const std::uint32_t count =
            record.nInstructions < FormulaRecord::capacity ? record.nInstructions : FormulaRecord::capacity;
        words.insert(words.end(), record.instructions, record.instructions + count);
    }
    Vm::Program program(words);
    m_records.swap(loaded);
    m_instructions.swap(words);
    m_program = std::move(program);
    m_resultType = resultTypeOf(m_instructions);
    m_modified = false;
}

void Formula::checkInstructions()
{
    m_program = Vm::Program(m_instructions);
    m_resultType = resultTypeOf(m_instructions);
}

std::uint8_t Formula::resultTypeOf(const Instructions& words) noexcept
{
    return words.empty() ? Vm::typeI : words.front().operandType();
}

Rc::Pointer<Formula> Formula::fromExpression(const Rc::Pointer<Database>& database,
                                             const Vm::ExpressionPointer& expression)
{
    const Rc::Pointer<Formula> formula = Rc::Heap<Formula>::create(database);
    formula->m_instructions = Vm::Compiler().compile(expression);
    formula->m_modified = true;
    formula->decompile();
    return formula;
}

void Formula::decompile()
{
    Vm::Word tag{};
    if (!m_instructions.empty()) {
        Vm::Decompiler decompiler(Rc::Pointer<Database>(m_database.get()));
        decompiler.execute(m_instructions.data(), m_instructions.data() + m_instructions.size());
        if (decompiler.size() != 0)
            tag.bytes[1] = decompiler.top()->getType();
    }
    if (m_instructions.empty() || m_instructions.front().opcode() != 0)
        m_instructions.insert(m_instructions.begin(), tag);
    else
        m_instructions.front() = tag;
    checkInstructions();
}

bool Formula::commit()
{
    if (!m_modified)
        return true;
    if (m_instructions.empty() || m_instructions.front().opcode() != 0)
        LANG_THROW("Db::Formula::commit", Lang::Exception("Invalid formulat output type tag"));
    const Rc::Pointer<FormulaTable> table = m_database->getFormulaTable();
    const std::size_t count = m_instructions.size();
    const std::size_t chunkCount = (count + FormulaRecord::capacity - 1) / FormulaRecord::capacity;
    if (m_id == noId)
        m_id = table->nextFormulaId();

    // The lowest ids first: load joins the chunks in id order.
    std::vector<FormulaRecord> chunks;
    std::vector<FormulaRecord> leftovers;
    for (const FormulaRecord& record : m_records)
        (chunks.size() < chunkCount ? chunks : leftovers).push_back(record);
    while (chunks.size() < chunkCount) {
        FormulaRecord record{};
        record.id = table->nextId(userIdClass);
        // Kept at once, so that a failed store leaves no id behind.
        m_records.insert(record);
        chunks.push_back(record);
    }

    std::size_t word = 0;
    for (FormulaRecord& record : chunks) {
        const std::size_t used = std::min<std::size_t>(FormulaRecord::capacity, count - word);
        record.formulaId = m_id;
        record.nInstructions = static_cast<std::uint32_t>(used);
        for (std::size_t slot = 0; slot < FormulaRecord::capacity; ++slot)
            record.instructions[slot] = slot < used ? m_instructions[word + slot] : Vm::Word{};
        if (!table->storeRow(record))
            return false;
        // The copy follows what is stored: a later erase passes these bytes.
        m_records.erase(record);
        m_records.insert(record);
        word += used;
    }

    for (const FormulaRecord& record : leftovers) {
        FormulaTable::Iterator found = table->find(record.id);
        if (found != table->end(FormulaTable::primaryKey)) {
            const Bit::Buffer bytes = Bit::Buffer::fromBits(reinterpret_cast<const std::uint8_t*>(&record),
                                                            FormulaTable::recordBits, 0);
            if (!table->eraseRecord(found.position(), bytes))
                return false;
        }
        m_records.erase(record);
    }
    m_modified = false;
    return true;
}

void Formula::setInstructions(const Instructions& words)
{
    m_instructions = words;
    m_modified = true;
    checkInstructions();
}

Lang::Atom Formula::evaluate(const Rc::Pointer<ContextFrame>& frame) const
{
    const std::uint8_t resultType = m_resultType;
    if (resultType > Vm::typeF) [[unlikely]]
        refuseReturnType();
    if (Vm::Evaluator::nested() != nullptr) [[unlikely]]
        refuseCircular(*this, frame.get());
    const Vm::Evaluator::End end = Vm::Evaluator::evaluate(m_program, frame.get(), this);
    if (!end.value) [[unlikely]]
        refuseNoValue();
    // Doubles, the most given, at the first test.
    const Vm::Slot top{end.top};
    if (resultType == Vm::typeF)
        return Lang::Atom(top.asDouble());
    if (resultType == Vm::typeU)
        return Lang::Atom(top.asUint64());
    return Lang::Atom(top.asInt64());
}

} // namespace Db
