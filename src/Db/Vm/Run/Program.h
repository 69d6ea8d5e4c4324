#pragma once

#include "Db/View/ReadPlace.h"
#include "Db/Vm/Code/Word.h"
#include "Db/Vm/Run/ProgramSteps.h"
#include "Db/Vm/Run/StepOperations.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <iterator>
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
// handler too, and no path goes on from it. Each word is admitted by its
// effect (effectOf), the one account of what it does to the stack and the
// registers, and runs inline only as a step whose definition in the list of
// steps (definitionOf) is that effect; a step fused from several is made
// from the definitions of the steps it joins.
//
// Words no path of which reaches the end, and none of which reads the record
// view or the database, fail whatever the data: the check refuses them with
// the exception their run throws, thrown by refuse() before any word runs.
class Program {
public:
    // What one decoded instruction does (Evaluator::run), in the order and
    // with the meanings the list of steps gives (ProgramSteps.h).
    // Stack-form operations take their operands from the stack; the K forms
    // take the right operand from the step's value.
    enum class Op : std::uint8_t {
#define IVDB_PROGRAM_OP(name, placed, needs, pushes, operation, left, right, jump) name,
        IVDB_PROGRAM_STEPS(IVDB_PROGRAM_OP)
#undef IVDB_PROGRAM_OP
    };

    // A step's needs that is its argument count (number).
    static constexpr std::int8_t stepArguments = -1;

    // Where a step's operand comes from.
    enum class Source : std::uint8_t {
        none,        // the step has no such operand
        stack,       // the stack: the right operand is the top, the left one under it
        value,       // the step's value
        reg,         // register number
        regByValue,  // the register the step's value numbers
        read,        // raw double read number (from its place in the record view)
        readByValue, // the raw double read the step's value numbers
    };

    // Whether and when a step goes to its target rather than on.
    enum class Jump : std::uint8_t {
        none,    // never
        always,  // always
        ifTrue,  // when its operation's result, or its condition, is not zero
        ifFalse, // when it is zero
        cases,   // to the case its operand selects (Evaluator::caseJump), else to target
    };

    // A step as the list of steps defines it: what it takes off the stack
    // and puts on, what it computes, from where, and whether it jumps.
    struct Definition {
        std::int8_t needs;   // values off the stack; stepArguments: the step's number
        std::int8_t pushes;  // values on it after
        Operation operation; // what it computes
        Source left;         // its left (or only) operand
        Source right;        // its right operand
        Jump jump;           // whether it goes to its target

        friend constexpr bool operator==(const Definition&, const Definition&) = default;
    };
    static constexpr Definition definitionOf(Op op);
    static constexpr Operation operationOf(Op op) { return definitionOf(op).operation; }
    // Whether op takes its operands from left and right and jumps as jump.
    static constexpr bool hasForm(Op op, Source left, Source right, Jump jump)
    {
        return definitionOf(op).left == left && definitionOf(op).right == right && definitionOf(op).jump == jump;
    }
    // The step's name as the list gives it ("fAddMM").
    static constexpr const char* nameOf(Op op);
    // The steps the list holds.
    static constexpr std::size_t stepCount = 0
#define IVDB_PROGRAM_COUNT(name, placed, needs, pushes, operation, left, right, jump) +1
        IVDB_PROGRAM_STEPS(IVDB_PROGRAM_COUNT);
#undef IVDB_PROGRAM_COUNT
    // The step the list defines as definition; end for none.
    static constexpr Op stepDefinedAs(const Definition& definition);
    // What first and then second do, run one after the other, as one step:
    // second's top operand from the stack is what first pushes, or second
    // tests what first computes, or second does nothing. Its operation is
    // end where no step can do both.
    static constexpr Definition joined(const Definition& first, const Definition& second);
    // Whether an operand of the step is the register or read its number
    // names, which a step joined before it moves to the value
    // (Source::regByValue, Source::readByValue).
    static constexpr bool takesNumber(const Definition& definition)
    {
        return definition.left == Source::reg || definition.left == Source::read || definition.right == Source::reg ||
               definition.right == Source::read;
    }

    // What the word at of words does where it runs through its handler,
    // whatever the path that reaches it: the one account of a word's stack,
    // registers and immediates that the check admits steps by.
    struct Effect {
        bool fails = true;       // fails on every path: no behaviour, a missing extension word, a
                                 // register above 31, a cast to no type, an unknown function, a
                                 // switch whose table runs past the words
        std::uint8_t length = 1; // words it takes: with its extension, or with the cast it joins
        std::int32_t needs = 0;  // values it takes off the stack
        std::int32_t pushes = 0; // values it then puts on
        std::int32_t loads = -1; // the register it reads; -1 for none
        std::int32_t stores = -1; // the register it stores; -1 for none
    };
    // REQUIRES: at < words.size().
    static Effect effectOf(const std::vector<Word>& words, std::size_t at);

    // The words an R form takes: a register's load and the operation. A
    // step with a read takes as many as its read does (Step::length).
    static constexpr std::uint8_t pairLength = 2;

    // One decoded instruction, at the index of its word.
    struct Step {
        Op op = Op::end;          // what runs
        std::uint8_t length = 1;  // the words it takes: the next step is this many further
        std::uint8_t number = 0;  // register, argument count, raw double read number or a read's index count
        std::int32_t target = 0;  // the word index a jump goes to
        std::uint64_t value = 0;  // the constant, the right operand, the function id or another read's number
        Word word{};              // the word itself
    };

    // The most reads a program reads from places its record view keeps;
    // further reads take the frames' own kept reads.
    static constexpr std::size_t maxReads = 8;

    // The read a field read names with the object reads after it: a read
    // that navigates names the object of the next, down to the one that
    // reads a value (last), each a field read of the stack form with an
    // object and no parent; the index, when the last is indexed, is pushed
    // before the first. after is one past last's place in the words.
    struct ReadChain {
        ReadPath path;
        Word last{};
        const Word* after = nullptr;
    };
    // The chain of first (a field read that is no parent's), whose next
    // word is at next, within [next, end); false when the reads after it
    // stop short, a navigation takes an index or the members are more than
    // a path holds.
    static bool readChainOf(Word first, const Word* next, const Word* end, ReadChain& chain);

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
    // The steps a run takes while every read has its place in the record
    // view, raw doubles at whole bytes, and the view is the top frame
    // (ContextFrame::ReadPlaces::bytewise), and the one it starts at:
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
    // The reads whose places the record view keeps, by read number: the
    // raw doubles (PlacedRead::rawDouble) of the double steps and the reads of
    // readPlace and readElement.
    const std::vector<PlacedRead>& reads() const noexcept { return m_reads; }
    // Names reads() for a record view keeping their places
    // (ContextFrame::keptReadPlaces): the same key, the same reads; 0
    // without reads. Unique in the process to each check of words.
    std::uint64_t readsKey() const noexcept { return m_readsKey; }

private:
    class Checker;

    [[noreturn]] void throwRefusal() const;
    // Leaves the program as a refused one without words.
    void becomeMovedFrom() noexcept;
    // Points the run's starts into the steps as they now are: a run asks
    // for them at every evaluation.
    void locate() noexcept;

    // Runs each accepted step together with the step after it where one
    // step does both (ProgramFusion.cpp lists which): a constant and a cast
    // after it that keeps its bits, a constant and the operation that takes
    // it (a K form), a register or a raw double read
    // and the double operation, min or max that takes it, a plain double
    // read and the mov that stores it, a raw double read and such a read form or
    // a double operation's K form after it, and a comparison of two reads
    // and the branch after it. The second step stays as it was, for the
    // paths that jump onto it and for a read that goes through its handler.
    void fuse();
    // The read number of read, added when it is new; -1 when the reads are
    // full.
    int readNumber(const PlacedRead& read);
    // Makes each constant and the read of an element by the index on the
    // stack after it one read of the element by that index.
    void fuseConstantIndexes();
    // Makes the placed steps (placedSteps()) after fuse.
    void decodePlaced();

    std::vector<Word> m_words;             // the words as given
    std::vector<Step> m_steps;             // one per word and one for the end; unreached words stay end
    std::vector<PlacedRead> m_reads;       // the reads whose places the record view keeps
    std::uint64_t m_readsKey = 0;          // names m_reads; 0 without reads
    std::uint32_t m_unsetRegisters = 0;    // bit n: some path loads register n before storing it
    std::uint32_t m_entry = 0;             // the first step run
    std::vector<Step> m_placedSteps;       // placedSteps() when apart, else empty
    std::uint32_t m_placedEntry = 0;       // the first of placedSteps() run
    const Step* m_entryStep = nullptr;     // entry(), into m_steps
    const Step* m_placedBegin = nullptr;   // placedSteps()
    const Step* m_placedEntryStep = nullptr; // placedEntry()
    bool m_accepted = true;                // the words passed the check
    std::exception_ptr m_refusal;          // what the refused words throw; null when moved from

    static const Definition s_definitions[stepCount]; // definitionOf, a step each
};

// A table of its own, not a local of definitionOf, which an unoptimised
// build would fill at every call.
inline constexpr Program::Definition Program::s_definitions[] = {
#define IVDB_PROGRAM_DEFINITION(name, placed, needs, pushes, operation, left, right, jump)                      \
    Definition{needs, pushes, Operation::operation, Source::left, Source::right, Jump::jump},
    IVDB_PROGRAM_STEPS(IVDB_PROGRAM_DEFINITION)
#undef IVDB_PROGRAM_DEFINITION
};

constexpr Program::Definition Program::definitionOf(Op op)
{
    return s_definitions[static_cast<std::size_t>(op)];
}

constexpr Program::Op Program::stepDefinedAs(const Definition& definition)
{
    for (std::size_t op = 0; op < stepCount; ++op)
        if (definitionOf(static_cast<Op>(op)) == definition)
            return static_cast<Op>(op);
    return Op::end;
}

constexpr Program::Definition Program::joined(const Definition& first, const Definition& second)
{
    const auto byValue = [](Source source) {
        return source == Source::reg ? Source::regByValue : source == Source::read ? Source::readByValue : source;
    };
    const int needs = first.needs > first.needs - first.pushes + second.needs ? first.needs
                                                                              : first.needs - first.pushes + second.needs;
    const int pushes = needs - first.needs + first.pushes - second.needs + second.pushes;
    Definition both{static_cast<std::int8_t>(needs), static_cast<std::int8_t>(pushes), Operation::end,
                    Source::none, Source::none, Jump::none};
    if (first.needs < 0 || second.needs < 0 || first.jump != Jump::none)
        return both;
    if (second.operation == Operation::none && second.jump == Jump::none) {
        both.operation = first.operation;
        both.left = first.left;
        both.right = first.right;
    } else if (first.operation == Operation::copy) {
        // The top operand: the right one where both come from the stack.
        both.operation = second.operation;
        both.left = byValue(second.left);
        both.right = byValue(second.right);
        both.jump = second.jump;
        Source& top = second.right == Source::stack ? both.right : both.left;
        if (top != Source::stack)
            both.operation = Operation::end;
        top = first.left;
    } else if (second.operation == Operation::test && first.pushes == 1) {
        both.operation = first.operation;
        both.left = first.left;
        both.right = first.right;
        both.jump = second.jump;
    }
    return both;
}

constexpr const char* Program::nameOf(Op op)
{
#define IVDB_PROGRAM_NAME(name, placed, needs, pushes, operation, left, right, jump) #name,
    constexpr const char* names[] = {IVDB_PROGRAM_STEPS(IVDB_PROGRAM_NAME)};
#undef IVDB_PROGRAM_NAME
    return static_cast<std::size_t>(op) < std::size(names) ? names[static_cast<std::size_t>(op)] : "?";
}

} // namespace Db::Vm
