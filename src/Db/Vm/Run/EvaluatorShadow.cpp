// The shadow run (IVDB_SHADOW_EVAL): every run of checked words is run word
// by word as well, on an evaluator of its own over the same record view, and
// the program stops where the two end apart.

#include "Db/Vm/Run/Evaluator.h"

#if IVDB_SHADOW_EVAL

#include "Db/View/ContextFrame.h"
#include "Lang/Exception.h"

#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace Db::Vm {

namespace {

// How a run that returned ended: the top index and the top value, or no
// value. Held in place, so that a run which allocates nothing still does
// not with its shadow (tests count a run's allocations).
using ValueEnd = std::array<char, 64>;

ValueEnd endOf(const Evaluator& evaluator)
{
    ValueEnd text{};
    if (evaluator.topIndex() < 0)
        std::snprintf(text.data(), text.size(), "no value");
    else
        std::snprintf(text.data(), text.size(), "top %d: 0x%016" PRIx64, evaluator.topIndex(),
                      evaluator.topSlot().asUint64());
    return text;
}

// How a run that threw ended: the exception's message and location.
std::string endOf(const Lang::Exception& error) { return std::string(error.what()) + " at " + error.location(); }

[[noreturn]] void stop(const Program& program, const std::string& checked, const std::string& byWord)
{
    std::fprintf(stderr, "checked run and run word by word end apart\n  checked once: %s\n  word by word: %s\n  words:",
                 checked.c_str(), byWord.c_str());
    for (const Word& word : program.words())
        std::fprintf(stderr, " %016" PRIx64, word.bits());
    std::fprintf(stderr, "\n  steps:");
    const std::vector<Program::Step>& steps = program.steps();
    for (std::size_t at = 0; at < steps.size(); at += steps[at].length)
        std::fprintf(stderr, " %zu %s", at, Program::nameOf(steps[at].op));
    std::fprintf(stderr, "\n");
    std::abort();
}

} // namespace

void Evaluator::run(const Program& program)
{
    // Refused words throw what their run word by word throws.
    if (!program.accepted()) {
        runChecked(program, this, nullptr, nullptr);
        return;
    }
    bool byWordThrew = false;
    ValueEnd byWordValue{};
    std::string byWordError;
    {
        const Rc::Pointer<ContextFrame> frame(m_frame);
        Evaluator shadow(frame);
        try {
            shadow.execute(program.words().data(), program.words().data() + program.words().size());
            byWordValue = endOf(shadow);
        } catch (const Lang::Exception& error) {
            byWordThrew = true;
            byWordError = endOf(error);
        }
    }
    const auto byWord = [&] { return byWordThrew ? byWordError : std::string(byWordValue.data()); };
    try {
        runChecked(program, this, nullptr, nullptr);
    } catch (const Lang::Exception& error) {
        const std::string checked = endOf(error);
        if (!byWordThrew || checked != byWordError)
            stop(program, checked, byWord());
        throw;
    }
    const ValueEnd checked = endOf(*this);
    if (byWordThrew || checked != byWordValue)
        stop(program, checked.data(), byWord());
}

Evaluator::End Evaluator::evaluate(const Program& program, ContextFrame* frame, const void* owner)
{
    // The owner on nested() for the whole run, on an evaluator of its own:
    // the run word by word reaches its handlers without the checked run's
    // scopes, which hold the evaluator that runs.
    Evaluator marker(Borrowed{}, frame, owner);
    const Nesting nesting(marker);
    Evaluator evaluator(Borrowed{}, frame, nullptr);
    evaluator.run(program);
    return evaluator.m_top >= 0 ? End{evaluator.m_stack[evaluator.m_top], true} : End{0, false};
}

} // namespace Db::Vm

#endif
