#pragma once

#include "Db/Vm/Code/Word.h"
#include "Db/Vm/Tree/DependencyMap.h"
#include "Db/Vm/Tree/Expression.h"
#include "Db/Vm/Tree/RegisterMap.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Db::Vm {

// Turns an expression tree into byte code in three passes: analysis counts
// how often each field and attribute read is used (reads alike node for node
// are one read), rewriting turns a read that is shared (used more than once,
// at least once on every path) into register loads with one move that fills
// the register before the highest node that shares it, and emission writes
// the rewritten tree's words.
// The words are stored data: the same tree always gives the same words.
//
// The compiler keeps no state between calls. Compiling changes the tree: a
// node reached from two places is first replaced by a copy at the second, so
// that a tree decoded from words compiles as the tree they were written from;
// the nodes keep their counts and moves, so a tree is compiled once.
class Compiler {
public:
    // The words of expression, without an output type tag. Refuses, with
    // Lang::Exception, formulas the evaluator could never run:
    //   "Formula needs more than 32 registers"
    //   "Formula needs more than 64 stack slots"  on some path
    //   "Formula reads a register before it is set"  on some path (a tree
    //                                              that shares a node other
    //                                              than a read)
    //   "Formula branch too long"                 a jump over 32767 words
    //   "Too many switch cases"                   more than 65535
    // A null expression throws Lang::NullPointerException "Formula Expression
    // is NULL". After a throw the tree is partly rewritten.
    std::vector<Word> compile(const ExpressionPointer& expression) const;

    // Counts the reads of expression into dependencies.
    void analyze(const ExpressionPointer& expression, DependencyMap& dependencies) const;

    // expression rewritten for the shared reads of dependencies.
    ExpressionPointer rewrite(const ExpressionPointer& expression, RegisterMap& registers,
                              const DependencyMap& dependencies) const;

    // A jump word (opcode 25) with byte 1 control, the offset in words and byte
    // 4 flags; "Formula branch too long" when offset exceeds 32767.
    static Word jumpWord(std::uint8_t control, std::size_t offset, std::uint8_t flags = 0);
};

LANG_TYPE_NAME(Compiler, "class Db::Vm::Compiler")

} // namespace Db::Vm
