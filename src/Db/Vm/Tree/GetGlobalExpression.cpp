/*
 * Builds, prints and emits the read of one database global, a leaf of the formula tree. The
 * constructor packs the id into a single instruction word, which compile appends unchanged. The
 * database pointer plays no part in that code: print looks the name up through it, and writeShape
 * tells reads apart by it.
 */
#include "Db/Vm/Tree/GetGlobalExpression.h"

#include "Db/Schema/Global.h"
#include "Db/Tables/Database.h"
#include "Db/Tables/GlobalTable.h"
#include "Db/Vm/Code/Opcode.h"
#include "Rc/Heap.h"
#include "Xtl/VarcharCast.h"

#include <ostream>
#include <string>

namespace Db::Vm {

GetGlobalExpression::GetGlobalExpression(const Db::Database* database, std::int32_t globalId)
    : m_word(Word::instruction(static_cast<std::uint8_t>(Opcode::getGlobal), typeI, 0, static_cast<std::uint32_t>(globalId))),
      m_database(database)
{
}

std::uint8_t GetGlobalExpression::getType() const { return typeI; }

std::int32_t GetGlobalExpression::precedence() const { return 0; }

std::ostream& GetGlobalExpression::print(std::ostream& stream) const
{
    // The id is kept only inside the instruction word; this undoes the constructor's cast to
    // unsigned.
    const std::int32_t id = static_cast<std::int32_t>(m_word.operand32());
    const Rc::Pointer<Db::GlobalTable> table = m_database ? m_database->getGlobalTable() : nullptr;
    const Rc::Pointer<Db::Global> global = table ? table->getGlobal(id) : nullptr;
    if (global)
        return stream << "\"" << Xtl::string_cast<Lang::String>(global->getRow().name) << "\"";
    return stream << "{id:" << std::to_string(id) << "}";
}

void GetGlobalExpression::collectDependencies(DependencyMap&) {}

ExpressionPointer GetGlobalExpression::rewrite(RegisterMap&, SharedReads&) { return ExpressionPointer(this); }

void GetGlobalExpression::compile(std::vector<Word>& words, RegisterMap&) { words.push_back(m_word); }

void GetGlobalExpression::writeShape(std::string& shape) const
{
    // The pointer is part of the shape, so id 5 in two databases gives two shapes.
    appendShape(shape, 'g', m_word, reinterpret_cast<std::uintptr_t>(m_database));
}

ExpressionPointer GetGlobalExpression::copy() const { return Rc::Heap<GetGlobalExpression>::create(*this); }

} // namespace Db::Vm
