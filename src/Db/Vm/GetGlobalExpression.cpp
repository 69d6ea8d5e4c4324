/*
 * A leaf node that reads a global by its id. The constructor builds the finished instruction word,
 * which printing takes the id from and compiling appends unchanged.
 */
#include "Db/Vm/GetGlobalExpression.h"

#include "Db/Vm/Opcode.h"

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
    // The cast back to signed restores a negative id: -1 prints as {id:-1}.
    return stream << "{id:" << std::to_string(static_cast<std::int32_t>(m_word.operand32())) << "}";
}

// Without operands there is nothing to collect, and rewrite returns the node itself.
void GetGlobalExpression::collectDependencies(DependencyMap&) {}

ExpressionPointer GetGlobalExpression::rewrite(RegisterMap&, DependencyMap) { return ExpressionPointer(this); }

void GetGlobalExpression::compile(std::vector<Word>& words, RegisterMap&) { words.push_back(m_word); }

} // namespace Db::Vm
