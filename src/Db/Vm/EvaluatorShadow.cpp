// The shadow run (IVDB_SHADOW_EVAL): every run of checked words is run word
// by word as well, on an evaluator of its own over the same record view, and
// the program stops where the two end apart.

#include "Db/Vm/Evaluator.h"

#if IVDB_SHADOW_EVAL

#include "Db/View/ContextFrame.h"
#include "Lang/Exception.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace Db::Vm {

namespace {

// How a run ended: the exception's message and location, or the top index
// and the top value.
std::string endOf(const Evaluator& evaluator)
{
    if (evaluator.topIndex() < 0)
        return "no value";
    char text[64];
    std::snprintf(text, sizeof text, "top %d: 0x%016" PRIx64, evaluator.topIndex(), evaluator.topSlot().asUint64());
    return text;
}

std::string endOf(const Lang::Exception& error) { return std::string(error.what()) + " at " + error.location(); }

[[noreturn]] void stop(const Program& program, const std::string& checked, const std::string& byWord)
{
    std::fprintf(stderr, "checked run and run word by word end apart\n  checked once: %s\n  word by word: %s\n  words:",
                 checked.c_str(), byWord.c_str());
    for (const Word& word : program.words())
        std::fprintf(stderr, " %016" PRIx64, word.bits());
    std::fprintf(stderr, "\n");
    std::abort();
}

} // namespace

void Evaluator::run(const Program& program)
{
    // Refused words throw what their run word by word throws.
    if (!program.accepted())
        return runChecked(program);
    std::string byWord;
    {
        const Rc::Pointer<ContextFrame> frame(m_frame);
        Evaluator shadow(frame);
        try {
            shadow.execute(program.words().data(), program.words().data() + program.words().size());
            byWord = endOf(shadow);
        } catch (const Lang::Exception& error) {
            byWord = endOf(error);
        }
    }
    try {
        runChecked(program);
    } catch (const Lang::Exception& error) {
        if (endOf(error) != byWord)
            stop(program, endOf(error), byWord);
        throw;
    }
    if (endOf(*this) != byWord)
        stop(program, endOf(*this), byWord);
}

} // namespace Db::Vm

#endif
