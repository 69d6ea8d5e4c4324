// The values of record view frames: reading, writing and synthetic values.

#include "Db/View/ContextFrame.h"
#include "Db/View/ValueLayout.h"

#include "Db/Schema/Field.h"
#include "Db/Schema/Formula.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Lang/Exception.h"
#include "Lang/Throw.h"
#include "Lang/Trace.h"

#include <string>

namespace Db {

// Works the value out once and keeps it in m_value under the valueMemo bit, so later calls skip
// both the unpacking and the formula. A stored field is unpacked from m_buffer, a synthetic one
// with a fixed count of 1 is evaluated against m_pParent, and any other synthetic field gives an
// empty value.
Lang::Atom ContextFrame::getValue()
{
    if ((m_memos & valueMemo) != 0)
        return m_value;
    const Field& field = *m_pField;
    Lang::Atom value;
    if (!field.isSynthetic()) {
        // An empty buffer leaves the value empty, unless the field is fixed at length 0, where
        // there are no bits to wait for.
        if (m_buffer.length() != 0 || field.getFixedLength() == 0)
            value.unpack(storageKind(field), m_buffer, 0, m_buffer.length(), packFlags(field));
    } else if (field.getFixedCount() == 1) {
        const Rc::Pointer<Formula> formula = field.getSyntheticFormula();
        if (!formula) {
            const NameText& name = field.getName();
            Lang::trace("Db::ContextFrame::getValue", "Failed to load formula for field %.*s\n",
                        static_cast<int>(name.length()), name.data());
            // Returns before the memo is set, so the next call looks for the formula again. An
            // evaluation that throws is instead remembered as an empty value.
            return Lang::Atom();
        }
        try {
            const Lang::Atom result = formula->evaluate(m_pParent);
            if (result.kind() >= Lang::Atom::Bool && result.kind() <= Lang::Atom::StringUtf32)
                value = result.convert(storageKind(field));
        } catch (const Lang::Exception&) {
            value.clear();
        }
    }
    m_value = value;
    m_memos |= valueMemo;
    return value;
}

// Every check comes before the table is touched, so a refused member returns nullptr and displaces
// nothing.
const ContextFrame::PlainMember* ContextFrame::addPlainMember(std::int32_t id)
{
    if (!m_pField || isArray() || m_pField->getTypeClass() != TYPE_CLASS_STRUCT)
        return nullptr;
    const Rc::Pointer<Field> member = m_pField->getSubField(id);
    if (!member || !isMember(*member) || member->isSynthetic() || member->isPointer())
        return nullptr;
    const std::int32_t typeClass = member->getTypeClass();
    if (typeClass < TYPE_CLASS_BOOL || typeClass > TYPE_CLASS_FLOAT)
        return nullptr;
    PlainMember found;
    found.id = id;
    if (!plainMemberPlace(*member, found.offset, found.length))
        return nullptr;
    found.kind = storageKind(*member);
    found.flags = packFlags(*member);
    // The mask 3 covers bit order and byte order only: flags 4 (signed) still allow a raw read,
    // flags 2 (big-endian) do not.
    found.rawDouble = found.kind == Lang::Atom::Double && found.length == 64 && (found.flags & 3) == 0;
    found.rawOffset = found.rawDouble ? found.offset : unknown;
    found.known = true;
    // Ids that differ by a multiple of the table's size share a slot, so the returned pointer
    // describes this member only until another such id is added.
    PlainMember& slot = m_plainMembers[static_cast<std::uint32_t>(id) % m_plainMembers.size()];
    slot = found;
    return &slot;
}

void ContextFrame::unpackPlain(const PlainMember& place, Lang::Atom& value) const
{
    if ((place.flags & 3) == 0) {
        value.unpack(place.kind, m_buffer, place.offset, place.length, place.flags);
    } else {
        // High-to-low and big-endian fields are placed from the first byte
        // of the window they are read in: read them through a view of their
        // own bits, as their frames do.
        const Bit::Buffer bits = m_buffer.slice(place.offset, place.length, true);
        value.unpack(place.kind, bits, 0, bits.length(), place.flags);
    }
}

void ContextFrame::setValue(const Lang::Atom& value)
{
    const Field& field = *m_pField;
    if (field.isSynthetic()) {
        const NameText& name = field.getName();
        LANG_THROW("Db::ContextFrame::setValue",
                   Lang::Exception("Cannot set synthetic field " + std::string(name.data(), name.length())));
    }
    const Lang::Atom converted = value.convert(storageKind(field));
    const std::int32_t fixedLength = field.getFixedLength();
    // -1 marks a length that is not fixed and becomes atEnd; a fixed 12 stays 12.
    const std::uint32_t width = fixedLength == -1 ? Bit::Buffer::atEnd : static_cast<std::uint32_t>(fixedLength);
    const unsigned flags = packFlags(field);
    converted.pack(m_buffer, 0, width, flags, getLength());
}

// Goes through the member frame's own setValue, so a synthetic member throws here too.
void ContextFrame::setValueAt(std::uint32_t position, const Lang::Atom& value)
{
    getFieldAt(position, true)->setValue(value);
}

} // namespace Db
