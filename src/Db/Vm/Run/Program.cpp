#include "Db/Vm/Run/Program.h"

#include "Db/Vm/Code/FunctionId.h"
#include "Db/Vm/Code/Immediates.h"
#include "Db/Vm/Code/Opcode.h"
#include "Db/Vm/Code/WordFlags.h"
#include "Db/Vm/Run/Evaluator.h"
#include "Lang/Exception.h"
#include "Lang/Throw.h"
#include "Lang/Truncation.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <iterator>
#include <limits>

namespace Db::Vm {

namespace {

std::uint64_t truncated(double value) { return static_cast<std::uint64_t>(Lang::truncateToInt64(value)); }

// What the paths that reach one word have in common: the values of the
// stack, lowest and highest, and the registers each of them stored.
struct Reach {
    std::int32_t low = std::numeric_limits<std::int32_t>::max();
    std::int32_t high = -1;
    std::uint32_t stored = 0;

    bool reached() const { return high >= 0; }
    void join(std::int32_t lowest, std::int32_t highest, std::uint32_t registers)
    {
        stored = reached() ? stored & registers : registers;
        low = std::min(low, lowest);
        high = std::max(high, highest);
    }
};

using Op = Program::Op;

// The stack form of the binary operations that run inline, by opcode and
// operand type; generic for the others.
Op binaryOf(Opcode opcode, std::uint8_t type)
{
    const bool real = type == typeF;
    const bool unsignedType = type == typeU;
    switch (opcode) {
    case Opcode::add:
        return real ? Op::fAdd : Op::iAdd;
    case Opcode::subtract:
        return real ? Op::fSub : Op::iSub;
    case Opcode::multiply:
        return real ? Op::fMul : Op::iMul;
    case Opcode::divide:
        return real ? Op::fDiv : Op::generic;
    case Opcode::bitAnd:
        return Op::iAnd;
    case Opcode::bitOr:
        return Op::iOr;
    case Opcode::bitXor:
        return Op::iXor;
    case Opcode::shiftLeft:
        return real ? Op::generic : Op::iShl;
    case Opcode::shiftRight:
        return real ? Op::generic : Op::iShr;
    case Opcode::equal:
        return real ? Op::fEq : Op::iEq;
    case Opcode::notEqual:
        return real ? Op::fNe : Op::iNe;
    case Opcode::less:
        return real ? Op::fLt : unsignedType ? Op::uLt : Op::iLt;
    case Opcode::greater:
        return real ? Op::fGt : unsignedType ? Op::uGt : Op::iGt;
    case Opcode::lessEqual:
        return real ? Op::fLe : unsignedType ? Op::uLe : Op::iLe;
    case Opcode::greaterEqual:
        return real ? Op::fGe : unsignedType ? Op::uGe : Op::iGe;
    case Opcode::logicalAnd:
        return real ? Op::generic : Op::iAndL;
    case Opcode::logicalOr:
        return real ? Op::generic : Op::iOrL;
    default:
        return Op::generic;
    }
}

// The K form of a stack operation: the step that runs the push of its right
// operand and the operation as one; generic for none.
Op constantFormOf(Op stack)
{
    static constexpr auto forms = [] {
        std::array<Op, Program::stepCount> forms{};
        for (std::size_t op = 0; op < forms.size(); ++op) {
            const Op form = Program::stepDefinedAs(
                Program::joined(Program::definitionOf(Op::push), Program::definitionOf(static_cast<Op>(op))));
            forms[op] = form == Op::end ? Op::generic : form;
        }
        return forms;
    }();
    return forms[static_cast<std::size_t>(stack)];
}

// The right operand of a binary operation's 32-bit immediate as the
// evaluator's handler reads it.
std::uint64_t binaryImmediate(Opcode opcode, std::uint8_t type, std::uint32_t immediate)
{
    if (type == typeF)
        return realImmediateBits(immediate);
    switch (opcode) {
    case Opcode::shiftRight:
    case Opcode::shiftLeft:
    case Opcode::logicalAnd:
    case Opcode::logicalOr:
        return immediate; // as it stands
    default:
        return type == typeU ? zeroExtended(immediate) : signExtended(immediate);
    }
}

// The value a constant word (opcode 1, forms 2 and 3) pushes; value is its
// 32-bit operand or its extension word.
std::uint64_t constantOf(std::uint8_t type, std::uint8_t form, std::uint16_t target, std::uint64_t value)
{
    const std::uint32_t immediate = static_cast<std::uint32_t>(value);
    if (form == formImm) {
        if (type == typeI)
            return target == typeI   ? signExtended(immediate)
                   : target == typeU ? zeroExtended(immediate)
                                     : bitsOf(static_cast<double>(static_cast<std::int32_t>(immediate)));
        if (type == typeU)
            return target == typeF ? bitsOf(static_cast<double>(immediate)) : zeroExtended(immediate);
        return target == typeF ? bitsOf(widened(immediate)) : truncated(widened(immediate));
    }
    if (type == typeI)
        return target == typeF ? bitsOf(static_cast<double>(signedOf(value))) : value;
    if (type == typeU)
        return target == typeF ? bitsOf(static_cast<double>(value)) : value;
    return target == typeF ? value : truncated(realOf(value));
}

// The value a unary operation's immediate form (forms 2 and 3) pushes.
std::uint64_t unaryConstantOf(Opcode opcode, std::uint8_t type, std::uint8_t form, std::uint64_t value)
{
    const std::uint32_t immediate = static_cast<std::uint32_t>(value);
    switch (opcode) {
    case Opcode::negate:
        if (type == typeF)
            return bitsOf(-(form == formImm ? widened(immediate) : realOf(value)));
        if (form == formImm64)
            return 0 - value;
        return type == typeU ? 0 - signExtended(immediate) : signExtended(0u - immediate);
    case Opcode::complement:
        return form == formImm ? ~zeroExtended(immediate) : ~value;
    default: // logicalNot
        return truth((form == formImm ? zeroExtended(immediate) : value) == 0);
    }
}

bool isIntToDouble(const Word& w)
{
    return w.opcode() == static_cast<std::uint8_t>(Opcode::cast) && w.bytes[1] == typeI && w.operand16() == typeF;
}

// What words that fail whatever the data throw: their run word by word on
// an evaluator of their own, which reads nothing but the words.
std::exception_ptr refusalOf(const std::vector<Word>& words)
{
    try {
        Evaluator evaluator;
        evaluator.execute(words.data(), words.data() + words.size());
    } catch (const Lang::Exception&) {
        return std::current_exception();
    }
    return nullptr;
}

} // namespace

Program::Effect Program::effectOf(const std::vector<Word>& words, std::size_t at)
{
    Effect effect;
    const Word word = words[at];
    if (!Evaluator::hasBehaviour(word))
        return effect;
    const auto opcode = static_cast<Opcode>(word.opcode());
    const std::uint8_t form = word.form();
    // A 64-bit immediate's extension word; nop's form 3 takes none.
    if (form == formImm64 && opcode != Opcode::nop) {
        if (at + 1 >= words.size())
            return effect;
        effect.length = 2;
    }
    switch (opcode) {
    case Opcode::nop:
    case Opcode::getGlobal: // the global's view becomes the top frame
        break;
    case Opcode::cast:
        if (form == formRegister) {
            if (word.bytes[7] >= Evaluator::registerCount)
                return effect;
            effect.loads = word.bytes[7];
            effect.pushes = 1;
            break;
        }
        // The target is checked before the extension word is read.
        if (word.operand16() > typeF)
            return effect;
        if (form == formStack) {
            effect.needs = effect.pushes = 1;
            break;
        }
        // A constant of a double operation: the push and the cast after it
        // run as one, with the cast's result (iCastImm).
        if (form == formImm && word.operandType() == typeI && word.operand16() == typeI && at + 1 < words.size() &&
            isIntToDouble(words[at + 1]))
            effect.length = 2;
        effect.pushes = 1;
        break;
    case Opcode::negate:
    case Opcode::complement:
    case Opcode::logicalNot:
        // The immediate forms push the result of their immediate.
        effect.needs = form == formStack ? 1 : 0;
        effect.pushes = 1;
        break;
    case Opcode::increment:
    case Opcode::decrement:
        effect.needs = effect.pushes = 1;
        break;
    case Opcode::jump:
        if (form == formStack) {
            effect.needs = 1;
            effect.pushes = (word.bytes[4] & keepCondition) != 0 ? 1 : 0;
        }
        break;
    case Opcode::switchCase:
        // The case values and jump words must lie inside the words.
        if (2 * std::size_t{word.operand16()} > words.size() - at - 1)
            return effect;
        effect.needs = 1;
        break;
    case Opcode::getField: {
        // The parent only navigates; an index is popped before the read.
        const bool parent = word.operand32() == parentId;
        effect.needs = !parent && (word.operand16() & indexedFlag) != 0 ? 1 : 0;
        effect.pushes = parent || (word.operand16() & navigateFlag) != 0 ? 0 : 1;
        break;
    }
    case Opcode::getAttribute:
        effect.pushes = 1;
        break;
    case Opcode::call: {
        const FunctionId::Info* const info =
            FunctionId::getInfo(FunctionId(static_cast<std::int32_t>(word.operand32() & 0xFFFF)));
        if (info == nullptr)
            return effect;
        effect.needs = static_cast<std::int32_t>(info->argumentCount);
        effect.pushes = 1;
        break;
    }
    case Opcode::mov:
        if (word.bytes[4] >= Evaluator::registerCount)
            return effect;
        effect.stores = word.bytes[4];
        effect.needs = 1;
        break;
    default:
        // The binary operations: two values, or one and the immediate.
        effect.needs = form == formStack ? 2 : 1;
        effect.pushes = 1;
        break;
    }
    effect.fails = false;
    return effect;
}

// Follows the paths through the words and decodes each word that one
// reaches, in word order: a word is decoded once every path to it is known.
// Each word is admitted by its effect: a word that fails on every path, or
// on every path that reaches it, lets no path go on and stays a generic
// step, whose handler throws whatever the paths. A step is written whole,
// once it is known.
class Program::Checker {
public:
    explicit Checker(Program& program)
        : m_program(program), m_words(program.m_words), m_size(static_cast<std::int32_t>(m_words.size())),
          m_reach(m_words.size() + 1)
    {
    }

    void run()
    {
        if (m_size > 0)
            m_reach[0].join(0, 0, 0);
        for (std::int32_t at = 0; at < m_size; ++at) {
            const Reach& reach = m_reach[static_cast<std::size_t>(at)];
            m_stored = reach.stored;
            if (reach.reached())
                m_program.m_steps[static_cast<std::size_t>(at)] = decode(at);
        }
    }

    // Whether some path runs to the end of the words.
    bool ends() const { return m_size == 0 || m_reach[static_cast<std::size_t>(m_size)].reached(); }
    // Whether some path reads the record view or the database, whose
    // outcome the words alone do not decide.
    bool readsData() const { return m_readsData; }

private:
    // The stack at word at takes needs values off and then puts pushes on.
    // False when every path has fewer or ends with more than 64 values;
    // otherwise the paths that have enough and end within 64 go on from
    // m_low to m_high, and m_guarded tells whether any path failed.
    bool stack(std::int32_t at, std::int32_t needs, std::int32_t pushes)
    {
        const Reach& depths = m_reach[static_cast<std::size_t>(at)];
        const std::int32_t low = std::max(depths.low, needs);
        const std::int32_t high = std::min(depths.high, Evaluator::stackSize + needs - pushes);
        if (low > high)
            return false;
        m_guarded = low != depths.low || high != depths.high;
        m_low = low - needs + pushes;
        m_high = high - needs + pushes;
        return true;
    }

    // The paths from word at go on at index target with the stack left by
    // the last stack().
    void reach(std::int32_t target) { m_reach[static_cast<std::size_t>(target)].join(m_low, m_high, m_stored); }

    // Whether a jump whose offset counts from from lands inside the words.
    bool lands(std::int32_t from, std::int32_t offset) const { return offset >= 0 && offset <= m_size - from; }

    void load(std::int32_t number)
    {
        if ((m_stored >> number & 1) == 0)
            m_program.m_unsetRegisters |= std::uint32_t{1} << number;
    }
    void store(std::int32_t number) { m_stored |= std::uint32_t{1} << number; }

    Step decode(std::int32_t at);
    // The paths that go on from the admitted word of step, to the steps
    // after it; false where some path through the word fails all the same
    // (an unconditional jump outside the words, a switch with a case
    // outside them).
    bool follow(std::int32_t at, Step& step);
    // The inline form of the admitted word of step, on every path sound.
    void decodeInline(std::int32_t at, const Effect& effect, Step& step);
    void decodeField(Step& step);
    // Step reads read, from its place when the reads have room for it, else
    // from the frame's own kept reads.
    void placeRead(Step& step, const PlacedRead& read);

public:
    // Makes each navigating read and the object reads after it, down to the
    // one that reads a value, one read of that value's place where the
    // words are sound on every path that reaches the first.
    void fuseReadChains();

private:
    Program& m_program;
    const std::vector<Word>& m_words;
    const std::int32_t m_size;
    std::vector<Reach> m_reach; // per word, and for the end
    std::int32_t m_low = 0;     // the stack after the word being decoded, on its lowest path
    std::int32_t m_high = 0;    // and on its highest
    std::uint32_t m_stored = 0; // the registers every path has stored after it
    bool m_guarded = false;     // some path fails at the word being decoded
    bool m_readsData = false;   // some path reads a field, attribute or global
};

Program::Step Program::Checker::decode(std::int32_t at)
{
    const Effect effect = effectOf(m_words, static_cast<std::size_t>(at));
    Step step;
    step.word = m_words[static_cast<std::size_t>(at)];
    step.op = Op::generic;
    step.length = effect.length;
    if (effect.fails)
        return step;
    const auto opcode = static_cast<Opcode>(step.word.opcode());
    if (opcode == Opcode::getField || opcode == Opcode::getAttribute || opcode == Opcode::getGlobal)
        m_readsData = true;
    if (!stack(at, effect.needs, effect.pushes))
        return step;
    if (effect.loads >= 0)
        load(effect.loads);
    if (effect.stores >= 0)
        store(effect.stores);
    // Only the handler sees which path the run took.
    if (follow(at, step) && !m_guarded)
        decodeInline(at, effect, step);
    // A step runs inline only as its word does.
    const Definition definition = definitionOf(step.op);
    const std::int32_t needs = definition.needs == stepArguments ? step.number : definition.needs;
    if (step.op != Op::generic && (needs > effect.needs || definition.pushes - needs != effect.pushes - effect.needs))
        step.op = Op::generic;
    return step;
}

bool Program::Checker::follow(std::int32_t at, Step& step)
{
    const Word& word = step.word;
    switch (static_cast<Opcode>(word.opcode())) {
    case Opcode::jump: {
        const bool conditional = word.form() == formStack;
        const bool inside = lands(at + 1, word.offset16());
        step.target = at + 1 + word.offset16();
        if (conditional)
            reach(at + 1);
        if (inside)
            reach(step.target);
        // A jump outside the words fails only where the data take it.
        return inside;
    }
    case Opcode::switchCase: {
        // The switch word is followed by n case values, then n jump words
        // whose offsets alone count, then the code that runs when no case
        // matches. A case that jumps outside the words fails only where the
        // data choose it: then the switch runs through its handler.
        const std::int32_t count = word.operand16();
        const std::int32_t cases = at + 1;
        bool inside = true;
        for (std::int32_t k = 0; k < count; ++k) {
            const std::int32_t jump = cases + count + k;
            const std::int32_t offset = m_words[static_cast<std::size_t>(jump)].offset16();
            if (lands(jump + 1, offset))
                reach(jump + 1 + offset);
            else
                inside = false;
        }
        step.target = cases + 2 * count;
        reach(step.target);
        return inside;
    }
    default:
        reach(at + step.length);
        return true;
    }
}

void Program::Checker::decodeInline(std::int32_t at, const Effect& effect, Step& step)
{
    const Word& word = step.word;
    const auto opcode = static_cast<Opcode>(word.opcode());
    const std::uint8_t type = word.operandType();
    const std::uint8_t form = word.form();
    const std::uint64_t operand =
        effect.length == 2 && form == formImm64 ? m_words[static_cast<std::size_t>(at) + 1].bits() : word.operand32();
    switch (opcode) {
    case Opcode::nop:
        step.op = Op::nop;
        break;
    case Opcode::cast:
        if (form == formRegister) {
            step.op = Op::loadRegister;
            step.number = static_cast<std::uint8_t>(effect.loads);
        } else if (form == formStack) {
            const bool toReal = word.operand16() == typeF;
            step.op = type == typeF ? (toReal ? Op::nop : Op::fToI) : !toReal ? Op::nop : type == typeI ? Op::iToF : Op::uToF;
        } else {
            // With the cast it joins, the constant is the cast's result.
            step.op = Op::push;
            step.value = constantOf(type, form, form == formImm && effect.length == 2 ? typeF : word.operand16(), operand);
        }
        break;
    case Opcode::negate:
    case Opcode::complement:
    case Opcode::logicalNot:
        if (form != formStack) {
            step.op = Op::push;
            step.value = unaryConstantOf(opcode, type, form, operand);
        } else if (opcode != Opcode::complement) {
            step.op = opcode == Opcode::negate ? (type == typeF ? Op::fNeg : Op::iNeg) : Op::notL;
        }
        break;
    case Opcode::jump: {
        const bool whenZero = (word.bytes[4] & jumpWhenZero) != 0;
        step.op = form != formStack                    ? Op::jump
                  : (word.bytes[4] & keepCondition) != 0 ? (whenZero ? Op::keepFalse : Op::keepTrue)
                                                         : (whenZero ? Op::branchFalse : Op::branchTrue);
        break;
    }
    case Opcode::getField:
        decodeField(step);
        break;
    case Opcode::call: {
        const FunctionId id(static_cast<std::int32_t>(word.operand32() & 0xFFFF));
        static constexpr Op inlined[] = {Op::call, Op::call, Op::sqrt, Op::min, Op::max};
        step.op = static_cast<std::size_t>(id.value()) < std::size(inlined) ? inlined[id.value()] : Op::call;
        step.number = static_cast<std::uint8_t>(effect.needs);
        step.value = static_cast<std::uint64_t>(id.value());
        break;
    }
    case Opcode::mov:
        step.op = Op::mov;
        step.number = static_cast<std::uint8_t>(effect.stores);
        break;
    case Opcode::switchCase:
        // The case table stays in the words, where the step's index finds
        // it; the default is the step's target (follow).
        step.op = Op::switchCase;
        break;
    case Opcode::increment:
    case Opcode::decrement:
    case Opcode::getAttribute:
    case Opcode::getGlobal:
        break;
    default: {
        const Op stack = binaryOf(opcode, type);
        if (form == formStack) {
            step.op = stack;
        } else {
            step.op = constantFormOf(stack);
            step.value = form == formImm64 ? operand : binaryImmediate(opcode, type, word.operand32());
        }
        break;
    }
    }
}

// A read of a member with no parent, object or navigation, from the place
// the record view keeps for it: a raw double as the double steps read it,
// any other read by its conversion, and past the reads kept by the frame's
// own kept reads.
void Program::Checker::decodeField(Step& step)
{
    const Word& word = step.word;
    const std::uint16_t flags = word.operand16();
    if (word.operand32() == parentId || (flags & (objectFlag | navigateFlag)) != 0)
        return;
    PlacedRead read;
    read.path.ids[0] = static_cast<std::int32_t>(word.operand32());
    read.path.depth = 1;
    read.path.indexed = read.stackIndex = (flags & indexedFlag) != 0;
    read.type = word.operandType();
    // An element's index is popped before the read.
    step.number = read.stackIndex ? 1 : 0;
    placeRead(step, read);
}

void Program::Checker::placeRead(Step& step, const PlacedRead& read)
{
    const int number = m_program.readNumber(read);
    if (number < 0) {
        step.op = Op::readKept;
    } else if (read.rawDouble()) {
        step.op = Op::readDouble;
        step.number = static_cast<std::uint8_t>(number);
    } else {
        step.op = read.stackIndex ? Op::readElement : Op::readPlace;
        step.value = static_cast<std::uint64_t>(number);
    }
}

void Program::Checker::fuseReadChains()
{
    for (std::int32_t at = 0; at < m_size; ++at) {
        Step& step = m_program.m_steps[static_cast<std::size_t>(at)];
        const Word first = step.word;
        if (!m_reach[static_cast<std::size_t>(at)].reached() || step.op != Op::generic ||
            first.opcode() != static_cast<std::uint8_t>(Opcode::getField) || first.bytes[1] > typeF ||
            (first.operand16() & (objectFlag | indexedFlag | navigateFlag)) != navigateFlag ||
            first.operand32() == parentId || effectOf(m_words, static_cast<std::size_t>(at)).fails)
            continue;
        ReadChain chain;
        if (!readChainOf(first, m_words.data() + at + 1, m_words.data() + m_size, chain))
            continue;
        PlacedRead read;
        read.path = chain.path;
        read.stackIndex = chain.path.indexed;
        read.type = chain.last.operandType();
        const auto next = static_cast<std::int32_t>(chain.after - m_words.data());
        // The words run one after the other: the read's index, pushed before
        // the first, is on the stack of every path that reaches it.
        const std::int32_t needs = read.stackIndex ? 1 : 0;
        if (!stack(at, needs, 1) || m_guarded)
            continue;
        Step fused = step;
        fused.number = static_cast<std::uint8_t>(needs);
        placeRead(fused, read);
        if (fused.op == Op::readKept)
            continue;
        fused.length = static_cast<std::uint8_t>(next - at);
        step = fused;
    }
}

bool Program::readChainOf(Word first, const Word* next, const Word* end, ReadChain& chain)
{
    chain.path = {};
    chain.path.ids[chain.path.depth++] = static_cast<std::int32_t>(first.operand32());
    Word read = first;
    while ((read.operand16() & navigateFlag) != 0) {
        if ((read.operand16() & indexedFlag) != 0 || next == end || chain.path.depth == ReadPath::maxDepth)
            return false;
        read = *next++;
        if (read.opcode() != static_cast<std::uint8_t>(Opcode::getField) || read.bytes[1] > typeF ||
            (read.operand16() & objectFlag) == 0 || read.operand32() == parentId)
            return false;
        chain.path.ids[chain.path.depth++] = static_cast<std::int32_t>(read.operand32());
    }
    chain.path.indexed = (read.operand16() & indexedFlag) != 0;
    chain.last = read;
    chain.after = next;
    return true;
}

int Program::readNumber(const PlacedRead& read)
{
    const auto known = std::find(m_reads.begin(), m_reads.end(), read);
    if (known != m_reads.end())
        return static_cast<int>(known - m_reads.begin());
    if (m_reads.size() == maxReads)
        return -1;
    m_reads.push_back(read);
    return static_cast<int>(m_reads.size()) - 1;
}

void Program::fuseConstantIndexes()
{
    const std::size_t size = m_words.size();
    for (std::size_t at = 0; at < size; ++at) {
        Step& step = m_steps[at];
        const std::size_t next = at + step.length;
        if (step.op != Op::push || next >= size || m_steps[next].op != Op::readElement)
            continue;
        const Step& element = m_steps[next];
        // The handler pops the index as 32 bits.
        PlacedRead read = m_reads[static_cast<std::size_t>(element.value)];
        read.stackIndex = false;
        read.index = static_cast<std::uint32_t>(step.value);
        const int number = readNumber(read);
        if (number < 0 || step.length + element.length > 255)
            continue;
        step.length = static_cast<std::uint8_t>(step.length + element.length);
        if (read.rawDouble()) {
            step.op = Op::readDouble;
            step.number = static_cast<std::uint8_t>(number);
            step.value = 0;
        } else {
            step.op = Op::readPlace;
            step.number = 0;
            step.value = static_cast<std::uint64_t>(number);
        }
    }
}

Program::Program() : m_steps(1) { locate(); }

Program::Program(const std::vector<Word>& words) : m_words(words), m_steps(words.size() + 1)
{
    Checker checker(*this);
    checker.run();
    checker.fuseReadChains();
    if (!checker.ends() && !checker.readsData())
        m_refusal = refusalOf(m_words);
    if (m_refusal) {
        m_accepted = false;
        m_steps.assign(1, Step{});
        m_reads.clear();
        m_unsetRegisters = 0;
        locate();
        return;
    }
    // The output type tag runs as a no-op.
    if (!m_words.empty() && m_steps.front().op == Op::nop)
        m_entry = 1;
    fuseConstantIndexes();
    fuse();
    m_placedEntry = m_entry;
    decodePlaced();
    if (!m_reads.empty()) {
        static std::atomic<std::uint64_t> keys{0};
        m_readsKey = keys.fetch_add(1, std::memory_order_relaxed) + 1;
    }
    locate();
}

Program::Program(const Program& other)
    : m_words(other.m_words), m_steps(other.m_steps), m_reads(other.m_reads), m_readsKey(other.m_readsKey),
      m_unsetRegisters(other.m_unsetRegisters), m_entry(other.m_entry), m_placedSteps(other.m_placedSteps),
      m_placedEntry(other.m_placedEntry), m_accepted(other.m_accepted), m_refusal(other.m_refusal)
{
    locate();
}

Program& Program::operator=(const Program& other)
{
    if (this != &other)
        *this = Program(other);
    return *this;
}

Program::Program(Program&& other) noexcept
    : m_words(std::move(other.m_words)), m_steps(std::move(other.m_steps)),
      m_reads(std::move(other.m_reads)), m_readsKey(other.m_readsKey), m_unsetRegisters(other.m_unsetRegisters),
      m_entry(other.m_entry), m_placedSteps(std::move(other.m_placedSteps)), m_placedEntry(other.m_placedEntry),
      m_accepted(other.m_accepted), m_refusal(std::move(other.m_refusal))
{
    locate();
    other.becomeMovedFrom();
}

Program& Program::operator=(Program&& other) noexcept
{
    if (this != &other) {
        m_words = std::move(other.m_words);
        m_steps = std::move(other.m_steps);
        m_reads = std::move(other.m_reads);
        m_readsKey = other.m_readsKey;
        m_unsetRegisters = other.m_unsetRegisters;
        m_entry = other.m_entry;
        m_placedSteps = std::move(other.m_placedSteps);
        m_placedEntry = other.m_placedEntry;
        m_accepted = other.m_accepted;
        m_refusal = std::move(other.m_refusal);
        locate();
        other.becomeMovedFrom();
    }
    return *this;
}

void Program::becomeMovedFrom() noexcept
{
    m_words.clear();
    m_steps.clear();
    m_reads.clear();
    m_readsKey = 0;
    m_unsetRegisters = 0;
    m_entry = 0;
    m_placedSteps.clear();
    m_placedEntry = 0;
    m_accepted = false;
    m_refusal = nullptr;
    locate();
}

void Program::locate() noexcept
{
    m_entryStep = m_steps.data() + m_entry;
    m_placedBegin = m_placedSteps.empty() ? m_steps.data() : m_placedSteps.data();
    m_placedEntryStep = m_placedBegin + m_placedEntry;
}

void Program::throwRefusal() const
{
    if (m_refusal)
        std::rethrow_exception(m_refusal);
    LANG_THROW("Db::Vm::Evaluator::invalid", Lang::Exception("Invalid Instruction"));
}

} // namespace Db::Vm
