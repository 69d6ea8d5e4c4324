// Checked steps run two at a time where one step can do the work of both,
// and the steps of a run whose reads all have their places.

#include "Db/Vm/Run/Program.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <vector>

namespace Db::Vm {

namespace {

using Op = Program::Op;
using Definition = Program::Definition;
using Source = Program::Source;
using Jump = Program::Jump;

constexpr std::size_t stepCount = Program::stepCount;

// No two steps are defined alike, so that a definition names its step.
constexpr bool definitionsAreDistinct()
{
    for (std::size_t a = 0; a < stepCount; ++a)
        if (Program::stepDefinedAs(Program::definitionOf(static_cast<Op>(a))) != static_cast<Op>(a))
            return false;
    return true;
}
static_assert(definitionsAreDistinct(), "every step has a definition of its own");

// The step whose definition is first's with its source from replaced by to;
// end for none.
constexpr Op withSource(Op first, Source from, Source to)
{
    Definition definition = Program::definitionOf(first);
    if (definition.left != from && definition.right != from)
        return Op::end;
    if (definition.left == from)
        definition.left = to;
    if (definition.right == from)
        definition.right = to;
    return Program::stepDefinedAs(definition);
}

// The step that runs first and then second as one; end where none does.
// Which pairs fuse is chosen here; what the fused step is, the list says.
constexpr Op fusedOf(Op first, Op second)
{
    const Definition firstDefinition = Program::definitionOf(first);
    const Definition secondDefinition = Program::definitionOf(second);
    if (first == Op::push || first == Op::loadRegister || first == Op::readDouble) {
        // A constant, a register or a raw double read and the step that takes
        // it (a K, R, M, MM or MK form, or a store); a constant and a cast to
        // its own bits after it.
        if (second == Op::nop)
            return first == Op::push ? Op::push : Op::end;
        return Program::stepDefinedAs(Program::joined(firstDefinition, secondDefinition));
    }
    if (second == Op::nop) {
        // A K form or a read by its conversion and the cast to the same bits
        // after it.
        const bool constantForm = firstDefinition.left == Source::stack && firstDefinition.right == Source::value;
        return constantForm || first == Op::readPlace ? first : Op::end;
    }
    // A comparison of two reads and the branch that takes it.
    if (firstDefinition.left == Source::read && firstDefinition.right == Source::readByValue &&
        secondDefinition.operation == Operation::test)
        return Program::stepDefinedAs(Program::joined(firstDefinition, secondDefinition));
    return Op::end;
}

// fusedOf of every pair, worked out when compiled: the check meets each
// pair of steps of every program, and the definitions' search behind
// fusedOf is slow where the build is not optimised.
constexpr auto fusions = [] {
    std::array<std::array<Op, stepCount>, stepCount> table{};
    for (std::size_t a = 0; a < stepCount; ++a)
        for (std::size_t b = 0; b < stepCount; ++b)
            table[a][b] = fusedOf(static_cast<Op>(a), static_cast<Op>(b));
    return table;
}();

// Every fused step is defined as the steps it joins are, run one after the
// other: the same stack effect, operation, operand sources and jump.
constexpr bool fusionsAreJoinedDefinitions()
{
    for (std::size_t a = 0; a < stepCount; ++a)
        for (std::size_t b = 0; b < stepCount; ++b) {
            const Op fused = fusions[a][b];
            if (fused != Op::end && Program::definitionOf(fused) != Program::joined(Program::definitionOf(static_cast<Op>(a)),
                                                                           Program::definitionOf(static_cast<Op>(b))))
                return false;
        }
    return true;
}
static_assert(fusionsAreJoinedDefinitions(), "a fused step is defined as the steps it joins");

// Joins each step with the steps after it that fusedOf joins it with,
// back to front, so that a step meets the step after it already fused. The
// operands the joined steps hold go where the fused step's label reads
// them: a register to store or a second read in value, a constant in value,
// a branch's target in target.
void fuseSteps(std::vector<Program::Step>& steps, std::size_t size)
{
    for (std::size_t at = size; at-- > 0;) {
        Program::Step& step = steps[at];
        for (std::size_t next = at + step.length; next < size; next = at + step.length) {
            const Program::Step& then = steps[next];
            const Op fused = fusions[static_cast<std::size_t>(step.op)][static_cast<std::size_t>(then.op)];
            if (fused == Op::end)
                break;
            const Definition second = Program::definitionOf(then.op);
            if (Program::takesNumber(second))
                step.value = then.number;
            else if (second.right == Source::value && Program::definitionOf(step.op).left != Source::value)
                step.value = then.value; // a K form's constant
            if (second.operation == Operation::test)
                step.target = then.target;
            step.op = fused;
            step.length = static_cast<std::uint8_t>(step.length + then.length);
        }
    }
}

bool isJump(Op op)
{
    const Jump jump = Program::definitionOf(op).jump;
    return jump == Jump::always || jump == Jump::ifTrue || jump == Jump::ifFalse;
}

} // namespace

// A path that jumps onto the second step runs it alone: it stays.
void Program::fuse() { fuseSteps(m_steps, m_words.size()); }

} // namespace Db::Vm

namespace Db::Vm {

void Program::decodePlaced()
{
    if (m_reads.empty())
        return;
    // The steps some path runs: from the entry and from every jump's target,
    // each step's length on. A step through a handler keeps them together.
    const std::size_t size = m_words.size();
    std::vector<bool> runs(size + 1, false);
    std::vector<std::size_t> starts{m_entry};
    while (!starts.empty()) {
        std::size_t at = starts.back();
        starts.pop_back();
        while (at < size && !runs[at]) {
            runs[at] = true;
            const Step& step = m_steps[at];
            // An element by the stack's index out of range goes through its handler.
            if (step.op == Op::generic || step.op == Op::readKept || step.op == Op::readElement)
                return;
            if (step.op == Op::end)
                break;
            if (isJump(step.op))
                starts.push_back(static_cast<std::size_t>(step.target));
            if (step.op == Op::switchCase) {
                // Each case's target, from its jump word after the case values.
                const std::size_t count = step.word.operand16();
                for (std::size_t jump = at + 1 + count; jump < at + 1 + 2 * count; ++jump)
                    starts.push_back(jump + 1 + static_cast<std::size_t>(m_words[jump].offset16()));
                starts.push_back(static_cast<std::size_t>(step.target));
                break;
            }
            if (step.op == Op::jump)
                break;
            at += step.length;
        }
    }

    // What each register holds: the read number of every store into it, or
    // nothing it can be read from.
    constexpr int none = -1, mixed = -2;
    std::array<int, 32> holds;
    holds.fill(none);
    for (std::size_t at = 0; at < size; ++at) {
        if (!runs[at])
            continue;
        const Step& step = m_steps[at];
        if (step.op == Op::mov)
            holds[step.number] = mixed;
        else if (step.op == Op::readMov)
            holds[step.value] = holds[step.value] == none || holds[step.value] == step.number ? step.number : mixed;
    }
    const auto readOf = [&](std::uint32_t reg) {
        return (m_unsetRegisters >> reg & 1) == 0 && holds[reg] >= 0 ? holds[reg] : none;
    };

    std::vector<Step> placed = m_steps;
    bool changed = false;
    for (std::size_t at = 0; at < size; ++at) {
        if (!runs[at])
            continue;
        Step& step = placed[at];
        // The register's load read from the member: a load becomes the read,
        // an R form the M form.
        const Op read = withSource(step.op, Source::reg, Source::read);
        if (read == Op::end || readOf(step.number) == none)
            continue;
        step.number = static_cast<std::uint8_t>(readOf(step.number));
        step.op = read;
        changed = true;
    }
    if (!changed)
        return;
    // Nothing loads those registers now: a run or jump onto their store goes
    // on after it.
    const auto past = [&](std::size_t at) {
        while (at < size && placed[at].op == Op::readMov && readOf(static_cast<std::uint32_t>(placed[at].value)) != none)
            at += placed[at].length;
        return at;
    };
    for (std::size_t at = 0; at < size; ++at)
        if (runs[at] && isJump(placed[at].op))
            placed[at].target = static_cast<std::int32_t>(past(static_cast<std::size_t>(placed[at].target)));
    fuseSteps(placed, size);
    m_placedEntry = static_cast<std::uint32_t>(past(m_entry));
    m_placedSteps = std::move(placed);
}

} // namespace Db::Vm
