#pragma once

#include "Db/Vm/Tree/Expression.h"

#include <cstdint>
#include <deque>
#include <map>

namespace Db::Vm {

// A multi-way choice on an integer selector. Every branch (the cases and the
// default) has the switch's type: a branch narrower than it is cast, and a
// wider one widens the switch and casts every branch already held.
class SwitchExpression : public Expression {
public:
    using Cases = std::map<std::uint64_t, ExpressionPointer>;

    // Either may be null; both go through setSelector and setDefault.
    SwitchExpression(const ExpressionPointer& selector, const ExpressionPointer& defaultBranch);

    // A selector of type f is replaced by a cast of it to u.
    void setSelector(const ExpressionPointer& selector);

    // Stores the default (null: none) and brings it and the branches to one
    // type.
    void setDefault(const ExpressionPointer& defaultBranch);

    // Adds the case value: branch. A null branch throws
    // Lang::NullPointerException "Switch case expression is NULL"; a value
    // already present throws Lang::Exception "Failed to add case to switch
    // statment" after the branches were brought to one type, the cases
    // otherwise unchanged.
    void addCase(std::uint64_t value, const ExpressionPointer& branch);

    // The branches' common type; i while there are none.
    std::uint8_t getType() const override;
    // "switch( " selector ") {", " case " value ": " branch ";" for each case
    // in ascending order, " default: " branch ";" when set, " }".
    std::ostream& print(std::ostream& stream) const override;
    // 12.
    std::int32_t precedence() const override;
    // True.
    bool closesItsText() const override;

    void writeShape(std::string& shape) const override;
    ExpressionPointer copy() const override;
    void forEachOperand(const std::function<void(ExpressionPointer&)>& visit) override;

    void compile(std::vector<Word>& words, RegisterMap& registers) override;
    void collectDependencies(DependencyMap& parent) override;
    ExpressionPointer rewrite(RegisterMap& registers, SharedReads& shared) override;
    ExpressionPointer repairMoves(MoveRepair& repair) override;

    const ExpressionPointer& selector() const { return m_selector; }
    const ExpressionPointer& defaultBranch() const { return m_default; }
    const Cases& cases() const { return m_cases; }

private:
    // Brings branch and every branch held to one type; returns branch, cast
    // when it was narrower.
    ExpressionPointer unify(const ExpressionPointer& branch);

    ExpressionPointer m_selector; // the value chosen on; may be null
    ExpressionPointer m_default;  // the value when no case matches; may be null
    Cases m_cases;                // case value to branch, ascending as unsigned numbers
    std::uint8_t m_type = 0;      // the branches' common type
    std::deque<DependencyMap> m_branchDependencies; // the reads of each case, then of the default
};

LANG_TYPE_NAME(SwitchExpression, "class Db::Vm::SwitchExpression")

} // namespace Db::Vm
