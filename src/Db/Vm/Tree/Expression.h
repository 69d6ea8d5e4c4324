#pragma once

#include "Db/Vm/Code/Word.h"
#include "Db/Vm/Tree/DependencyMap.h"
#include "Db/Vm/Tree/MoveList.h"
#include "Db/Vm/Tree/ReadKey.h"
#include "Lang/TypeName.h"
#include "Rc/IRefCount.h"
#include "Rc/Pointer.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace Db::Vm {

class MoveRepair;
class RegisterMap;
class SharedReads;

// A node of a formula expression tree. Nodes are counted objects made through
// Rc::Heap<T>::create and held by Rc::Pointer; a node holds a reference on
// each of its operands, and trees may share nodes, so a node never assumes it
// has a single parent.
//
// Each node yields a value of one operand type (typeI < typeU < typeF, Word.h)
// and prints itself as formula text. Two nodes may print alike and differ
// (a sum as the object of a read prints without parentheses, the same field
// read in two types prints alike), so the compiler recognises the reads a
// formula makes more than once by their shapes: equal shapes mean equal
// values.
//
// The compiler (Db::Vm::Compiler) drives the last four operations: it counts
// the reads of the tree, rewrites shared reads into register loads with the
// moves that fill the registers, and emits the words. They change the tree.
class Expression : public Rc::IRefCount {
public:
    Expression& operator=(const Expression&) = delete;

    // The operand type of the node's value.
    virtual std::uint8_t getType() const = 0;

    // Appends the node's byte code to words: operands first, then the node's
    // own word. registers names the registers of the moves.
    virtual void compile(std::vector<Word>& words, RegisterMap& registers) = 0;

    // Writes the node as formula text; returns stream. A null operand met on
    // the way throws Rc::Pointer's Lang::NullPointerException.
    virtual std::ostream& print(std::ostream& stream) const = 0;

    // How tightly the node binds when printed as an operand; smaller binds
    // tighter.
    virtual std::int32_t precedence() const = 0;

    // True when the node's text ends in a closing bracket of its own (a
    // switch's "}"), so that no operator written after it reaches into it,
    // whatever its precedence says. False here.
    virtual bool closesItsText() const;

    // Appends the node's tree to shape, byte for byte and without gaps: what
    // the node is, what its word and immediate hold, then its operands'
    // shapes (a missing operand as one byte of its own), so that two subtrees
    // append the same bytes exactly when they are alike node for node.
    virtual void writeShape(std::string& shape) const = 0;

    // A node of the same class and contents over the same operands, for a
    // second place in a tree.
    virtual Rc::Pointer<Expression> copy() const = 0;

    // Calls visit with each operand slot that holds a node, in the order the
    // code runs them. None here.
    virtual void forEachOperand(const std::function<void(Rc::Pointer<Expression>&)>& visit);

    // Whether the node was met before in the walk numbered walk (over a
    // tree, by Compiler::compile); it is met from now on. A copy made later
    // counts as met in the same walks.
    bool meet(std::uint64_t walk)
    {
        const bool met = m_walk == walk;
        m_walk = walk;
        return met;
    }

    // Counts the reads of the subtree into the node's own map, afresh, and
    // merges that into parent: a node reached from two places (a decoded
    // tree shares what its words kept in a register) counts as one copy at
    // each.
    virtual void collectDependencies(DependencyMap& parent) = 0;

    // Rewrites the subtree for the reads shared in the enclosing scopes
    // (shared, with this node's own reads over them for its operands);
    // returns the node that takes this node's place.
    virtual Rc::Pointer<Expression> rewrite(RegisterMap& registers, SharedReads& shared) = 0;

    // Plans a move for every read that is shared in this node's subtree and
    // not planned by an enclosing node: gives it a register and adds it to the
    // node's moves. True when a move was added.
    virtual bool exportDependencies(RegisterMap& registers);

    // Walks the rewritten subtree in the order its code runs and moves in
    // what it loads unfilled (MoveRepair); returns the node that takes this
    // node's place. This implementation serves nodes without operands.
    virtual Rc::Pointer<Expression> repairMoves(MoveRepair& repair);

    // The moves to run before the node.
    const MoveList& moves() const { return m_moves; }

    // The reads counted in the subtree.
    const DependencyMap& dependencies() const { return m_dependencies; }

protected:
    friend class MoveRepair;

    Expression() = default;
    // For copy(): the compiler's counts and moves come along.
    Expression(const Expression&) = default;
    ~Expression() = default;

    // The node as the compiler keys a read: its text, as print writes it
    // into a stream of its own, and its shape.
    ReadKey readKey() const;

    // For a field or attribute read: one use of the node's read in parent,
    // whose key the node keeps for the rewrite of the same count.
    void countAsRead(DependencyMap& parent);

    // The key the last countAsRead kept; the node's readKey when none.
    ReadKey countedRead() const;

    // Shape bytes: a tag naming what a node is, then the bits of its word and
    // of a 64-bit value; an operand's shape, or one byte for none.
    static void appendShape(std::string& shape, char tag, const Word& word, std::uint64_t value = 0);
    static void appendOperandShape(std::string& shape, const Rc::Pointer<Expression>& operand);

    // The start of most nodes' rewrite: this node, or a move node over it when
    // exportDependencies planned moves.
    Rc::Pointer<Expression> planMoves(RegisterMap& registers);

    MoveList m_moves;             // registers to fill before this node runs
    DependencyMap m_dependencies; // the reads of the subtree
    ReadKey m_countedRead;        // a read's key as last counted; empty otherwise
    std::uint64_t m_walk = 0;     // the last walk that met the node; 0: none
};

LANG_TYPE_NAME(Expression, "class Db::Vm::Expression")

using ExpressionPointer = Rc::Pointer<Expression>;

} // namespace Db::Vm
