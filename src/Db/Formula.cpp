#include "Db/Formula.h"

#include "Db/Database.h"
#include "Db/Ids.h"
#include "Db/Vm/Compiler.h"
#include "Db/Vm/Decompiler.h"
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
    if (m_instructions.empty() || m_instructions.front().opcode() != 0)
        m_instructions.insert(m_instructions.begin(), tag);
    else
        m_instructions.front() = tag;
}

} // namespace Db
