#pragma once

#include "Db/Vm/Word.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

namespace Db::Vm {

// The byte code of one formula, checked once and kept pre-decoded for
// Evaluator::run, which runs it as Evaluator::execute runs its words: the
// same value, or the same exception from the same function.
//
// The check follows every path through the words from word 0 (jumps go
// forward, so every path ends at the end of the words), with the lowest and
// highest stack depth the paths reach each word with. A word that is sound
// on every path that reaches it runs inline, without checks. A word that
// fails on some path (a pop below the values some path leaves, such as after
// a switch without a default that matches no case; a push onto 64 values; a
// jump or case outside the words that the data may not take) runs through
// the evaluator's handler with its checks, and only the paths it lets pass
// go on. A word that fails on every path (a word without behaviour, a
// 64-bit immediate without its extension word, a register above 31, a cast
// to a type other than i, u and f, an unknown function) runs through the
// handler too, and no path goes on from it.
//
// Words no path of which reaches the end, and none of which reads the record
// view or the database, fail whatever the data: the check refuses them with
// the exception their run throws, thrown by refuse() before any word runs.
class Program {
public:
    // What one decoded instruction does (Evaluator::run). Stack-form
    // operations take their operands from the stack; the K forms take the
    // right operand from the step's value.
    enum class Op : std::uint8_t {
        end,          // the end of the words: the run stops
        generic,      // the evaluator's handler for the word
        nop,          // nothing (a cast to the operand's own type too)
        push,         // push value (constants, immediates of unary operations)
        loadRegister, // push register number
        mov,          // pop into register number
        readDouble,   // a plain double member: plain read number, else as generic
        readKept,     // any other read of a member, or of its element by the index on the stack: from the
                      // place the top frame keeps (ContextFrame::readKeptMember), else as generic
        call,         // built-in function value with number arguments
        sqrt, min, max, // the built-in functions 2, 3 and 4
        jump,         // go to target
        branchTrue,   // pop the condition; go to target when it is not zero
        branchFalse,  // pop the condition; go to target when it is zero
        keepTrue,     // the condition becomes 0 or 1 and stays; go to target when 1
        keepFalse,    // the same; go to target when 0
        iToF, uToF, fToI,
        iNeg, fNeg, notL,
        iAdd, iSub, iMul, iAnd, iOr, iXor,
        iAddK, iSubK, iMulK, iAndK, iOrK, iXorK,
        fAdd, fSub, fMul, fDiv,
        fAddK, fSubK, fMulK, fDivK,
        iEq, iNe, iLt, iGt, iLe, iGe, uLt, uGt, uLe, uGe,
        iEqK, iNeK, iLtK, iGtK, iLeK, iGeK, uLtK, uGtK, uLeK, uGeK,
        fEq, fNe, fLt, fGt, fLe, fGe,
        fEqK, fNeK, fLtK, fGtK, fLeK, fGeK,
        iAndL, iOrL, iAndLK, iOrLK,
        // Steps that run two words as one (fuse): the double operations and
        // min and max with the right operand from register number (R) or
        // from plain read number (M: a read, else the read's word as
        // generic, then the operation's own step), and a plain read into
        // the register value.
        fAddR, fSubR, fMulR, fDivR, fEqR, fNeR, fLtR, fGtR, fLeR, fGeR, minR, maxR,
        fAddM, fSubM, fMulM, fDivM, fEqM, fNeM, fLtM, fGtM, fLeM, fGeM, minM, maxM,
        readMov,
        // A plain read and the read form after it: the left operand from
        // plain read number, the right one from plain read value (MM: else
        // the first read's word as generic, then the read form's own step).
        fAddMM, fSubMM, fMulMM, fDivMM, fEqMM, fNeMM, fLtMM, fGtMM, fLeMM, fGeMM, minMM, maxMM,
        // A comparison of two plain reads (MM) and the branch after it, to
        // target when the comparison holds (T) or fails (F).
        fEqMMT, fNeMMT, fLtMMT, fGtMMT, fLeMMT, fGeMMT,
        fEqMMF, fNeMMF, fLtMMF, fGtMMF, fLeMMF, fGeMMF,
        // A plain read and the K form after it: the left operand from plain
        // read number, the right one the step's value (MK: else the read's
        // word as generic, then the K form's own step).
        fAddMK, fSubMK, fMulMK, fDivMK, fEqMK, fNeMK, fLtMK, fGtMK, fLeMK, fGeMK,
    };

    // The words the fused steps take, whatever they were fused from: the
    // R and M forms and readMov two, the MM forms three, and the MM forms
    // with their branch (T, F) four.
    static constexpr std::uint8_t pairLength = 2;
    static constexpr std::uint8_t readPairLength = 3;
    static constexpr std::uint8_t branchingLength = 4;

    // One decoded instruction, at the index of its word.
    struct Step {
        Op op = Op::end;          // what runs
        std::uint8_t length = 1;  // the words it takes: the next step is this many further
        std::uint8_t number = 0;  // register, argument count or plain read number
        std::int32_t target = 0;  // the word index a jump goes to
        std::uint64_t value = 0;  // the constant, the right operand or the function id
        Word word{};              // the word itself
    };

    // The most plain double members a program reads without a frame; reads of
    // further members go through the frames.
    static constexpr std::size_t maxPlainReads = 8;

    // An empty program: no words, accepted.
    Program();

    // Checks words and decodes them when they pass; never throws but for
    // memory.
    explicit Program(const std::vector<Word>& words);

    // A moved-from program is refused ("Invalid Instruction").
    Program(const Program& other);
    Program(Program&& other) noexcept;
    Program& operator=(const Program& other);
    Program& operator=(Program&& other) noexcept;
    ~Program() = default;

    // Throws the refusal of words that did not pass; nothing for words that did.
    void refuse() const
    {
        if (!m_accepted) [[unlikely]]
            throwRefusal();
    }
    bool accepted() const noexcept { return m_accepted; }

    // REQUIRES: accepted(). The step of word 0, or of word 1 when word 0 is a
    // no-op; steps().back() is the end.
    const Step* entry() const noexcept { return m_entryStep; }
    const std::vector<Step>& steps() const noexcept { return m_steps; }
    // The steps a run takes while every plain read has a whole-byte place
    // in the record view and the view is the top frame
    // (ContextFrame::RawDoublePlaces::bytewise), and the one it starts at:
    // steps() and entry() unless placedStepsApart(). There a register
    // that only ever holds one member's read, stored on every path before it
    // is loaded, is read from the member where it is loaded, and a run or
    // jump that reaches the read and store goes past them. The indexes are
    // steps()'s.
    const Step* placedEntry() const noexcept { return m_placedEntryStep; }
    const Step* placedSteps() const noexcept { return m_placedBegin; }
    // Whether placedSteps() are steps of their own. Only words without any
    // step through a handler have them, and a run takes them from its start
    // or not at all: a register read anew from the member holds what the
    // stored one held only while no handler ran.
    bool placedStepsApart() const noexcept { return m_placedBegin != m_steps.data(); }
    // The checked words; a step's index is its word's.
    const std::vector<Word>& words() const noexcept { return m_words; }
    // The member ids of the plain double reads, by read number.
    const std::vector<std::int32_t>& plainReads() const noexcept { return m_plainReads; }
    // Names plainReads() for a record view keeping their places
    // (ContextFrame::keptRawDoublePlaces): the same key, the same reads; 0
    // without reads. Unique in the process to each check of words.
    std::uint64_t readsKey() const noexcept { return m_readsKey; }
    // Bit n: some path loads register n before storing it, so that it must
    // read 0 there.
    std::uint32_t unsetRegisters() const noexcept { return m_unsetRegisters; }

private:
    class Checker;

    [[noreturn]] void throwRefusal() const;
    // Leaves the program as a refused one without words.
    void becomeMovedFrom() noexcept;
    // Points the run's starts into the steps as they now are: a run asks
    // for them at every evaluation.
    void locate() noexcept;

    // Runs each accepted step together with the step after it where one
    // step does both: a constant and the operation that takes it (a K form),
    // a register or a plain double read and the double operation, min or
    // max that takes it, a plain double read and the mov that stores it,
    // then a plain read and such a read form or a double operation's K form
    // after it, and a comparison of two reads and the branch after it. The
    // second step
    // stays as it was, for the paths that jump onto it and for a read that
    // goes through its handler.
    void fuse();
    // Makes the placed steps (placedSteps()) after fuse.
    void decodePlaced();

    std::vector<Word> m_words;             // the words as given
    std::vector<Step> m_steps;             // one per word and one for the end; unreached words stay end
    std::vector<std::int32_t> m_plainReads; // member ids of the plain double reads
    std::uint64_t m_readsKey = 0;          // names m_plainReads; 0 without reads
    std::uint32_t m_unsetRegisters = 0;    // registers some path loads unstored
    std::uint32_t m_entry = 0;             // the first step run
    std::vector<Step> m_placedSteps;       // placedSteps() when apart, else empty
    std::uint32_t m_placedEntry = 0;       // the first of placedSteps() run
    const Step* m_entryStep = nullptr;     // entry(), into m_steps
    const Step* m_placedBegin = nullptr;   // placedSteps()
    const Step* m_placedEntryStep = nullptr; // placedEntry()
    bool m_accepted = true;                // the words passed the check
    std::exception_ptr m_refusal;          // what the refused words throw; null when moved from
};

} // namespace Db::Vm
