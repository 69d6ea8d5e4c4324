#pragma once

#include "Db/Vm/Code/Word.h"
#include "Db/Vm/Tree/Expression.h"

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Db::Vm {

class RegisterMap;

// The compiler's last planning step: walks the rewritten tree in the order
// its code runs, following which registers every path has filled, and gives
// a load that some path reaches unfilled its move after all. The move goes
// before the first node of the part of the formula that runs whenever the
// load does: the whole formula, an operand of "&&" or "||" that may not run,
// a branch or a case. Rewriting decides moves by flags that "&&", "||",
// choices and switches set for every register at once after such a part, so
// a chain of them can take a register for filled that only such a part
// fills. A tree whose loads are all filled is left as it is.
class MoveRepair {
public:
    using Filled = std::bitset<256>; // by register number

    // registers: the table the tree was rewritten with.
    explicit MoveRepair(RegisterMap& registers);
    MoveRepair(const MoveRepair&) = delete;
    MoveRepair& operator=(const MoveRepair&) = delete;

    // A node while its operands are walked.
    class Scope {
    public:
        // wrapped: node is the body of a move node, which runs its moves.
        Scope(MoveRepair& repair, Expression& node, bool wrapped = false);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

        // The node that takes the node's place: a move node over it when
        // moves were added to it and nothing runs them yet, else the node.
        ExpressionPointer finish();

    private:
        MoveRepair& m_repair; // the walk
        Expression& m_node;   // the node walked
        std::size_t m_frame;  // its frame
    };

    // A part that may not run, walked from the registers filled at start.
    class Part {
    public:
        Part(MoveRepair& repair, const Filled& start);
        ~Part();
        Part(const Part&) = delete;
        Part& operator=(const Part&) = delete;

    private:
        MoveRepair& m_repair;       // the walk
        std::size_t m_enclosing;    // the first frame of the enclosing part
    };

    RegisterMap& registers() const { return m_registers; }

    // The registers every path has filled so far.
    const Filled& filled() const { return m_filled; }
    void setFilled(const Filled& filled) { m_filled = filled; }

    // A load of register number here.
    void load(std::int32_t number);

    // A move runs here: code loads what it reads, then number is filled.
    void move(const std::vector<Word>& code, std::int32_t number);

private:
    struct Frame {
        Expression* node;   // the node walked
        Filled start;       // the registers filled before its code
        bool wrapped;       // a move node runs its moves
        bool added = false; // a move was added to it
    };

    // Moves register number's read before the node of frames[frame], and
    // first whatever that read loads unfilled there.
    void addMove(std::size_t frame, std::int32_t number);

    RegisterMap& m_registers;            // reads and numbers of the registers
    std::vector<const ReadKey*> m_reads; // by register number: the table's keys
    std::vector<Frame> m_frames;         // the nodes from the root to the one walked
    std::size_t m_partStart = 0;         // the first frame of the innermost part
    Filled m_filled;                     // filled on every path to here
};

} // namespace Db::Vm
