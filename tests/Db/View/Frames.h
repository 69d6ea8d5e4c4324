#pragma once

// Record views over small types built in memory: buffers from bytes, members
// by name, and formulas of constants.

#include "Bit/Buffer.h"
#include "Db/Schema/Field.h"
#include "Db/Schema/Formula.h"
#include "Db/Schema/Schema.h"
#include "Db/Schema/Type.h"
#include "Db/View/ContextFrame.h"
#include "Db/View/Record.h"
#include "Rc/Heap.h"
#include "Variant/Atom.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Testing {

inline Bit::Buffer bytesBuffer(const std::vector<std::uint8_t>& bytes)
{
    return Bit::Buffer::fromBits(bytes.data(), static_cast<std::uint32_t>(bytes.size() * 8), 0);
}

// The top frame of a record of type over bytes.
inline Rc::Pointer<Db::ContextFrame> recordFrame(const Rc::Pointer<Db::Type>& type,
                                                 const std::vector<std::uint8_t>& bytes)
{
    return Rc::Heap<Db::Record>::create(type, bytesBuffer(bytes))->getFrame();
}

// The frame of the member named name.
inline Rc::Pointer<Db::ContextFrame> member(const Rc::Pointer<Db::ContextFrame>& frame, const char* name)
{
    return frame->getField(frame->getType()->findFieldByName(nameOf(name)));
}

// A value as text: "<empty>" for Empty.
inline std::string shown(const Lang::Atom& value)
{
    return value.kind() == Lang::Atom::Empty ? "<empty>" : value.toString8();
}

// Formulas: tag i and a 32-bit constant; one that divides by zero.
inline Rc::Pointer<Db::Formula> constantFormula(std::int32_t value)
{
    const Rc::Pointer<Db::Formula> formula = Rc::Heap<Db::Formula>::create(nullptr);
    formula->setInstructions({Db::Vm::Word::instruction(0, 0),
                              Db::Vm::Word::instruction(1, 0x10, 0, static_cast<std::uint32_t>(value))});
    return formula;
}

inline Rc::Pointer<Db::Formula> throwingFormula()
{
    const Rc::Pointer<Db::Formula> formula = Rc::Heap<Db::Formula>::create(nullptr);
    formula->setInstructions({Db::Vm::Word::instruction(0, 0), Db::Vm::Word::instruction(1, 0x10, 0, 1),
                              Db::Vm::Word::instruction(8, 0x10, 0, 0)});
    return formula;
}

// Gives field an id; lookups by id need one.
inline Rc::Pointer<Db::Field> withId(const Rc::Pointer<Db::Field>& field, std::int32_t id)
{
    field->editRecord().id = id;
    return field;
}

} // namespace Testing
