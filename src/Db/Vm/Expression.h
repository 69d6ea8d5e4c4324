#pragma once

#include "Lang/TypeName.h"
#include "Rc/IRefCount.h"
#include "Rc/Pointer.h"

#include <cstdint>
#include <iosfwd>

namespace Db::Vm {

// A node of a formula expression tree. Nodes are counted objects made through
// Rc::Heap<T>::create and held by Rc::Pointer; a node holds a reference on
// each of its operands, and trees may share nodes, so a node never assumes it
// has a single parent.
//
// Each node yields a value of one operand type (typeI < typeU < typeF, Word.h)
// and prints itself as formula text. The text is also the key by which the
// compiler recognises reads a formula makes more than once, so equal texts
// must mean equal values.
class Expression : public Rc::IRefCount {
public:
    Expression(const Expression&) = delete;
    Expression& operator=(const Expression&) = delete;

    // The operand type of the node's value.
    virtual std::uint8_t getType() const = 0;

    // Writes the node as formula text; returns stream. A null operand met on
    // the way throws Rc::Pointer's Lang::NullPointerException.
    virtual std::ostream& print(std::ostream& stream) const = 0;

    // How tightly the node binds when printed as an operand; smaller binds
    // tighter.
    virtual std::int32_t precedence() const = 0;

protected:
    Expression() = default;
    ~Expression() = default;
};

LANG_TYPE_NAME(Expression, "class Db::Vm::Expression")

using ExpressionPointer = Rc::Pointer<Expression>;

} // namespace Db::Vm
