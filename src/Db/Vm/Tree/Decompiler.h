#pragma once

#include "Db/Tables/Database.h"
#include "Db/Vm/Code/Word.h"
#include "Db/Vm/Tree/Expression.h"
#include "Db/Vm/Tree/GetAttributeExpression.h"
#include "Db/Vm/Tree/GetFieldExpression.h"
#include "Db/Vm/Tree/Promotion.h"
#include "Lang/TypeName.h"
#include "Rc/Heap.h"
#include "Rc/Pointer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>
#include <type_traits>
#include <utility>

namespace Db::Vm {

// Rebuilds expression trees from byte code: the compiler's inverse. It runs
// the words symbolically, on a stack of nodes in place of values, so that a
// stored formula can be asked for its type, printed, joined with another one
// and compiled again. Nothing is evaluated and no record is read.
//
// Every word pattern the compiler emits rebuilds an equivalent node. A read
// the compiler kept in a register comes back as one node object at each of
// its uses, so rebuilt trees share nodes. Nothing marks the end of the
// default of a switch without cases: it takes the words up to the first one
// that takes a value from before the switch, so the words after it that build
// on its value may join it, while its value stays the same.
//
// Words come from files, so the decoder never reads outside the run, its
// stack or the function table. Malformed words throw Lang::Exception
// "Invalid Instruction" (an opcode above 31, a type above 2, bits 6-7 of byte
// 1 set, a 64-bit immediate or a jump, block or switch table outside the run
// or out of order, blocks nested deeper than maxBlockDepth, a node deeper
// than maxTreeDepth or costlier than maxTreeCost), "Unexpected JMP
// instruction" (a conditional jump that frames nothing the compiler writes)
// or Lang::NullPointerException "Function invalid not found" (a call outside
// the function table). Words in cells that rebuild nothing are passed over.
// The node constructors' own exceptions pass through; a node built over the
// empty expression (a pop of an empty stack, a register never stored, a nop
// word inside an expression) throws Rc::Pointer's Lang::NullPointerException.
class Decompiler {
public:
    // Conditionals and switches nest at most this deep.
    static constexpr std::int32_t maxBlockDepth = 1000;
    // Rebuilt trees are at most this many nodes deep: freeing a tree recurses
    // through its depth, and a run of crafted words could go far deeper than
    // the machine stack.
    static constexpr std::int32_t maxTreeDepth = 10000;
    // Rebuilt trees cost at most this much to print and compile again: the
    // nodes a printing visits (a node shared through a register counted at
    // each use, as the compiler gives each place a node of its own) times one
    // more than the nodes of the reads decoded so far, reads alike node for
    // node once (each node's dependency map holds one entry for them). A few
    // words that store a tree and load it twice double it, so the count is
    // kept without expanding. Both counts are the tree's, whatever words
    // built it, and compiling keeps or lowers them, so the words of a tree
    // within the bound decode within it again. Trees within the bound print
    // and compile, and their words decode, print and compile again, in under
    // a second and 64 MiB, also under the sanitizers; chains of a few
    // hundred "&&" and the converter's formulas stay below it.
    static constexpr std::int64_t maxTreeCost = std::int64_t{1} << 15;

    // A decoder whose field and global nodes name the fields and globals of
    // database, which may be null. The stack and the registers start empty.
    explicit Decompiler(const Rc::Pointer<Database>& database);

    Decompiler(const Decompiler&) = delete;
    Decompiler& operator=(const Decompiler&) = delete;

    ~Decompiler();

    // Decodes the words from begin up to, not including, end, leaving what
    // they compute on the stack. REQUIRES: [begin, end) is a range of words
    // (both may be null). The current and end positions are saved and put
    // back on return, so a handler may decode a nested block and the object
    // may decode one formula after another; the stack and the registers carry
    // over from one run to the next. After a throw the object is only fit to
    // be destroyed.
    void execute(const Word* begin, const Word* end);

    // Removes the top entry and returns it, possibly null (the empty
    // expression); an empty stack also gives the empty expression.
    ExpressionPointer pop();

    // The top entry, possibly null; the empty expression on an empty stack.
    ExpressionPointer top() const;

    // The number of entries.
    std::size_t size() const { return m_stack.size(); }

private:
    // Receives the decoder and a copy of the word being decoded; the current
    // position already points past it.
    using Handler = void (*)(Decompiler&, Word);

    // A stack entry or register: a node, its depth, its size (shared nodes
    // counted at each use) and its shape.
    struct Entry {
        ExpressionPointer node; // may be null, the empty expression
        std::int32_t depth = 0; // nodes on the longest path down; 0 for the empty expression
        std::int64_t nodes = 0; // nodes the compiler's rewriting visits (maxTreeCost)
        std::uint64_t shape = 0; // the same number for nodes alike node for node; 0 for the empty expression
    };

    // What lies below a new node: its operands' greatest depth, their nodes
    // added up (an operand given twice counts twice) and their shapes.
    struct Below {
        std::int32_t depth = 0;            // the deepest operand's depth
        std::int64_t nodes = 0;            // the operands' nodes
        std::vector<std::uint64_t> shapes; // the operands' shapes, in order

        Below& operator+=(const Entry& operand)
        {
            depth = std::max(depth, operand.depth);
            nodes += operand.nodes;
            shapes.push_back(operand.shape);
            return *this;
        }
    };
    template <class... Operands>
    static Below under(const Operands&... operands)
    {
        Below below;
        below.shapes.reserve(sizeof...(Operands));
        (below += ... += operands);
        return below;
    }

    // Indexed by Word::cell().
    static const std::array<Handler, cellCount> handlers;
    static constexpr std::array<Handler, cellCount> makeHandlers();

    [[noreturn]] static void invalid();

    // Removes and returns the top entry; an empty entry on an empty stack.
    Entry take();

    // The entry of a node over operands of extent below, counting casts
    // more nodes of its own. "Invalid Instruction" when the node would be
    // too deep or cost too much.
    Entry measured(const Below& below, std::int64_t casts = 0) const;

    // Pushes node, built over operands of extent below, once measured.
    void push(ExpressionPointer node, const Below& below);

    // Pushes a measured entry of the node the current word builds over
    // operands of extent below; a read of a shape not met before adds its
    // nodes to the reads' nodes.
    void place(Entry entry, const Below& below, bool read);

    // The word as the shape of the node it builds holds it: a field read's
    // flag that it serves as an object is left out (its parent sets it).
    static std::uint64_t shapeWord(Word w);

    // Names the node a handler builds after decoding blocks by w, in place
    // of the last word the blocks decoded: a choice or a switch is alike
    // whatever its jumps skip.
    void nameShape(Word w)
    {
        m_word = w;
        m_extension = 0;
    }

    // Pushes a new node of class Node built from args, above operands of
    // extent below; "Invalid Instruction", before building it, when it would
    // be too deep or cost too much, and after, when the casts it made to
    // bring its operands to one type make it cost too much.
    template <class Node, class... Args>
    void pushNew(const Below& below, Args&&... args);

    // The 32-bit operand read as V (int32_t, uint32_t or float).
    template <class V>
    static V immediate32(Word w);
    // The next word, consumed, read as V (int64_t, uint64_t or double); it
    // joins the shape of the node built.
    template <class V>
    V immediate64();

    // The position offset words after from; "Invalid Instruction" when offset
    // is negative or the position lies past the run's end.
    const Word* forward(const Word* from, std::int32_t offset) const;

    // Decodes [begin, end) one block deeper and takes its result.
    Entry block(const Word* begin, const Word* end);

    // Decodes from the current position one block deeper until the run ends
    // or the next word would take an entry that was on the stack before the
    // block began, and takes the block's result (the empty expression when it
    // pushed nothing). The current position is left at the word it stopped at.
    Entry openBlock();

    // The entries the handler of w takes from the stack.
    static std::size_t entriesTaken(Word w);

    // Runs the handler of w; "Invalid Instruction" outside the table.
    void decode(Word w);

    // The handlers; Node is the class a word rebuilds, V the C++ type an
    // immediate is read as.
    static void skip(Decompiler& d, Word w);
    static void pushNull(Decompiler& d, Word w);
    static void mov(Decompiler& d, Word w);
    static void loadRegister(Decompiler& d, Word w);
    static void cast(Decompiler& d, Word w);
    template <class V>
    static void castImm(Decompiler& d, Word w);
    template <class V>
    static void castImm64(Decompiler& d, Word w);
    template <class Node>
    static void unary(Decompiler& d, Word w);
    template <class Node, class V>
    static void unaryImm(Decompiler& d, Word w);
    template <class Node, class V>
    static void unaryImm64(Decompiler& d, Word w);
    template <class Node>
    static void binary(Decompiler& d, Word w);
    template <class Node, class V>
    static void binaryImm(Decompiler& d, Word w);
    template <class Node, class V>
    static void binaryImm64(Decompiler& d, Word w);
    static void jmp(Decompiler& d, Word w);
    static void switchOp(Decompiler& d, Word w);
    template <std::uint8_t Type>
    static void getField(Decompiler& d, Word w);
    static void getAttribute(Decompiler& d, Word w);
    static void getGlobal(Decompiler& d, Word w);
    static void call(Decompiler& d, Word w);

    Rc::Pointer<Database> m_database;                     // names fields and globals; may be null
    const Word* m_position = nullptr;                     // the next word to decode
    const Word* m_end = nullptr;                          // the end of the current run
    std::deque<Entry> m_stack;                            // the rebuilt nodes
    std::map<std::uint8_t, Entry> m_registers;            // register number to the node stored
    std::int32_t m_blockDepth = 0;                        // blocks being decoded around the current one
    std::int64_t m_readNodes = 0;                         // the nodes of the reads decoded, each shape once
    std::map<std::vector<std::uint64_t>, std::uint64_t> m_shapes; // a node's word, extension and operands' shapes to its shape
    std::vector<std::uint64_t> m_shapeKey;                // place's key of m_shapes, kept for its capacity
    Word m_word{};                                        // the word being decoded; the shape's word
    std::uint64_t m_extension = 0;                        // the 64-bit immediate it consumed
};

template <class Node, class... Args>
void Decompiler::pushNew(const Below& below, Args&&... args)
{
    constexpr bool read = std::is_same_v<Node, GetFieldExpression> || std::is_same_v<Node, GetAttributeExpression>;
    measured(below);
    const std::int64_t casts = castsMade();
    ExpressionPointer node = Rc::Heap<Node>::create(std::forward<Args>(args)...);
    Entry entry = measured(below, castsMade() - casts);
    entry.node = std::move(node);
    place(std::move(entry), below, read);
}

LANG_TYPE_NAME(Decompiler, "class Db::Vm::Decompiler")

} // namespace Db::Vm
