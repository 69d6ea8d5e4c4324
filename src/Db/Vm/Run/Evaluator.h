#pragma once

#include "Db/Vm/Code/Word.h"
#include "Db/Vm/Run/Program.h"
#include "Db/Vm/Run/Slot.h"
#include "Rc/IRefCount.h"
#include "Rc/Pointer.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace Db {
class ContextFrame;
class Database;
} // namespace Db

namespace Db::Vm {

// Runs formula byte code: a stack machine over untagged 64-bit values, each
// instruction's operand type saying whether a slot holds a signed integer, an
// unsigned integer or a double. One evaluator lives for one evaluation, on
// the caller's stack; it allocates nothing.
//
// Byte code comes back from database files, so execute checks every word as
// it runs, and run takes words checked once beforehand (Program): malformed
// code throws Lang::Exception and never reads outside the words, the stack or
// the registers.
//   "Invalid Instruction"  a word outside the dispatch tables or in a cell
//                          without behaviour, a 64-bit immediate whose
//                          extension word is not in the run, a jump or switch
//                          target outside the run or backwards, a register
//                          above 31
//   "Stack overflow"       a push onto 64 values
//   "Stack underflow"      a pop or read of an empty stack
// and the operations' own failures ("Divide by zero", "Bad Type Cast
// Instruction", the call's messages).
class Evaluator {
public:
    static constexpr std::int32_t stackSize = 64;     // slots of the stack
    static constexpr std::uint32_t registerCount = 32; // registers, 0 to 31

    // An evaluator without a record view: the stack empty, every register
    // reading 0. Field and attribute access find no frame here, global
    // access no database (Lang::NullPointerException).
    Evaluator();

    // An evaluator reading the record view frame (null allowed, as above):
    // frame is the top frame and its type's database the database. The
    // evaluator only borrows frame, uncounted: the caller keeps it alive for
    // the evaluator's life. The frames the words reach from it (a parent, a
    // navigated member, a global's view) are counted while they are the top
    // or base frame.
    explicit Evaluator(const Rc::Pointer<ContextFrame>& frame)
        : m_position(nullptr), m_end(nullptr), m_top(-1), m_frame(frame.get()), m_topFrame(m_frame)
    {
    }

    // The counted frames are released together, and only when a run reached
    // one: an evaluation over the borrowed frame alone tests once.
    ~Evaluator()
    {
        const std::uintptr_t held =
            reinterpret_cast<std::uintptr_t>(m_topHeld.get()) | reinterpret_cast<std::uintptr_t>(m_baseHeld.get());
        if (held != 0) [[unlikely]]
            releaseHeld();
    }

    Evaluator(const Evaluator&) = delete;
    Evaluator& operator=(const Evaluator&) = delete;

    // Runs the words from begin up to, not including, end; the result is what
    // is left on the stack. REQUIRES: [begin, end) is a range of words (both
    // may be null). The current and end positions are saved and put back on
    // return, so a handler may run a nested range on the same evaluator; after
    // a throw the evaluator is only fit to be destroyed. The run starts with
    // the base frame at the top frame, and the top frame goes back to the
    // base frame when it ends.
    void execute(const Word* begin, const Word* end);

    // Runs program, whose words were checked once (Program), with checks
    // only at the words that fail on some path: words that did not pass
    // throw their refusal before any word runs. The values, failures and
    // frames are those of execute over the program's words. REQUIRES: nothing has run on this evaluator;
    // program outlives the run. Built with IVDB_SHADOW_EVAL, every accepted
    // program is run word by word as well, over the same frame, and a run
    // that ends otherwise than its words stops the program (std::abort),
    // printing both ends and the words.
#if IVDB_SHADOW_EVAL
    void run(const Program& program);
#else
    void run(const Program& program) { runChecked(program, this, nullptr, nullptr); }
#endif

    // How a run ended: the top slot's bits, when the stack holds one.
    struct End {
        std::uint64_t top; // 0 without a value
        bool value;        // the stack holds one
    };
    // Runs program as run does, over frame (null allowed), on an evaluator
    // of its own that lives for the run alone, and gives its top slot. The
    // frame is borrowed as the constructor borrows it; owner names what is
    // evaluated to the evaluations the run may nest (nested()).
#if IVDB_SHADOW_EVAL
    static End evaluate(const Program& program, ContextFrame* frame, const void* owner);
#else
    static End evaluate(const Program& program, ContextFrame* frame, const void* owner)
    {
        return runChecked(program, nullptr, frame, owner);
    }
#endif

    // The evaluators on this thread whose runs may be evaluating others
    // now, innermost first (outer() links them): each while it runs a word
    // through its handler or its record view finds the places of its reads,
    // the only ways a run reaches another evaluation. Null when there are
    // none, so that an evaluation that nests in none tests once.
    static const Evaluator* nested() noexcept { return s_nested; }
    const Evaluator* outer() const noexcept { return m_outer; }
    // What evaluate was told it evaluates; null for any other evaluator.
    const void* owner() const noexcept { return m_owner; }
    // The record view the evaluator was made over.
    const ContextFrame* frame() const noexcept { return m_frame; }

    // Whether the word has a behaviour here: a dispatch cell that is not the
    // invalid one.
    static bool hasBehaviour(Word word);

    // The index of the top slot, -1 when the stack is empty.
    std::int32_t topIndex() const { return m_top; }

    // The top slot; "Stack underflow" when the stack is empty.
    Slot topSlot() const
    {
        if (m_top < 0)
            stackUnderflow();
        return {m_stack[m_top]};
    }

private:
    // Receives the evaluator and a copy of the word being run; the current
    // position already points past it.
    using Handler = void (*)(Evaluator&, Word);

    // Indexed by Word::cell().
    static const std::array<Handler, cellCount> handlers;
    static constexpr std::array<Handler, cellCount> makeHandlers();
    // The handlers by byte 1 x 32 + opcode, for opcodes 0 to 31: one load
    // decodes a word, invalid ones included.
    static constexpr std::size_t dispatchSize = 256 * 32;
    static const std::array<Handler, dispatchSize> dispatch;
    static constexpr std::array<Handler, dispatchSize> makeDispatch();
    // The handler of any word, invalid for one without behaviour.
    static Handler handlerOf(Word word)
    {
        const std::uint8_t opcode = word.bytes[0];
        if (opcode >= 32) [[unlikely]]
            return &invalid;
        return dispatch[std::size_t{word.bytes[1]} * 32 + opcode];
    }

    // An evaluator over frame, borrowed as by the public constructor, for
    // owner.
    struct Borrowed {};
    Evaluator(Borrowed, ContextFrame* frame, const void* owner) : m_frame(frame), m_topFrame(frame), m_owner(owner)
    {
    }

    // Holds the evaluator on nested() for its scope.
    class Nesting {
    public:
        explicit Nesting(Evaluator& evaluator) noexcept : m_evaluator(evaluator)
        {
            evaluator.m_outer = s_nested;
            s_nested = &evaluator;
        }
        ~Nesting() { s_nested = m_evaluator.m_outer; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Evaluator& m_evaluator;
    };
    static constinit inline thread_local const Evaluator* s_nested = nullptr; // nested()

    // run without the shadow (EvaluatorRun.cpp), on on, or when on is null
    // on an evaluator of its own over frame: one body, so that an evaluation
    // of a formula makes its evaluator in the run's own frame.
    static End runChecked(const Program& program, Evaluator* on, ContextFrame* frame, const void* owner);

    // Destroys m_topHeld and m_baseHeld.
    [[gnu::noinline]] void releaseHeld() noexcept;

    // Runs the word of step through its handler, over the stack below sp;
    // returns the step that runs next. The handler's stack ends at m_top.
    [[gnu::noinline]] const Program::Step* runHandler(const Program& program, const Program::Step* step,
                                                     const std::uint64_t* sp);

    // One past the top value. The index is added as a whole: with the stack
    // empty, m_stack + m_top would point below the array.
    std::uint64_t* stackEnd() { return m_stack + (m_top + 1); }

    [[noreturn]] static void stackOverflow();
    [[noreturn]] static void stackUnderflow();

    // Stack access; each one checks the bounds.
    std::uint64_t& top()
    {
        if (m_top < 0)
            stackUnderflow();
        return m_stack[m_top];
    }
    std::uint64_t pop()
    {
        if (m_top < 0)
            stackUnderflow();
        return m_stack[m_top--];
    }
    void push(std::uint64_t value)
    {
        if (m_top >= stackSize - 1)
            stackOverflow();
        m_stack[++m_top] = value;
    }

    // The registers, as every store and load runs them, inline or through a
    // handler: a register reads 0 until it is stored. REQUIRES: number < 32.
    std::uint64_t registerValue(std::uint8_t number) const
    {
        return (m_stored >> number & 1) != 0 ? m_registers[number] : 0;
    }
    void storeRegister(std::uint8_t number, std::uint64_t value)
    {
        m_registers[number] = value;
        m_stored |= std::uint32_t{1} << number;
    }

    // The word after instruction, consumed: a 64-bit immediate.
    std::uint64_t extension(Word instruction)
    {
        if (m_position >= m_end)
            invalid(*this, instruction);
        return (m_position++)->bits();
    }

    // Moves the current position forward by offset words, to the end at most.
    void jumpBy(Word instruction, std::int32_t offset)
    {
        if (offset < 0 || offset > m_end - m_position)
            invalid(*this, instruction);
        m_position += offset;
    }

    // Stack form: pops R and replaces L with op(L, R).
    template <class Op>
    void binary(Op op)
    {
        const std::uint64_t right = pop();
        std::uint64_t& left = top();
        left = op(left, right);
    }
    // Immediate forms: replaces the top with op(top, right).
    template <class Op>
    void binaryWith(std::uint64_t right, Op op)
    {
        std::uint64_t& left = top();
        left = op(left, right);
    }
    // Stack form of a unary operation: replaces the top.
    template <class Op>
    void unary(Op op)
    {
        std::uint64_t& x = top();
        x = op(x);
    }

    // The handlers, named by operand type (i, u, f), operation and form (none
    // for the stack form, Imm, Imm64). Where i and u give the same bits they
    // share the i handler.
    [[noreturn]] static void invalid(Evaluator& e, Word w);
    static void nop(Evaluator& e, Word w);

    static void iCast(Evaluator& e, Word w);
    static void iCastImm(Evaluator& e, Word w);
    static void iCastImm64(Evaluator& e, Word w);
    static void uCast(Evaluator& e, Word w);
    static void uCastImm(Evaluator& e, Word w);
    static void uCastImm64(Evaluator& e, Word w);
    static void fCast(Evaluator& e, Word w);
    static void fCastImm(Evaluator& e, Word w);
    static void fCastImm64(Evaluator& e, Word w);
    static void loadRegister(Evaluator& e, Word w);

    static void iNeg(Evaluator& e, Word w);
    static void iNegImm(Evaluator& e, Word w);
    static void iNegImm64(Evaluator& e, Word w);
    static void uNegImm(Evaluator& e, Word w);
    static void fNeg(Evaluator& e, Word w);
    static void fNegImm(Evaluator& e, Word w);
    static void fNegImm64(Evaluator& e, Word w);
    static void iInc(Evaluator& e, Word w);
    static void fInc(Evaluator& e, Word w);
    static void iDec(Evaluator& e, Word w);
    static void fDec(Evaluator& e, Word w);

    static void iAdd(Evaluator& e, Word w);
    static void iAddImm(Evaluator& e, Word w);
    static void iAddImm64(Evaluator& e, Word w);
    static void uAddImm(Evaluator& e, Word w);
    static void fAdd(Evaluator& e, Word w);
    static void fAddImm(Evaluator& e, Word w);
    static void fAddImm64(Evaluator& e, Word w);
    static void iSub(Evaluator& e, Word w);
    static void iSubImm(Evaluator& e, Word w);
    static void iSubImm64(Evaluator& e, Word w);
    static void uSubImm(Evaluator& e, Word w);
    static void fSub(Evaluator& e, Word w);
    static void fSubImm(Evaluator& e, Word w);
    static void fSubImm64(Evaluator& e, Word w);
    static void iMul(Evaluator& e, Word w);
    static void iMulImm(Evaluator& e, Word w);
    static void iMulImm64(Evaluator& e, Word w);
    static void uMulImm(Evaluator& e, Word w);
    static void fMul(Evaluator& e, Word w);
    static void fMulImm(Evaluator& e, Word w);
    static void fMulImm64(Evaluator& e, Word w);
    static void iDiv(Evaluator& e, Word w);
    static void iDivImm(Evaluator& e, Word w);
    static void iDivImm64(Evaluator& e, Word w);
    static void uDiv(Evaluator& e, Word w);
    static void uDivImm(Evaluator& e, Word w);
    static void uDivImm64(Evaluator& e, Word w);
    static void fDiv(Evaluator& e, Word w);
    static void fDivImm(Evaluator& e, Word w);
    static void fDivImm64(Evaluator& e, Word w);
    static void iMod(Evaluator& e, Word w);
    static void iModImm(Evaluator& e, Word w);
    static void iModImm64(Evaluator& e, Word w);
    static void uMod(Evaluator& e, Word w);
    static void uModImm(Evaluator& e, Word w);
    static void uModImm64(Evaluator& e, Word w);

    static void iComplement(Evaluator& e, Word w);
    static void iComplementImm(Evaluator& e, Word w);
    static void iComplementImm64(Evaluator& e, Word w);
    static void iShr(Evaluator& e, Word w);
    static void iShrImm(Evaluator& e, Word w);
    static void iShrImm64(Evaluator& e, Word w);
    static void iShl(Evaluator& e, Word w);
    static void iShlImm(Evaluator& e, Word w);
    static void iShlImm64(Evaluator& e, Word w);
    static void iAnd(Evaluator& e, Word w);
    static void iAndImm(Evaluator& e, Word w);
    static void iAndImm64(Evaluator& e, Word w);
    static void uAndImm(Evaluator& e, Word w);
    static void iOr(Evaluator& e, Word w);
    static void iOrImm(Evaluator& e, Word w);
    static void iOrImm64(Evaluator& e, Word w);
    static void uOrImm(Evaluator& e, Word w);
    static void iXor(Evaluator& e, Word w);
    static void iXorImm(Evaluator& e, Word w);
    static void iXorImm64(Evaluator& e, Word w);
    static void uXorImm(Evaluator& e, Word w);

    static void notL(Evaluator& e, Word w);
    static void notLImm(Evaluator& e, Word w);
    static void notLImm64(Evaluator& e, Word w);
    static void iEq(Evaluator& e, Word w);
    static void iEqImm(Evaluator& e, Word w);
    static void iEqImm64(Evaluator& e, Word w);
    static void uEqImm(Evaluator& e, Word w);
    static void fEq(Evaluator& e, Word w);
    static void fEqImm(Evaluator& e, Word w);
    static void fEqImm64(Evaluator& e, Word w);
    static void iNe(Evaluator& e, Word w);
    static void iNeImm(Evaluator& e, Word w);
    static void iNeImm64(Evaluator& e, Word w);
    static void uNeImm(Evaluator& e, Word w);
    static void fNe(Evaluator& e, Word w);
    static void fNeImm(Evaluator& e, Word w);
    static void fNeImm64(Evaluator& e, Word w);
    static void iLt(Evaluator& e, Word w);
    static void iLtImm(Evaluator& e, Word w);
    static void iLtImm64(Evaluator& e, Word w);
    static void uLt(Evaluator& e, Word w);
    static void uLtImm(Evaluator& e, Word w);
    static void uLtImm64(Evaluator& e, Word w);
    static void fLt(Evaluator& e, Word w);
    static void fLtImm(Evaluator& e, Word w);
    static void fLtImm64(Evaluator& e, Word w);
    static void iGt(Evaluator& e, Word w);
    static void iGtImm(Evaluator& e, Word w);
    static void iGtImm64(Evaluator& e, Word w);
    static void uGt(Evaluator& e, Word w);
    static void uGtImm(Evaluator& e, Word w);
    static void uGtImm64(Evaluator& e, Word w);
    static void fGt(Evaluator& e, Word w);
    static void fGtImm(Evaluator& e, Word w);
    static void fGtImm64(Evaluator& e, Word w);
    static void iLe(Evaluator& e, Word w);
    static void iLeImm(Evaluator& e, Word w);
    static void iLeImm64(Evaluator& e, Word w);
    static void uLe(Evaluator& e, Word w);
    static void uLeImm(Evaluator& e, Word w);
    static void uLeImm64(Evaluator& e, Word w);
    static void fLe(Evaluator& e, Word w);
    static void fLeImm(Evaluator& e, Word w);
    static void fLeImm64(Evaluator& e, Word w);
    static void iGe(Evaluator& e, Word w);
    static void iGeImm(Evaluator& e, Word w);
    static void iGeImm64(Evaluator& e, Word w);
    static void uGe(Evaluator& e, Word w);
    static void uGeImm(Evaluator& e, Word w);
    static void uGeImm64(Evaluator& e, Word w);
    static void fGe(Evaluator& e, Word w);
    static void fGeImm(Evaluator& e, Word w);
    static void fGeImm64(Evaluator& e, Word w);
    static void iAndL(Evaluator& e, Word w);
    static void iAndLImm(Evaluator& e, Word w);
    static void iAndLImm64(Evaluator& e, Word w);
    static void fAndL(Evaluator& e, Word w);
    static void fAndLImm(Evaluator& e, Word w);
    static void fAndLImm64(Evaluator& e, Word w);
    static void iOrL(Evaluator& e, Word w);
    static void iOrLImm(Evaluator& e, Word w);
    static void iOrLImm64(Evaluator& e, Word w);
    static void fOrL(Evaluator& e, Word w);
    static void fOrLImm(Evaluator& e, Word w);
    static void fOrLImm64(Evaluator& e, Word w);

    static void jmp(Evaluator& e, Word w);
    static void jmpImm(Evaluator& e, Word w);
    static void iSwitch(Evaluator& e, Word w);
    // The jump word of the case that holds selector among the count case
    // values from cases (the jump words after them), or null where none
    // does: the default. The values are searched by halves as ascending
    // unsigned numbers; stored values out of order give what that search
    // finds. The handler and the checked run's switch both take their case
    // from here. REQUIRES: 2 * count words from cases.
    static const Word* caseJump(const Word* cases, std::size_t count, std::uint64_t selector)
    {
        // std::lower_bound's search, written out: it requires values in
        // order, which stored words need not keep.
        const Word* first = cases;
        for (std::size_t length = count; length > 0;) {
            const std::size_t half = length / 2;
            if (first[half].bits() < selector) {
                first += half + 1;
                length -= half + 1;
            } else {
                length = half;
            }
        }
        return first != cases + count && first->bits() == selector ? first + count : nullptr;
    }
    static void iCall(Evaluator& e, Word w);
    static void mov(Evaluator& e, Word w);

    // Record view access (EvaluatorFrames.cpp). getField navigates from the
    // top frame by the word's id and flags and returns the value frame, or
    // null when the word only navigated. iGetGlobal makes a view of the
    // global's value, below the top frame, the top frame.
    static Rc::Pointer<ContextFrame> getField(Evaluator& e, Word w);
    // The word reads a member of the top frame without index or navigation.
    static bool isPlainRead(Word w);
    // A read whose place the layout fixes (ContextFrame::readKept): a member
    // of the top frame, its element by the index on the stack, or, for a
    // navigating read, the member the reads after it name below it, down to
    // the one that reads a value, whose words are then passed. Its value
    // pushed as that read's type, and the top frame back at the base. False,
    // changing nothing, for any other read.
    static bool readKeptField(Evaluator& e, Word w);
    // The top frame; Rc::Pointer's Lang::NullPointerException without one.
    ContextFrame& topFrame() const;
    // Makes frame, counted, the top frame.
    void setTopFrame(const Rc::Pointer<ContextFrame>& frame);
    // The top frame back at the base frame.
    void resetTopFrame();
    static void iGetField(Evaluator& e, Word w);
    static void uGetField(Evaluator& e, Word w);
    static void fGetField(Evaluator& e, Word w);
    // fGetField through the frames, for any read but a plain one.
    [[gnu::noinline]] static void fGetFieldFramed(Evaluator& e, Word w);
    static void iGetAttribute(Evaluator& e, Word w);
    static void iGetGlobal(Evaluator& e, Word w);

    // The position, end and top are set by the public constructors; an
    // evaluator a run makes for itself leaves them to the run, which sets
    // them before any handler runs.
    const Word* m_position;                   // the next word to run
    const Word* m_end;                        // one past the last word of the run
    std::uint64_t m_stack[stackSize];         // values, typed by the instruction reading them
    std::int32_t m_top;                       // index of the top slot, -1 when empty
    std::uint64_t m_registers[registerCount]; // kept for the evaluator's life; valid where m_stored says
    std::uint32_t m_stored = 0;               // bit n: register n was stored
    // The frames: raw, so that a run that only reads members of the frame
    // it was given counts no reference; a frame the run reached is kept
    // alive by the counted pointer beside it (null for the borrowed frame).
    // The counted pointers are destroyed by the destructor alone (each in a
    // union of its own), so that it tests both at once.
    ContextFrame* m_frame = nullptr;          // the constructor's frame, borrowed; its type's database is the database
    ContextFrame* m_topFrame = nullptr;       // the frame field access starts from
    union {
        Rc::Pointer<Rc::IRefCount> m_topHeld{};  // m_topFrame when the run reached it, else null
    };
    union {
        Rc::Pointer<Rc::IRefCount> m_baseHeld{}; // m_baseFrame when the run reached it, else null
    };
    ContextFrame* m_baseFrame;                // the top frame when the run began; set as a run begins
    const void* m_owner = nullptr;            // owner()
    const Evaluator* m_outer;                 // outer(), set while on nested()
};

} // namespace Db::Vm
