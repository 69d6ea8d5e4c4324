/*
 * Dispatches each word through a table indexed by Word::cell() to a handler that takes its
 * operands off m_stack, builds one node over them and pushes it back. The handlers share the
 * current position, the current word and its 64-bit immediate, so an immediate must be consumed
 * before its node is placed, because the node's shape is made from both. Depth and cost are
 * checked before a node is built and again once its casts are known. Blocks run on the same stack
 * and registers, with openBlock relying on entriesTaken to say what the next handler will take.
 * Changing how many entries a handler takes therefore means changing entriesTaken too.
 */
#include "Db/Vm/Tree/Decompiler.h"

#include "Db/Vm/Code/FunctionId.h"
#include "Db/Vm/Code/Opcode.h"
#include "Db/Vm/Code/WordFlags.h"
#include "Db/Vm/Tree/AndLExpression.h"
#include "Db/Vm/Tree/BinaryExpression.h"
#include "Db/Vm/Tree/BooleanExpression.h"
#include "Db/Vm/Tree/CallExpression.h"
#include "Db/Vm/Tree/CastExpression.h"
#include "Db/Vm/Tree/GetAttributeExpression.h"
#include "Db/Vm/Tree/GetFieldExpression.h"
#include "Db/Vm/Tree/GetGlobalExpression.h"
#include "Db/Vm/Tree/OrLExpression.h"
#include "Db/Vm/Tree/UnaryExpression.h"
#include "Lang/Exception.h"
#include "Lang/NullPointerException.h"
#include "Lang/Throw.h"
#include "Rc/Heap.h"

#include <algorithm>
#include <bit>
#include <utility>
#include <vector>

namespace Db::Vm {

namespace {

// The low byte of the 16-bit operand: a cast's target type, the access flags.
constexpr std::uint8_t lowByte(std::uint16_t operand) { return static_cast<std::uint8_t>(operand); }


// Names a node class for the table's row builders.
template <class Node>
struct NodeTag {
    using type = Node;
};
// An empty value that carries a class in its type, so that a generic lambda can receive the class
// as an ordinary argument: given node<AndLExpression>, the lambda reads AndLExpression back
// through decltype(tag)::type.
template <class Node>
constexpr NodeTag<Node> node{};

} // namespace

Decompiler::Decompiler(const Rc::Pointer<Database>& database) : m_database(database) {}

Decompiler::~Decompiler() = default;

// The loop reads m_position afresh on each turn because handlers move it too: a 64-bit immediate,
// for instance, consumes the word after its instruction. The position is advanced before the
// handler runs, so a handler sees the word that follows its own.
void Decompiler::execute(const Word* begin, const Word* end)
{
    // The outer run is kept in locals, so nested calls each restore their own caller's range. An
    // exception skips the restoring.
    const Word* const savedPosition = m_position;
    const Word* const savedEnd = m_end;
    m_position = begin;
    m_end = end;
    while (m_position != m_end)
        decode(*m_position++);
    m_position = savedPosition;
    m_end = savedEnd;
}

void Decompiler::decode(Word w)
{
    const std::size_t cell = w.cell();
    if (cell >= cellCount)
        invalid();
    // place builds the shape key from these two members. The extension is cleared first so that an
    // immediate left by an earlier word cannot enter the key of a node that has none.
    m_word = w;
    m_extension = 0;
    handlers[cell](*this, w);
}

// Must agree with the handlers form by form. A binary operator takes two entries in stack form but
// one with an immediate, its left operand; a cast in register form is a register load and takes
// none.
std::size_t Decompiler::entriesTaken(Word w)
{
    const std::size_t cell = w.cell();
    // A cell outside the table also counts as taking nothing, so openBlock goes on to decode the
    // word, and decode throws. A function that is not found is treated alike below, and call
    // throws for it.
    if (cell >= cellCount || handlers[cell] == &skip)
        return 0;
    const bool stackForm = w.form() == formStack;
    const std::uint8_t flags = lowByte(w.operand16());
    switch (static_cast<Opcode>(w.opcode())) {
    case Opcode::nop:
    case Opcode::getGlobal:
        return 0;
    case Opcode::cast:
    case Opcode::negate:
    case Opcode::increment:
    case Opcode::decrement:
    case Opcode::complement:
    case Opcode::logicalNot:
        return stackForm ? 1 : 0;
    case Opcode::jump: // the condition, which a short-circuit keeps
    case Opcode::switchCase:
    case Opcode::mov:
        return 1;
    case Opcode::getField:
        return ((flags & objectFlag) != 0 ? 1 : 0) + ((flags & indexedFlag) != 0 ? 1 : 0);
    case Opcode::getAttribute:
        return (flags & objectFlag) != 0 ? 1 : 0;
    case Opcode::call: {
        const FunctionId::Info* const info = FunctionId::getInfo(FunctionId(static_cast<std::int32_t>(w.operand32() & 0xFFFF)));
        return info != nullptr ? info->argumentCount : 0;
    }
    default: // the binary operators
        return stackForm ? 2 : 1;
    }
}

// An empty stack gives an entry with a null node, depth 0, no nodes and shape 0, so handlers need
// no check of their own before taking operands.
Decompiler::Entry Decompiler::take()
{
    if (m_stack.empty())
        return {};
    Entry entry = std::move(m_stack.back());
    m_stack.pop_back();
    return entry;
}

ExpressionPointer Decompiler::pop() { return take().node; }

ExpressionPointer Decompiler::top() const { return m_stack.empty() ? nullptr : m_stack.back().node; }

// Only computes and checks; the node is filled in by the caller. This lets the same test run
// before a node is allocated and again after its casts are counted.
Decompiler::Entry Decompiler::measured(const Below& below, std::int64_t casts) const
{
    // Operands are bounded, so their sums do not overflow; the division
    // keeps the product from doing so.
    const Entry entry{nullptr, below.depth + 1, below.nodes + casts + 1};
    // With m_readNodes at 2 the limit is 32768 / 3 = 10922 nodes: 10922 * 3 = 32766 fits and 10923
    // * 3 = 32769 does not, so rounding the quotient down refuses exactly the trees whose product
    // exceeds the bound.
    if (entry.depth > maxTreeDepth || entry.nodes > maxTreeCost / (1 + m_readNodes))
        invalid();
    return entry;
}

// For handlers that build their node themselves and have already added its casts to below.nodes.
// Nodes pushed here never count as reads.
void Decompiler::push(ExpressionPointer node, const Below& below)
{
    Entry entry = measured(below);
    entry.node = std::move(node);
    place(std::move(entry), below, false);
}

std::uint64_t Decompiler::shapeWord(Word w)
{
    // Flags 5 and 1 give the same key, so one field read as an object and read for its value is
    // one shape and is counted once in m_readNodes. Only the local copy of the word changes.
    if (w.opcode() == static_cast<std::uint8_t>(Opcode::getField))
        w.setU16(1, static_cast<std::uint16_t>(w.operand16() & ~std::uint16_t{4}));
    return w.bits();
}

void Decompiler::place(Entry entry, const Below& below, bool read)
{
    // Nodes built from the same words over operands of the same shapes are
    // alike; the compiler writes nodes that are alike with the same words,
    // so its words never make two shapes of one.
    m_shapeKey.assign({shapeWord(m_word), m_extension});
    // The operands' shape numbers stand for their whole subtrees, so comparing two trees takes one
    // short key instead of a walk through both.
    m_shapeKey.insert(m_shapeKey.end(), below.shapes.begin(), below.shapes.end());
    auto at = m_shapes.find(m_shapeKey);
    const bool added = at == m_shapes.end();
    // Numbers start at 1, since 0 is the shape of the empty expression. The map only grows, so its
    // size plus one has not been given out before.
    if (added)
        at = m_shapes.emplace(m_shapeKey, m_shapes.size() + 1).first;
    entry.shape = at->second;
    // A read met again finds its shape in the map and adds nothing: a read of 3 nodes decoded
    // twice raises the count by 3, not 6.
    if (read && added)
        m_readNodes += entry.nodes;
    m_stack.push_back(std::move(entry));
}

void Decompiler::invalid() { LANG_THROW("Db::Vm::Decompiler::invalid", Lang::Exception("Invalid Instruction")); }

template <class V>
V Decompiler::immediate32(Word w)
{
    static_assert(sizeof(V) == 4);
    return std::bit_cast<V>(w.operand32());
}

template <class V>
V Decompiler::immediate64()
{
    static_assert(sizeof(V) == 8);
    // The end tested is that of the current run, so inside a block an immediate cannot be taken
    // from the words after the block.
    if (m_position == m_end)
        invalid();
    // The raw bits are kept, not the converted value, so nodes that differ only in their 64-bit
    // immediate get different shapes.
    m_extension = (m_position++)->bits();
    return std::bit_cast<V>(m_extension);
}

const Word* Decompiler::forward(const Word* from, std::int32_t offset) const
{
    // Distances are compared before any pointer is formed, because computing a pointer beyond the
    // run would itself be undefined. An offset equal to the distance is accepted and gives the
    // run's end.
    if (offset < 0 || offset > m_end - from)
        invalid();
    return from + offset;
}

// execute restores the current position, so the caller still stands where it did and has to move
// past the block itself. openBlock, in contrast, leaves the position after the words it consumed.
Decompiler::Entry Decompiler::block(const Word* begin, const Word* end)
{
    if (m_blockDepth >= maxBlockDepth)
        invalid();
    ++m_blockDepth;
    execute(begin, end);
    --m_blockDepth;
    return take();
}

Decompiler::Entry Decompiler::openBlock()
{
    if (m_blockDepth >= maxBlockDepth)
        invalid();
    ++m_blockDepth;
    const std::size_t floor = m_stack.size();
    // With a floor of 3 and 4 entries on the stack, an add with an immediate takes one and is
    // decoded, since 4 >= 3 + 1; an add in stack form takes two and ends the block, since 4 < 3 +
    // 2. Adding to the floor, rather than subtracting from the size, keeps the unsigned arithmetic
    // from wrapping.
    while (m_position != m_end && m_stack.size() >= floor + entriesTaken(*m_position))
        decode(*m_position++);
    --m_blockDepth;
    return m_stack.size() > floor ? take() : Entry{};
}

// Its address also serves as a mark: entriesTaken compares a cell's handler with it to recognise
// words that leave the stack alone.
void Decompiler::skip(Decompiler&, Word) {}

// The entry is null but still counts in the stack's size, so a later take removes it instead of
// reaching the operand below.
void Decompiler::pushNull(Decompiler& d, Word) { d.m_stack.push_back({}); }

// The value leaves the stack, so using it needs a register load even directly afterwards. Storing
// to a register again replaces its entry.
void Decompiler::mov(Decompiler& d, Word w) { d.m_registers[w.bytes[4]] = d.take(); }

// Copies the entry, so the register keeps it and each load shares one node object while its size
// is counted again: a node of size 5 loaded twice under one binary operator gives 5 + 5 + 1 = 11.
// Indexing the map creates an empty entry for a register not stored before.
void Decompiler::loadRegister(Decompiler& d, Word w) { d.m_stack.push_back(d.m_registers[w.bytes[7]]); }

void Decompiler::cast(Decompiler& d, Word w)
{
    const Entry operand = d.take();
    d.pushNew<CastExpression>(under(operand), operand.node, lowByte(w.operand16()));
}

template <class V>
void Decompiler::castImm(Decompiler& d, Word w)
{
    // An empty Below makes the node a leaf of depth 1 whose constant lives inside it, not in a
    // node of its own.
    d.pushNew<CastExpression>(Below{}, immediate32<V>(w), lowByte(w.operand16()));
}

template <class V>
void Decompiler::castImm64(Decompiler& d, Word w)
{
    const V value = d.immediate64<V>();
    d.pushNew<CastExpression>(Below{}, value, lowByte(w.operand16()));
}

template <class Node>
void Decompiler::unary(Decompiler& d, Word)
{
    const Entry operand = d.take();
    d.pushNew<Node>(under(operand), operand.node);
}

template <class Node, class V>
void Decompiler::unaryImm(Decompiler& d, Word w)
{
    d.pushNew<Node>(Below{}, immediate32<V>(w));
}

template <class Node, class V>
void Decompiler::unaryImm64(Decompiler& d, Word)
{
    const V value = d.immediate64<V>();
    d.pushNew<Node>(Below{}, value);
}

template <class Node>
void Decompiler::binary(Decompiler& d, Word)
{
    // The right operand was pushed last and comes off first. For 7, 2, subtract this gives left 7
    // and right 2; swapping the two takes would turn every subtraction, division, shift and
    // ordering round.
    const Entry right = d.take();
    const Entry left = d.take();
    d.pushNew<Node>(under(left, right), left.node, right.node);
}

template <class Node, class V>
void Decompiler::binaryImm(Decompiler& d, Word w)
{
    const Entry left = d.take();
    d.pushNew<Node>(under(left), left.node, immediate32<V>(w));
}

template <class Node, class V>
void Decompiler::binaryImm64(Decompiler& d, Word)
{
    const Entry left = d.take();
    const V value = d.immediate64<V>();
    d.pushNew<Node>(under(left), left.node, value);
}

// The index was pushed before the object, so the object comes off first.
template <std::uint8_t Type>
void Decompiler::getField(Decompiler& d, Word w)
{
    const std::uint8_t flags = lowByte(w.operand16());
    const Entry object = (flags & objectFlag) != 0 ? d.take() : Entry{};
    const Entry index = (flags & indexedFlag) != 0 ? d.take() : Entry{};
    // An absent operand is passed as an empty entry, which adds no depth or nodes but still puts a
    // 0 among the shapes, so the object and the index keep fixed places in the key.
    d.pushNew<GetFieldExpression>(under(object, index), d.m_database.get(),
                                  static_cast<std::int32_t>(w.operand32()), Type, object.node, index.node);
}

void Decompiler::getAttribute(Decompiler& d, Word w)
{
    const Entry object = (lowByte(w.operand16()) & objectFlag) != 0 ? d.take() : Entry{};
    d.pushNew<GetAttributeExpression>(under(object), static_cast<std::uint16_t>(w.operand32()), object.node);
}

void Decompiler::getGlobal(Decompiler& d, Word w)
{
    // A global is a leaf and is not one of the two classes pushNew counts as reads, so it does not
    // tighten the cost bound.
    d.pushNew<GetGlobalExpression>(Below{}, d.m_database.get(), static_cast<std::int32_t>(w.operand32()));
}

// The arguments were pushed first to last, so the last comes off first.
void Decompiler::call(Decompiler& d, Word w)
{
    // Only the low 16 bits name the function. entriesTaken applies the same mask, so both look up
    // the same argument count.
    const FunctionId id(static_cast<std::int32_t>(w.operand32() & 0xFFFF));
    const FunctionId::Info* const info = FunctionId::getInfo(id);
    if (info == nullptr)
        LANG_THROW("Db::Vm::Decompiler::call", Lang::NullPointerException("Function " + id.toString() + " not found"));
    std::vector<Entry> arguments(info->argumentCount);
    Below below;
    below.shapes.reserve(arguments.size());
    // Filled from the back so that the vector ends in call order: of three arguments, the first
    // one taken goes to index 2. The shapes are gathered last to first, which serves as well,
    // since every call does it the same way.
    for (auto argument = arguments.rbegin(); argument != arguments.rend(); ++argument) {
        *argument = d.take();
        below += *argument;
    }
    // Called only for its check, so that a call too deep or too costly is refused before its node
    // is allocated.
    d.measured(below);
    // The casts that bring the arguments to the types the function takes are
    // nodes of the call.
    const std::int64_t casts = castsMade();
    const Rc::Pointer<CallExpression> node = Rc::Heap<CallExpression>::create(id);
    for (const Entry& argument : arguments)
        node->appendArgument(argument.node);
    // The arguments are appended after the node is created, so pushNew cannot count their casts
    // and the difference is taken here. Arguments of 4 and 6 nodes with one cast give 11, and push
    // adds the call itself for 12.
    below.nodes += castsMade() - casts;
    d.push(node, below);
}

// Runs at compile time. Each cell starts as skip, and the rows below replace the cells that
// rebuild something.
constexpr std::array<Decompiler::Handler, cellCount> Decompiler::makeHandlers()
{
    std::array<Handler, cellCount> table{};
    for (Handler& handler : table)
        handler = &skip;

    // The handlers of one type's cells, by form; a form not given skips.
    struct Forms {
        Handler stack = &skip;    // form 0
        Handler reg = &skip;      // form 1
        Handler imm = &skip;      // form 2
        Handler imm64 = &skip;    // form 3
    };
    const auto row = [&table](Opcode opcode, Forms i, Forms u, Forms f) {
        const Forms types[3] = {i, u, f};
        // The index is the form number: form 1 sets the register bit, form 2 the immediate bit and
        // form 3 both, which marks a 64-bit immediate in the next word.
        constexpr std::uint8_t formBits[4] = {0, registerBit, immediateBit, immediateBit | registerBit};
        for (std::uint8_t type = 0; type < 3; ++type) {
            const Handler byForm[4] = {types[type].stack, types[type].reg, types[type].imm, types[type].imm64};
            for (std::uint8_t form = 0; form < 4; ++form) {
                const Word word = Word::instruction(static_cast<std::uint8_t>(opcode),
                                                    static_cast<std::uint8_t>(type | formBits[form]));
                // The index comes from a real word's cell(), the same function decode uses, so the
                // table and the lookup cannot disagree about the layout.
                table[word.cell()] = byForm[form];
            }
        }
    };
    // An opcode whose three types share one handler per form.
    const auto same = [&row](Opcode opcode, Forms forms) { row(opcode, forms, forms, forms); };

    // Immediates are read by the word's type: signed, unsigned, floating.
    const auto arithmetic = [&row](Opcode opcode, auto tag) {
        using Node = typename decltype(tag)::type;
        row(opcode, {binary<Node>, skip, binaryImm<Node, std::int32_t>, binaryImm64<Node, std::int64_t>},
            {binary<Node>, skip, binaryImm<Node, std::uint32_t>, binaryImm64<Node, std::uint64_t>},
            {binary<Node>, skip, binaryImm<Node, float>, binaryImm64<Node, double>});
    };
    // The empty third group leaves the floating cells at skip, as these operators have no floating
    // handlers.
    const auto integral = [&row](Opcode opcode, auto tag) {
        using Node = typename decltype(tag)::type;
        row(opcode, {binary<Node>, skip, binaryImm<Node, std::int32_t>, binaryImm64<Node, std::int64_t>},
            {binary<Node>, skip, binaryImm<Node, std::uint32_t>, binaryImm64<Node, std::uint64_t>}, {});
    };

    same(Opcode::nop, {pushNull, pushNull, pushNull, pushNull});
    // The register form of a cast is how a register is read: it pushes the stored node and adds no
    // cast around it.
    row(Opcode::cast, {cast, loadRegister, castImm<std::int32_t>, castImm64<std::int64_t>},
        {cast, loadRegister, castImm<std::uint32_t>, castImm64<std::uint64_t>},
        {cast, loadRegister, castImm<float>, castImm64<double>});
    using Negate = UnaryExpression<2>;
    row(Opcode::negate, {unary<Negate>, skip, unaryImm<Negate, std::int32_t>, unaryImm64<Negate, std::int64_t>},
        {unary<Negate>, skip, unaryImm<Negate, std::uint32_t>, unaryImm64<Negate, std::uint64_t>},
        {unary<Negate>, skip, unaryImm<Negate, float>, unaryImm64<Negate, double>});
    // Only the stack form is given, so immediate forms of increment and decrement are passed over.
    same(Opcode::increment, {unary<UnaryExpression<3>>});
    same(Opcode::decrement, {unary<UnaryExpression<4>>});
    arithmetic(Opcode::add, node<BinaryExpression<5>>);
    arithmetic(Opcode::subtract, node<BinaryExpression<6>>);
    arithmetic(Opcode::multiply, node<BinaryExpression<7>>);
    arithmetic(Opcode::divide, node<BinaryExpression<8>>);
    integral(Opcode::remainder, node<BinaryExpression<9>>);
    using Complement = UnaryExpression<10>;
    row(Opcode::complement,
        {unary<Complement>, skip, unaryImm<Complement, std::int32_t>, unaryImm64<Complement, std::int64_t>},
        {unary<Complement>, skip, unaryImm<Complement, std::uint32_t>, unaryImm64<Complement, std::uint64_t>}, {});
    integral(Opcode::shiftRight, node<BinaryExpression<11>>);
    integral(Opcode::shiftLeft, node<BinaryExpression<12>>);
    integral(Opcode::bitAnd, node<BinaryExpression<13>>);
    integral(Opcode::bitOr, node<BinaryExpression<14>>);
    integral(Opcode::bitXor, node<BinaryExpression<15>>);
    // "!" reads its immediate unsigned whatever the word's type.
    using Not = UnaryExpression<16>;
    same(Opcode::logicalNot, {unary<Not>, skip, unaryImm<Not, std::uint32_t>, unaryImm64<Not, std::uint64_t>});
    arithmetic(Opcode::equal, node<BooleanExpression<17>>);
    arithmetic(Opcode::less, node<BooleanExpression<18>>);
    arithmetic(Opcode::greater, node<BooleanExpression<19>>);
    arithmetic(Opcode::notEqual, node<BooleanExpression<20>>);
    arithmetic(Opcode::lessEqual, node<BooleanExpression<21>>);
    arithmetic(Opcode::greaterEqual, node<BooleanExpression<22>>);
    arithmetic(Opcode::logicalAnd, node<AndLExpression>);
    arithmetic(Opcode::logicalOr, node<OrLExpression>);
    same(Opcode::jump, {jmp});
    // Only the signed type's stack form starts a switch; the other cells of this opcode are
    // skipped.
    row(Opcode::switchCase, {switchOp}, {}, {});
    // The word's type becomes a template argument here because a handler is a plain function
    // pointer and getField has to pass the type on to the node.
    row(Opcode::getField, {getField<typeI>}, {getField<typeU>}, {getField<typeF>});
    same(Opcode::getAttribute, {getAttribute});
    same(Opcode::getGlobal, {getGlobal});
    // The stack and immediate forms decode alike, since the argument count comes from the function
    // table and not from the form.
    same(Opcode::call, {call, skip, call});
    same(Opcode::mov, {mov});
    return table;
}

// Has to follow the body of makeHandlers, because a constant expression can only call a function
// that is already defined.
constexpr std::array<Decompiler::Handler, cellCount> Decompiler::handlers = makeHandlers();

} // namespace Db::Vm
