/*
 * Turns the parser's postfix calls into one expression tree by way of a stack. Constants push
 * leaves, while operators, calls and switch parts pop what they need and push a single node, so a
 * complete formula ends as one entry. Each entry also carries the type for a following name
 * lookup, inherited from the entry beneath when none is given. The push count and the incomplete
 * flag are not reset between reads.
 */
#include "Db/Vm/Text/ExpressionReader.h"

#include "App/MessagePublisher.h"
#include "Db/Schema/Type.h"
#include "Db/Schema/TypeCache.h"
#include "Db/Tables/Database.h"
#include "Db/Vm/Code/FunctionId.h"
#include "Db/Vm/Code/Opcode.h"
#include "Db/Vm/Text/FormulaGrammar.h"
#include "Db/Vm/Text/Literals.h"
#include "Db/Vm/Text/Scanner.h"
#include "Db/Vm/Tree/AndLExpression.h"
#include "Db/Vm/Tree/BinaryExpression.h"
#include "Db/Vm/Tree/BooleanExpression.h"
#include "Db/Vm/Tree/CallExpression.h"
#include "Db/Vm/Tree/CastExpression.h"
#include "Db/Vm/Tree/GetAttributeExpression.h"
#include "Db/Vm/Tree/IfThenElseExpression.h"
#include "Db/Vm/Tree/OrLExpression.h"
#include "Db/Vm/Tree/SwitchExpression.h"
#include "Db/Vm/Tree/UnaryExpression.h"
#include "Lang/Exception.h"
#include "Lang/Throw.h"
#include "Rc/Heap.h"

#include <string>
#include <vector>

namespace Db::Vm {

namespace {

// The attribute numbers of GetAttributeExpression.
constexpr std::uint16_t sizeAttribute = 0;
constexpr std::uint16_t countAttribute = 2;
constexpr std::uint16_t indexAttribute = 3;

// Gives the location text for exceptions and messages; call passes its caller's name here, so an
// error names the operation that was invoked.
std::string function(const char* operation) { return std::string("Db::Vm::ExpressionReader::") + operation; }

} // namespace

ExpressionReader::ExpressionReader(const Rc::Pointer<Db::Database>& database, const Rc::Pointer<Db::TypeCache>& cache,
                                   const Rc::Pointer<Db::Type>& defaultType)
    : m_database(database), m_cache(cache), m_defaultType(defaultType)
{
}

// Members go in reverse order: the entries, the default type, the cache, the
// database.
ExpressionReader::~ExpressionReader() = default;

ExpressionPointer ExpressionReader::read(const char* text)
{
    // The parser calls back into this object while it runs, so the stack is filled by the time
    // yyparse returns. If a callback throws, the assignment is skipped and m_parseResult keeps its
    // earlier value.
    Scanner scanner(text);
    m_parseResult = yyparse(*this, scanner);
    return top();
}

// The parser's result alone is not enough: an accepted text may have had an unresolved name, or an
// operand that pushed nothing, leaving the stack with no entry.
bool ExpressionReader::succeeded() const { return m_parseResult == 0 && !m_incomplete && m_stack.size() == 1; }

void ExpressionReader::push(const ExpressionPointer& expression, const Rc::Pointer<Db::Type>& type)
{
    // The count never goes down on a pop, so it bounds the nodes built and not the stack's depth:
    // adding two constants costs three pushes though one entry remains. Push 1000 succeeds and
    // push 1001 throws.
    if (m_pushes >= maxPushes)
        LANG_THROW(function("push"), Lang::Exception("Formula expression is too large"));
    ++m_pushes;
    // currentType is evaluated before the new entry is added, so it gives the type of the entry
    // beneath, or the default type. An operator has already popped its operands by then, so its
    // result does not inherit their types.
    m_stack.push_back({expression, type ? type : currentType()});
}

ExpressionPointer ExpressionReader::pop()
{
    // An empty stack is not an error here; the null goes to the caller, and the node or counted
    // pointer that receives it decides whether to refuse it.
    if (m_stack.empty())
        return nullptr;
    ExpressionPointer expression = std::move(m_stack.back().expression);
    m_stack.pop_back();
    return expression;
}

ExpressionPointer ExpressionReader::top() const { return m_stack.empty() ? nullptr : m_stack.back().expression; }

Rc::Pointer<Db::Type> ExpressionReader::currentType() const
{
    return m_stack.empty() ? m_defaultType : m_stack.back().type;
}

Rc::Pointer<Db::Type> ExpressionReader::lookupById(const Rc::Pointer<Db::TypeCache>& cache, std::int32_t id)
{
    if (!cache)
        return nullptr;
    const auto found = cache->byId().find(id);
    return found == cache->byId().end() ? nullptr : found->second;
}

Rc::Pointer<Db::Type> ExpressionReader::lookupByName(const Rc::Pointer<Db::TypeCache>& cache,
                                                     const Db::NameText& name)
{
    if (!cache)
        return nullptr;
    // A linear scan in list order that passes over null entries, so with equal names the earlier
    // type wins.
    for (const Rc::Pointer<Db::Type>& type : cache->types())
        if (type && type->getName().compare(name) == 0)
            return type;
    return nullptr;
}

void ExpressionReader::publish(std::int32_t level, const Lang::String& location, const Lang::String& title,
                               const Lang::String& text)
{
    // The title itself is the test, so rewording it where it is published would change what
    // succeeded reports. The level plays no part: any other warning also marks the read
    // incomplete.
    if (title != "No type context available")
        m_incomplete = true;
    App::MessagePublisher::instance().publish(level, location, title, text);
}

void ExpressionReader::onError(const Db::Vm::Location& location, const char* message)
{
    // Later errors are still published but do not replace the first non-empty message.
    if (m_firstParserError.empty() && message != nullptr)
        m_firstParserError = message;
    // A message "syntax error" at columns 3 to 5 is published as "syntax error( 3, 5 )".
    publish(2, LANG_HERE(function("onError")), "Expression Parser Error",
            std::string(message != nullptr ? message : "") + "( " + std::to_string(location.first_column) + ", " +
                std::to_string(location.last_column) + " )");
}

void ExpressionReader::onIntegerConstant(const Lang::Atom& value)
{
    // Signedness selects the node's type and width selects the value's overload: an Int8 of 5 is
    // widened to 32 bits and tagged typeI, a Uint16 of 5 is widened and tagged typeU. Floating
    // kinds are handed on to onFloatingConstant.
    switch (value.kind()) {
    case Lang::Atom::Bool:
    case Lang::Atom::Int8:
    case Lang::Atom::Int16:
    case Lang::Atom::Int32:
        push(Rc::Heap<CastExpression>::create(value.getInt32(), typeI));
        break;
    case Lang::Atom::Int64:
        push(Rc::Heap<CastExpression>::create(value.getInt64(), typeI));
        break;
    case Lang::Atom::Uint8:
    case Lang::Atom::Uint16:
    case Lang::Atom::Uint32:
        push(Rc::Heap<CastExpression>::create(value.getUint32(), typeU));
        break;
    case Lang::Atom::Uint64:
        push(Rc::Heap<CastExpression>::create(value.getUint64(), typeU));
        break;
    case Lang::Atom::Float:
    case Lang::Atom::Double:
        onFloatingConstant(value);
        break;
    // Any other kind pushes nothing, so a following operator finds one operand fewer.
    default:
        break;
    }
}

void ExpressionReader::onFloatingConstant(const Lang::Atom& value)
{
    if (value.kind() == Lang::Atom::Float)
        push(Rc::Heap<CastExpression>::create(value.getFloat(), typeF));
    else if (value.kind() == Lang::Atom::Double)
        push(Rc::Heap<CastExpression>::create(value.getDouble(), typeF));
}

void ExpressionReader::onCharacterConstant(const Lang::Atom& value)
{
    push(Rc::Heap<CastExpression>::create(characterLiteral(value.string8()), typeI));
}

template <class Node>
void ExpressionReader::binary()
{
    // The two pops must stay separate statements, since C++ does not fix the order in which
    // function arguments are evaluated. For 7 - 2 the first pop yields 2, the second 7, and the
    // node is built as (7, 2).
    const ExpressionPointer right = pop();
    const ExpressionPointer left = pop();
    push(Rc::Heap<Node>::create(left, right));
}

template <class Node>
void ExpressionReader::unary()
{
    const ExpressionPointer operand = pop();
    push(Rc::Heap<Node>::create(operand));
}

// The opcode is a template argument, so each operator has its own node class and these methods
// differ only in that constant.
void ExpressionReader::onNegateExpression() { unary<UnaryExpression<code(Opcode::negate)>>(); }
void ExpressionReader::onComplementExpression() { unary<UnaryExpression<code(Opcode::complement)>>(); }
void ExpressionReader::onNotExpression() { unary<UnaryExpression<code(Opcode::logicalNot)>>(); }

void ExpressionReader::onAddExpression() { binary<BinaryExpression<code(Opcode::add)>>(); }
void ExpressionReader::onSubtractExpression() { binary<BinaryExpression<code(Opcode::subtract)>>(); }
void ExpressionReader::onMultiplyExpression() { binary<BinaryExpression<code(Opcode::multiply)>>(); }
void ExpressionReader::onDivideExpression() { binary<BinaryExpression<code(Opcode::divide)>>(); }
void ExpressionReader::onModuloExpression() { binary<BinaryExpression<code(Opcode::remainder)>>(); }
void ExpressionReader::onShiftRightExpression() { binary<BinaryExpression<code(Opcode::shiftRight)>>(); }
void ExpressionReader::onShiftLeftExpression() { binary<BinaryExpression<code(Opcode::shiftLeft)>>(); }
// The plain And, Or and Xor operations are bitwise; the logical forms are onLogicalAndExpression
// and onLogicalOrExpression, which build different nodes.
void ExpressionReader::onAndExpression() { binary<BinaryExpression<code(Opcode::bitAnd)>>(); }
void ExpressionReader::onOrExpression() { binary<BinaryExpression<code(Opcode::bitOr)>>(); }
void ExpressionReader::onXorExpression() { binary<BinaryExpression<code(Opcode::bitXor)>>(); }

void ExpressionReader::onEqualExpression() { binary<BooleanExpression<code(Opcode::equal)>>(); }
void ExpressionReader::onLessExpression() { binary<BooleanExpression<code(Opcode::less)>>(); }
void ExpressionReader::onGreaterExpression() { binary<BooleanExpression<code(Opcode::greater)>>(); }
void ExpressionReader::onNotEqualExpression() { binary<BooleanExpression<code(Opcode::notEqual)>>(); }
void ExpressionReader::onLessEqualExpression() { binary<BooleanExpression<code(Opcode::lessEqual)>>(); }
void ExpressionReader::onGreaterEqualExpression() { binary<BooleanExpression<code(Opcode::greaterEqual)>>(); }
void ExpressionReader::onLogicalAndExpression() { binary<AndLExpression>(); }
void ExpressionReader::onLogicalOrExpression() { binary<OrLExpression>(); }

void ExpressionReader::onConditionalExpression()
{
    // The three operands were pushed as condition, then, else, so they come off in the reverse
    // order.
    const ExpressionPointer elseBranch = pop();
    const ExpressionPointer thenBranch = pop();
    const ExpressionPointer condition = pop();
    // The node types its branches, not its condition, which an operand that
    // pushed nothing ("defined") leaves null: refused as the operators do.
    condition.operator->();
    push(Rc::Heap<IfThenElseExpression>::create(condition, thenBranch, elseBranch));
}

void ExpressionReader::attributeOf(std::uint16_t attribute)
{
    const ExpressionPointer operand = pop();
    push(Rc::Heap<GetAttributeExpression>::create(attribute, operand));
}

void ExpressionReader::onSizeofExpression() { attributeOf(sizeAttribute); }
void ExpressionReader::onGetFieldIndexExpression() { attributeOf(indexAttribute); }
void ExpressionReader::onGetFieldCountExpression() { attributeOf(countAttribute); }

void ExpressionReader::onGetThisIndexExpression()
{
    // Nothing is popped: the null operand stands for the formula's own record, unlike
    // onGetFieldIndexExpression, which takes its object from the stack.
    push(Rc::Heap<GetAttributeExpression>::create(indexAttribute, nullptr));
}

void ExpressionReader::onGetThisCountExpression()
{
    push(Rc::Heap<GetAttributeExpression>::create(countAttribute, nullptr));
}

void ExpressionReader::onDefaultCaseStatement()
{
    // Starts the switch from its end. With selector s and branches a, b and default c on the
    // stack, this replaces c by a node; onCaseList then takes the node and b, next the node and a,
    // and onSwitchExpression finally takes the node and s. The selector stays null until that last
    // step.
    const Rc::Pointer<SwitchExpression> node = Rc::Heap<SwitchExpression>::create(nullptr, nullptr);
    node->setDefault(pop());
    push(node);
}

void ExpressionReader::onCaseStatement(const Lang::Atom& caseValue)
{
    const Rc::Pointer<SwitchExpression> node = Rc::Heap<SwitchExpression>::create(nullptr, nullptr);
    // For a switch without a default the last case starts the node instead. addCase refuses a null
    // branch, so a branch that left the stack empty throws here.
    node->addCase(caseValue.getUint64(), pop());
    push(node);
}

void ExpressionReader::onCaseList(const Lang::Atom& caseValue)
{
    const ExpressionPointer popped = pop();
    // The cast gives null when the top entry is not a switch, and the first use of node then
    // throws. popped keeps the object referenced meanwhile.
    const Rc::Pointer<SwitchExpression> node(dynamic_cast<SwitchExpression*>(popped.get()));
    // The branch lies directly beneath the switch node, so it can be taken only after the node is
    // off the stack.
    const ExpressionPointer branch = pop();
    node->addCase(caseValue.getUint64(), branch);
    push(node);
}

void ExpressionReader::onSwitchExpression()
{
    const ExpressionPointer popped = pop();
    const Rc::Pointer<SwitchExpression> node(dynamic_cast<SwitchExpression*>(popped.get()));
    // The selector was pushed before all the branches, so it surfaces only once each case has been
    // folded into the node.
    const ExpressionPointer selector = pop();
    node->setSelector(selector);
    push(node);
}

void ExpressionReader::call(FunctionId id, const char* operation)
{
    const FunctionId::Info* info = FunctionId::getInfo(id);
    std::vector<ExpressionPointer> arguments(info->argumentCount);
    // Fills the arguments from last to first, matching the order of the pops. With two arguments
    // the index is 1, then 0; with none the test fails at once and nothing is popped.
    for (std::size_t at = arguments.size(); at-- > 0;) {
        // pop would return null on an empty stack, so the shortage is tested first. It can occur
        // even when the written count was right, if an argument pushed nothing. Arguments already
        // popped are not put back.
        if (m_stack.empty())
            LANG_THROW(function(operation), Lang::Exception(std::string("Not enough arguments to ") + info->name));
        arguments[at] = pop();
    }
    const Rc::Pointer<CallExpression> node = Rc::Heap<CallExpression>::create(id);
    // The array is in written order again, so the call node receives its first argument first.
    for (const ExpressionPointer& argument : arguments)
        node->appendArgument(argument);
    push(node);
}

void ExpressionReader::onFunctionCall(const Lang::Atom& name, const Lang::Atom& argumentCount)
{
    const std::string text = name.toString8();
    const FunctionId::Info* info = FunctionId::findByName(text);
    if (info == nullptr)
        LANG_THROW(function("onFunctionCall"), Lang::Exception("Function " + text + " not found"));
    // The counts must match exactly. For a function declared with 2 arguments, 1 written fails the
    // first test, 3 fails the second, and only 2 reaches call.
    const std::int64_t written = argumentCount.getInt64();
    if (written < info->argumentCount)
        LANG_THROW(function("onFunctionCall"), Lang::Exception("Not enough arguments to " + text));
    if (written > info->argumentCount)
        LANG_THROW(function("onFunctionCall"), Lang::Exception("Too many arguments to function " + text));
    call(FunctionId(static_cast<std::int32_t>(info->id)), "onFunctionCall");
}

// These numbers must stay in step with the ids that FunctionId::getInfo resolves, since the
// argument count and the name used in errors come from that entry. No written count is checked on
// this path; only an empty stack is caught.
void ExpressionReader::onLog10() { call(FunctionId(0), "onLog10"); }
void ExpressionReader::onPow() { call(FunctionId(1), "onPow"); }
void ExpressionReader::onSqrt() { call(FunctionId(2), "onSqrt"); }
void ExpressionReader::onSine() { call(FunctionId(6), "onSine"); }
void ExpressionReader::onCosine() { call(FunctionId(7), "onCosine"); }
void ExpressionReader::onTangent() { call(FunctionId(8), "onTangent"); }
void ExpressionReader::onArcSine() { call(FunctionId(9), "onArcSine"); }
void ExpressionReader::onArcCosine() { call(FunctionId(10), "onArcCosine"); }
void ExpressionReader::onArcTangent() { call(FunctionId(11), "onArcTangent"); }

} // namespace Db::Vm
