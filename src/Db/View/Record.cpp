/*
 * Wraps a single top frame and forwards type, buffer and member writes to it, keeping no other
 * state. Both constructors end in topFrame, the shorter one by way of a new buffer.
 */
#include "Db/View/Record.h"

#include "Db/Schema/Field.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/RecordText.h"
#include "Rc/Heap.h"

namespace Db {

namespace {

// A null type is accepted here: the field then gets an empty name.
Rc::Pointer<ContextFrame> topFrame(const Rc::Pointer<Type>& type, const Bit::Buffer& buffer)
{
    const NameText name = type ? type->getName() : NameText();
    return Rc::Heap<ContextFrame>::create(Field::create(name, type), buffer, nullptr);
}

} // namespace

Record::Record(const Rc::Pointer<Type>& type) : Record(type, Bit::Buffer()) {}

Record::Record(const Rc::Pointer<Type>& type, const Bit::Buffer& buffer) : m_pFrame(topFrame(type, buffer)) {}

Record::~Record() = default;

Rc::Pointer<Type> Record::getType() const
{
    return m_pFrame->getType();
}

Bit::Buffer Record::getBuffer() const
{
    return m_pFrame->getBuffer();
}

void Record::setValueAt(std::uint32_t position, const Lang::Atom& value)
{
    m_pFrame->setValueAt(position, value);
}

} // namespace Db
