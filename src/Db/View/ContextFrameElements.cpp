// The elements of an array frame: reaching one by index and walking to the
// next.

#include "Db/View/ContextFrame.h"

#include "Db/Schema/Field.h"
#include "Db/Schema/Formula.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/Ids.h"
#include "Lang/Exception.h"
#include "Lang/Throw.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace Db {

// Keeps at most width bytes of the array's name and appends the index in brackets, so "pt" with
// index 3 becomes "pt[3]". The brackets and digits come on top of width. A count-boolean field
// keeps the name it has.
void ContextFrame::renameElement(Field& element, std::uint32_t index, std::uint32_t width) const
{
    if (m_pField->isCountBoolean())
        return;
    // Made on the stack: an element is named at every lookup.
    const NameText& name = m_pField->getName();
    const std::size_t kept = std::min<std::size_t>(width, name.length());
    // A 32-bit index has at most ten digits, so to_chars cannot run out of room and its error code
    // needs no check.
    char digits[16];
    const char* const digitsEnd = std::to_chars(digits, digits + sizeof digits, index).ptr;
    const std::size_t written = static_cast<std::size_t>(digitsEnd - digits);
    char text[sizeof(NameText) + sizeof digits + 2];
    std::memcpy(text, name.data(), kept);
    text[kept] = '[';
    std::memcpy(text + kept + 1, digits, written);
    text[kept + 1 + written] = ']';
    element.editRecord().name.assignUtf8(text, kept + written + 2);
}

// Elements of known length are placed by arithmetic in one step. With an unknown length, element 0
// is built and getNextArrayField is called index times, so the cost grows with the index. A null
// result means that the element does not exist or cannot be located.
Rc::Pointer<ContextFrame> ContextFrame::getElement(std::uint32_t index, bool rename)
{
    const std::uint32_t offset = getOffset();
    if (offset == unknown)
        return nullptr;
    const std::uint32_t elementLength = getElementLength();

    std::uint32_t count;
    // Element 0 of a count-until array skips getCount and its bounds check at this point; the
    // marker is passed on as the element count instead.
    if (m_pField->isCountUntil() && index == 0) {
        count = untilCount;
    } else if (m_pField->isCountInferred() && elementLength == unknown) {
        // No bounds check is possible here, so the walk itself decides whether the element exists.
        count = unknown;
    } else {
        count = getCount();
        if (count != unknown && index >= count)
            return nullptr;
    }

    // Held in 64 bits because the product below can exceed 32: index 70000 with length 65536 gives
    // 4587520000. The comparison with unknown rejects such a value before the cast narrows it.
    std::uint64_t elementOffset = offset;
    // Elements of unknown length are found by walking from element 0.
    std::uint32_t first = 0;
    if (elementLength != unknown) {
        if (count == unknown) {
            count = getCount();
            if (index >= count)
                return nullptr;
        }
        // Overlay elements all start at the array's own offset. Otherwise offset 64, length 16 and
        // index 3 give 112.
        if (!m_pField->isArrayOverlay())
            elementOffset += std::uint64_t{index} * elementLength;
        // As the walk of the next element ends there: a count the data give
        // hands out no elements beyond the bits that hold them.
        if (elementOffset >= unknown || (elementLength != 0 && elementOffset >= elementBuffer().length()))
            return nullptr;
        first = index;
    }

    const Rc::Pointer<Field> field =
        m_pField->createElement(m_pField->getName(), getType(), static_cast<std::uint32_t>(elementOffset),
                                elementLength, static_cast<std::int32_t>(first), static_cast<std::int32_t>(count));
    if (rename)
        renameElement(*field, first, 256);
    // The element's frame is given the array's parent as its parent, not the array frame.
    Rc::Pointer<ContextFrame> frame = createChild(field, m_pParent, elementBuffer());
    if (elementLength != unknown)
        return frame;

    std::uint32_t length = frame->getLength();
    if (length == unknown)
        length = frame->m_buffer.length();
    field->editRecord().length = static_cast<std::int32_t>(length);
    // Passing false for createNew moves this one frame and field along instead of allocating at
    // each step. A null from the walk ends the loop and is returned.
    for (std::uint32_t i = 0; i < index && frame; ++i)
        frame = getNextArrayField(frame, rename, false);
    return frame;
}

// Must be called on the array's frame, with current being one of its elements. With createNew
// false, current itself is changed and returned, so anyone else holding it sees it move; with
// true, a copied field and a new frame are used. Null marks the end of the walk, while misuse
// throws.
Rc::Pointer<ContextFrame> ContextFrame::getNextArrayField(const Rc::Pointer<ContextFrame>& current, bool rename,
                                                          bool createNew)
{
    if (!isArray())
        LANG_THROW("Db::ContextFrame::getNextArrayField", Lang::Exception("Invalid call on non-array field"));
    if (!current)
        return nullptr;
    const Rc::Pointer<Field> currentField = current->m_pField;
    if (!currentField || currentField->getId() != m_pField->getId())
        LANG_THROW("Db::ContextFrame::getNextArrayField", Lang::Exception("Invalid array element field"));

    if (current->getCountAttribute() == untilCount) {
        // The owner holds the array field with its formula; a field made in
        // memory has no id to find it by and holds the formula itself.
        Rc::Pointer<Field> arrayField;
        const Rc::Pointer<Type> owner = m_pField->getParentType();
        if (owner && currentField->getId() != noId)
            arrayField = owner->findFieldById(currentField->getId());
        if (!arrayField)
            arrayField = m_pField;
        const Rc::Pointer<Formula> formula = arrayField->getCountUntilFormula();
        if (!formula)
            LANG_THROW("Db::ContextFrame::getNextArrayField",
                       Lang::Exception("Count until formula could not be loaded"));
        // The formula is evaluated against the current element, so the element that satisfies it
        // is still part of the array and is the last one.
        if (formula->evaluate(current).getBool())
            return nullptr;
    }

    const std::uint32_t next = static_cast<std::uint32_t>(currentField->getElementIndex()) + 1;
    const std::int32_t elementCount = currentField->getElementCount();
    // With a count of 3, stepping on from element 2 gives next = 3 and ends the walk.
    if (static_cast<std::uint32_t>(elementCount) != unknown && next >= static_cast<std::uint32_t>(elementCount))
        return nullptr;
    const Bit::Buffer buffer = elementBuffer();
    // Elements that take no bits never reach the buffer's end.
    if (next >= std::max<std::uint64_t>(minElementCap, std::uint64_t{buffer.length()} + 1))
        return nullptr;

    const std::uint32_t currentOffset = current->getOffset();
    if (currentOffset == unknown)
        return nullptr;
    std::uint64_t nextOffset = currentOffset;
    if (!m_pField->isArrayOverlay()) {
        // The next element starts where this one ends, so elements may differ in length: offset 40
        // and length 24 lead to 64. Without a length there is no next start.
        const std::uint32_t currentLength = current->getLength();
        if (currentLength == unknown)
            return nullptr;
        nextOffset += currentLength;
    }
    if (nextOffset >= unknown)
        return nullptr;
    const std::uint32_t elementLength = getElementLength();
    // Only an element whose length is known to be zero may start at or past the buffer's end.
    if (nextOffset >= buffer.length() && elementLength != 0)
        return nullptr;

    // Without createNew this is the current element's own field, and the edits below overwrite its
    // record. The current offset and length therefore have to be read before this point.
    const Rc::Pointer<Field> field = createNew ? currentField->copyElement(getType()) : currentField;
    if (rename)
        renameElement(*field, next, 248);
    FieldRecord& record = field->editRecord();
    record.offset = static_cast<std::int32_t>(nextOffset);
    record.length = static_cast<std::int32_t>(elementLength);
    record.count = 1;
    field->setElement(static_cast<std::int32_t>(next), elementCount);

    const std::uint32_t offset = static_cast<std::uint32_t>(nextOffset);
    Rc::Pointer<ContextFrame> frame;
    if (createNew) {
        frame = createChild(field, m_pParent, buffer);
    } else {
        current->setBuffer(buffer.slice(offset, elementLength, true));
        // Its field now records the next element.
        current->forgetPlainMembers();
        frame = current;
    }
    if (elementLength == unknown) {
        // The length can be measured only once the frame stands at the new offset, so the record
        // first takes the unknown length and is corrected here.
        const std::uint32_t length = frame->getLength();
        field->editRecord().length = static_cast<std::int32_t>(length);
        // The moved element shows its own bits, as a new one would.
        if (!createNew && length != unknown)
            frame->setBuffer(buffer.slice(offset, length, true));
    }
    return frame;
}

} // namespace Db
