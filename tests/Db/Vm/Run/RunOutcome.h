#pragma once

// How a run of formula words ended, as one text, so that the run checked once
// and the run word by word compare in one assertion.

#include "Db/View/ContextFrame.h"
#include "Db/Vm/Code/Word.h"
#include "Db/Vm/Run/Evaluator.h"
#include "Db/Vm/Run/Program.h"
#include "Lang/Exception.h"
#include "Rc/Pointer.h"

#include <string>
#include <vector>

namespace Testing {

// run(evaluator) over frame (null: no record view): the message and the
// function that threw it ("<message> @ <function>"), "empty" for an empty
// stack, or the top index and the top value's bits.
template <class Run>
std::string runOutcomeOf(const Rc::Pointer<Db::ContextFrame>& frame, Run run)
{
    Db::Vm::Evaluator evaluator(frame);
    try {
        run(evaluator);
    } catch (const Lang::Exception& e) {
        const std::string location = e.location();
        return std::string(e.what()) + " @ " + location.substr(location.rfind(" : ") + 3);
    }
    if (evaluator.topIndex() < 0)
        return "empty";
    return std::to_string(evaluator.topIndex()) + ": " + std::to_string(evaluator.topSlot().asUint64());
}

// The words over frame, checked once as a program or run word by word.
inline std::string runOutcome(const Rc::Pointer<Db::ContextFrame>& frame, const std::vector<Db::Vm::Word>& words,
                              bool checkedOnce)
{
    if (checkedOnce)
        return runOutcomeOf(frame, [&](Db::Vm::Evaluator& evaluator) { evaluator.run(Db::Vm::Program(words)); });
    return runOutcomeOf(frame, [&](Db::Vm::Evaluator& evaluator) {
        evaluator.execute(words.data(), words.data() + words.size());
    });
}

} // namespace Testing
