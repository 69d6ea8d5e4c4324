#pragma once

#include "Db/Vm/Code/Word.h"
#include "Db/Vm/Tree/Expression.h"

#include <cstdint>

namespace Db {
class Database;
}

namespace Db::Vm {

// Reads a global of the database (opcode 29); the value is of type i.
class GetGlobalExpression : public Expression {
public:
    // database may be null; it is not kept alive.
    GetGlobalExpression(const Db::Database* database, std::int32_t globalId);

    // i.
    std::uint8_t getType() const override;
    // The name of the global the database's global table holds under the
    // id, in double quotes; else "{id:" the id "}".
    std::ostream& print(std::ostream& stream) const override;
    // 0.
    std::int32_t precedence() const override;

    void writeShape(std::string& shape) const override;
    ExpressionPointer copy() const override;

    void compile(std::vector<Word>& words, RegisterMap& registers) override;
    void collectDependencies(DependencyMap& parent) override;
    ExpressionPointer rewrite(RegisterMap& registers, SharedReads& shared) override;

    const Word& word() const { return m_word; }
    const Db::Database* database() const { return m_database; }

private:
    Word m_word;                    // the instruction
    const Db::Database* m_database; // names the global; not owned, may be null
};

LANG_TYPE_NAME(GetGlobalExpression, "class Db::Vm::GetGlobalExpression")

} // namespace Db::Vm
