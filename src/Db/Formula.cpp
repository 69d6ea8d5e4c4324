#include "Db/Formula.h"

#include "Db/Database.h"
#include "Db/Ids.h"
#include "Db/Vm/Compiler.h"
#include "Db/Vm/Decompiler.h"
#include "Db/Vm/Evaluator.h"
#include "Lang/Exception.h"
#include "Lang/Throw.h"
#include "Rc/Heap.h"

namespace Db {

Formula::Formula(const Rc::Pointer<Database>& database) : m_database(database.get()), m_id(noId) {}

Formula::~Formula() = default;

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
    // A front word of opcode 0 counts as an earlier tag and is replaced. Before any other word the
    // tag is inserted, so three words of code become four.
    if (m_instructions.empty() || m_instructions.front().opcode() != 0)
        m_instructions.insert(m_instructions.begin(), tag);
    else
        m_instructions.front() = tag;
}

void Formula::setInstructions(const Instructions& words)
{
    m_instructions = words;
    m_modified = true;
}

Lang::Atom Formula::evaluate(const Rc::Pointer<ContextFrame>& frame) const
{
    // The evaluator reads no frame yet; formulas that access fields,
    // attributes or globals fail in it as invalid code.
    static_cast<void>(frame);
    const std::uint8_t resultType = m_instructions.empty() ? Vm::typeI : m_instructions.front().operandType();
    // Checked before anything runs, so the default case below is reached only with types up to
    // typeF.
    if (resultType > Vm::typeF)
        LANG_THROW("Db::Formula::evaluate", Lang::Exception("Unknown return type"));
    Vm::Evaluator evaluator;
    evaluator.execute(m_instructions.data(), m_instructions.data() + m_instructions.size());
    if (evaluator.topIndex() < 0)
        LANG_THROW("Db::Formula::evaluate", Lang::Exception("Formula left no value"));
    const Vm::Slot top = evaluator.topSlot();
    switch (resultType) {
    case Vm::typeI:
        return Lang::Atom(top.asInt64());
    case Vm::typeU:
        return Lang::Atom(top.asUint64());
    default:
        return Lang::Atom(top.asDouble());
    }
}

} // namespace Db
