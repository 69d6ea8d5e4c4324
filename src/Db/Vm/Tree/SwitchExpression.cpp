/*
 * Holds a switch as a tree node and turns it into a table of case values, a table of jumps and the
 * branches' code. Setting the operands keeps all branches at one common type. collectDependencies
 * has to run before rewrite, which opens scopes from the read lists it leaves behind and pairs
 * them with the cases by position, so the cases must not change in between. Compiling needs a
 * selector, while the default may be absent.
 */
#include "Db/Vm/Tree/SwitchExpression.h"

#include "Db/Vm/Code/Opcode.h"
#include "Db/Vm/Code/Word.h"
#include "Db/Vm/Tree/Compiler.h"
#include "Db/Vm/Tree/MoveRepair.h"
#include "Db/Vm/Tree/Promotion.h"
#include "Db/Vm/Tree/RegisterMap.h"
#include "Db/Vm/Tree/SharedReads.h"
#include "Lang/Exception.h"
#include "Lang/NullPointerException.h"
#include "Lang/Throw.h"
#include "Rc/Heap.h"

#include <ostream>
#include <string>
#include <utility>

namespace Db::Vm {

SwitchExpression::SwitchExpression(const ExpressionPointer& selector, const ExpressionPointer& defaultBranch)
{
    setSelector(selector);
    setDefault(defaultBranch);
}

void SwitchExpression::setSelector(const ExpressionPointer& selector)
{
    if (selector.get() != nullptr && selector->getType() == typeF)
        m_selector = castTo(selector, typeU);
    else
        m_selector = selector;
}

void SwitchExpression::setDefault(const ExpressionPointer& defaultBranch)
{
    m_default = defaultBranch.get() != nullptr ? unify(defaultBranch) : defaultBranch;
}

void SwitchExpression::addCase(std::uint64_t value, const ExpressionPointer& branch)
{
    if (branch.get() == nullptr)
        LANG_THROW(Lang::memberName<SwitchExpression>("addCase"),
                   Lang::NullPointerException(std::string("Switch case expression is NULL")));
    const ExpressionPointer unified = unify(branch);
    if (!m_cases.emplace(value, unified).second)
        LANG_THROW(Lang::memberName<SwitchExpression>("addCase"),
                   Lang::Exception("Failed to add case to switch statment"));
}

// The common type only ever rises, even when the branch that raised it is later replaced. With
// cases held at type 0, a branch of type 2 sets m_type to 2 and recasts them; a later branch of
// type 1 is itself cast to 2.
ExpressionPointer SwitchExpression::unify(const ExpressionPointer& branch)
{
    const std::uint8_t type = branch->getType();
    if (type < m_type)
        return castTo(branch, m_type);
    if (type > m_type) {
        m_type = type;
        for (auto& entry : m_cases)
            entry.second = castTo(entry.second, m_type);
        if (m_default.get() != nullptr)
            m_default = castTo(m_default, m_type);
    }
    return branch;
}

std::uint8_t SwitchExpression::getType() const { return m_type; }

std::int32_t SwitchExpression::precedence() const { return 12; }

bool SwitchExpression::closesItsText() const { return true; }

std::ostream& SwitchExpression::print(std::ostream& stream) const
{
    m_selector->print(stream << "switch( ") << ") {";
    for (const auto& [value, branch] : m_cases)
        branch->print(stream << " case " << std::to_string(value) << ": ") << ";";
    if (m_default.get() != nullptr)
        m_default->print(stream << " default: ") << ";";
    return stream << " }";
}

// Starts from empty lists, so a repeated call does not add to old results. Without a selector both
// lists stay empty and the parent receives nothing.
void SwitchExpression::collectDependencies(DependencyMap& parent)
{
    m_dependencies.clear();
    m_branchDependencies.clear();
    if (!m_selector)
        return;
    // Each branch is collected into a map of its own, then merged under its number, counted from
    // 1. With two cases and a default, the cases are 1 and 2 and the default is 3.
    const auto collect = [this](const ExpressionPointer& branch) {
        DependencyMap reads;
        branch->collectDependencies(reads);
        m_branchDependencies.push_back(reads);
        m_dependencies.mergeBranch(reads, static_cast<std::int32_t>(m_branchDependencies.size()));
    };
    for (const auto& entry : m_cases)
        collect(entry.second);
    if (m_default)
        collect(m_default);
    m_selector->collectDependencies(m_dependencies);
    m_dependencies.mergeInto(parent);
}

ExpressionPointer SwitchExpression::rewrite(RegisterMap& registers, SharedReads& shared)
{
    ExpressionPointer result = planMoves(registers);
    // Without a selector the cases see no enclosing read.
    SharedReads none;
    SharedReads& enclosing = m_selector ? shared : none;
    const DependencyMap noReads;
    const SharedReads::Scope scope(enclosing, m_selector ? m_dependencies : noReads);
    if (m_selector)
        m_selector = m_selector->rewrite(registers, enclosing);
    // The default is compiled as it was built.
    // Read, not taken: a node reached from two places is rewritten at each.
    std::size_t next = 0;
    for (auto& entry : m_cases) {
        // The lists were filled in the same ascending case order, so next picks the list of this
        // case. They are empty if no selector was set when reads were collected, and noReads
        // stands in. The scope ends with the iteration, so one case's reads are not seen by the
        // next.
        const SharedReads::Scope branch(enclosing,
                                        next < m_branchDependencies.size() ? m_branchDependencies[next++] : noReads);
        entry.second = entry.second->rewrite(registers, enclosing);
        // Only one case runs, so the next one must not rely on a register this one filled.
        registers.deactivateAll();
    }
    registers.activateAll();
    return result;
}

void SwitchExpression::compile(std::vector<Word>& words, RegisterMap& registers)
{
    // The count travels in a 16-bit operand: 65535 cases still fit, while 65536 would be cut to 0.
    if (m_cases.size() > 0xFFFF)
        LANG_THROW(Lang::memberName<SwitchExpression>("compile"), Lang::Exception("Too many switch cases"));
    const std::size_t count = m_cases.size();
    m_selector->compile(words, registers);
    words.push_back(Word::instruction(static_cast<std::uint8_t>(Opcode::switchCase), 0,
                                      static_cast<std::uint16_t>(count)));
    // The branches' code: the default first, where a selector that matches no
    // case lands, and every branch ends with a jump to the end.
    std::vector<Word> branches;
    if (m_default)
        m_default->compile(branches, registers);
    std::vector<std::size_t> placeholders;
    std::vector<Word> jumps;
    std::size_t k = 0;
    for (const auto& [value, branch] : m_cases) {
        placeholders.push_back(branches.size());
        // This jump closes the branch before it, the default or the previous case, and is filled
        // in once the total length is known. Without a default the first one stands at offset 0
        // and takes an unmatched selector straight to the end. The last case needs none, as it
        // runs off the end.
        branches.push_back(Compiler::jumpWord(immediateBit, 0));
        words.push_back(Word::ofBits(value));
        // Distances count from the word after the jump: the jumps still to come, then the branch's
        // offset. With two cases and one word for each branch and the default, the code is
        // default, jump, A, jump, B; the distances are 2 + 2 - 0 - 1 = 3 to A and 4 + 2 - 1 - 1 =
        // 4 to B.
        jumps.push_back(Compiler::jumpWord(immediateBit, branches.size() + count - k - 1));
        branch->compile(branches, registers);
        ++k;
    }
    // In the same example the jump at 1 gets 5 - 1 - 1 = 3 and the one at 3 gets 1, both landing
    // just past B.
    for (const std::size_t at : placeholders)
        branches[at] = Compiler::jumpWord(immediateBit, branches.size() - at - 1);
    words.insert(words.end(), jumps.begin(), jumps.end());
    words.insert(words.end(), branches.begin(), branches.end());
}

ExpressionPointer SwitchExpression::repairMoves(MoveRepair& repair)
{
    MoveRepair::Scope scope(repair, *this);
    if (m_selector)
        m_selector = m_selector->repairMoves(repair);
    const MoveRepair::Filled afterSelector = repair.filled();
    // A selector that matches no case runs the default, or nothing.
    MoveRepair::Filled every = afterSelector;
    if (m_default) {
        const MoveRepair::Part part(repair, afterSelector);
        m_default = m_default->repairMoves(repair);
        every = repair.filled();
    }
    // Each case starts from the state after the selector, not from that of the case before. The
    // intersection keeps only what all paths fill; without a default it starts at afterSelector,
    // so the cases can add nothing to it.
    for (auto& entry : m_cases) {
        const MoveRepair::Part part(repair, afterSelector);
        entry.second = entry.second->repairMoves(repair);
        every &= repair.filled();
    }
    repair.setFilled(afterSelector | every);
    return scope.finish();
}

// Case values are written as well as branches, so the shape depends on both. The map's ascending
// order makes it independent of the order in which the cases were added.
void SwitchExpression::writeShape(std::string& shape) const
{
    appendShape(shape, 's', Word::instruction(static_cast<std::uint8_t>(Opcode::switchCase), m_type), m_cases.size());
    appendOperandShape(shape, m_selector);
    appendOperandShape(shape, m_default);
    for (const auto& [value, branch] : m_cases) {
        appendShape(shape, 'v', Word::ofBits(value));
        appendOperandShape(shape, branch);
    }
}

// The implicit copy constructor copies member by member, so the common type and the collected read
// lists go along with the operands.
ExpressionPointer SwitchExpression::copy() const { return Rc::Heap<SwitchExpression>::create(*this); }

// Operands are passed by reference, so visit may put another node in their place. m_type is not
// worked out again, so a replaced branch has to keep the common type.
void SwitchExpression::forEachOperand(const std::function<void(ExpressionPointer&)>& visit)
{
    if (m_selector)
        visit(m_selector);
    if (m_default)
        visit(m_default);
    for (auto& entry : m_cases) {
        if (entry.second)
            visit(entry.second);
    }
}

} // namespace Db::Vm
