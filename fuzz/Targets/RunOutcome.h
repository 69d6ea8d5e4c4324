#pragma once

// How one run of formula words ended, so that the checked run and the run
// word by word can be compared.

#include "Targets/FuzzInput.h"

#include "Db/View/ContextFrame.h"
#include "Db/Vm/Code/Word.h"
#include "Db/Vm/Run/Evaluator.h"
#include "Db/Vm/Run/Program.h"
#include "Lang/Exception.h"
#include "Rc/Pointer.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace Fuzz {

// The exception's message and location, or the stack's top index and top
// value.
struct RunOutcome {
    std::string thrown;
    std::int32_t top = -1;
    std::uint64_t value = 0;

    friend bool operator==(const RunOutcome&, const RunOutcome&) = default;
};

// The outcome of run(evaluator) on an evaluator reading frame (null allowed).
template <class Run>
RunOutcome runOutcomeOf(const Rc::Pointer<Db::ContextFrame>& frame, Run run)
{
    Db::Vm::Evaluator evaluator(frame);
    try {
        run(evaluator);
    } catch (const Lang::Exception& e) {
        return {std::string(e.what()) + " at " + e.location()}; // the evaluator is only fit to be destroyed
    }
    RunOutcome outcome{{}, evaluator.topIndex()};
    if (outcome.top < -1 || outcome.top >= Db::Vm::Evaluator::stackSize)
        broken("the stack stays within its slots");
    if (outcome.top >= 0)
        outcome.value = evaluator.topSlot().asUint64();
    return outcome;
}

// The words run word by word and as a program checked once, over frame:
// both end alike, refused or not. Gives the outcome.
inline RunOutcome checkedRunAgrees(const Rc::Pointer<Db::ContextFrame>& frame, const std::vector<Db::Vm::Word>& words)
{
    const RunOutcome byWord = runOutcomeOf(
        frame, [&](Db::Vm::Evaluator& evaluator) { evaluator.execute(words.data(), words.data() + words.size()); });
    const Db::Vm::Program program(words);
    const RunOutcome checked = runOutcomeOf(frame, [&](Db::Vm::Evaluator& evaluator) { evaluator.run(program); });
    if (checked != byWord) {
        std::fprintf(stderr, "word by word: %s %d %llx\nchecked once: %s %d %llx\n", byWord.thrown.c_str(),
                     byWord.top, static_cast<unsigned long long>(byWord.value), checked.thrown.c_str(), checked.top,
                     static_cast<unsigned long long>(checked.value));
        broken("words checked once run as they run word by word");
    }
    return byWord;
}

} // namespace Fuzz
