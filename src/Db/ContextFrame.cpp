/*
 * Shows a buffer through a field, which also supplies the type and database, and drops remembered
 * results whenever the buffer is replaced.
 */
#include "Db/ContextFrame.h"

#include "Db/Field.h"
#include "Db/Ids.h"
#include "Db/Type.h"

namespace Db {

ContextFrame::ContextFrame(const Rc::Pointer<Field>& field, const Bit::Buffer& buffer,
                           const Rc::Pointer<ContextFrame>& parent)
    : m_pField(field), m_buffer(buffer), m_pParent(parent)
{
    // Memo leaves value without an initializer, so this gives the numbers their first defined
    // contents.
    clearMemos();
}

ContextFrame::~ContextFrame() = default;

Rc::Pointer<Type> ContextFrame::getType() const
{
    return m_pField ? m_pField->getType() : nullptr;
}

void ContextFrame::setBuffer(const Bit::Buffer& buffer)
{
    m_buffer = buffer;
    // Resets this frame alone; frames below it keep their own buffers and memos.
    clearMemos();
}

Database* ContextFrame::getDatabase() const noexcept
{
    return m_pField ? m_pField->getDatabase() : nullptr;
}

void ContextFrame::clearMemos()
{
    m_offset = {false, 0};
    m_elementLength = {false, 0};
    m_length = {false, 0};
    m_elementCount = {false, 0};
    m_count = {false, 0};
    m_discriminator = {false, noId};
    m_value.valid = false;
    m_value.value.clear();
}

} // namespace Db
