// Reads whose place the layout fixes, from places kept in the frame: members
// of members at any depth and array elements, of every scalar kind, read
// without the frames, fields and tagged values the frames make.

#include "Db/View/ContextFrame.h"
#include "Db/View/ReadPlace.h"
#include "Db/View/ValueLayout.h"

#include "Db/Schema/Field.h"
#include "Db/Schema/LayoutGeneration.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/Ids.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Variant/NumberCast.h"

#include <bit>
#include <cstring>

namespace Db {

namespace {

// The member id of holder's value, as getFieldById finds and accepts it;
// null for one it does not.
Rc::Pointer<Field> memberOf(const Field& holder, std::int32_t id)
{
    Rc::Pointer<Field> member = holder.getSubField(id);
    if (!member)
        return nullptr;
    const Rc::Pointer<Type> type = holder.getType();
    const std::int32_t owner = member->getRecord().parentId;
    const bool belongs = (type && member->getParentType().get() == type.get()) ||
                         (owner != noId && owner == holder.getTypeId());
    if (!belongs || member->isSynthetic() || member->isPointer())
        return nullptr;
    return member;
}

bool isScalar(const Field& field)
{
    const std::int32_t typeClass = field.getTypeClass();
    return typeClass >= TYPE_CLASS_BOOL && typeClass <= TYPE_CLASS_FLOAT;
}

// The bits a scalar kind's value is read into: the unit of its layout.
std::uint32_t unitOf(std::uint32_t kind)
{
    switch (kind) {
#define IVDB_UNIT_CASE(name, T)                                                                                \
    case Lang::Atom::name:                                                                                     \
        return sizeof(T) * 8;
        IVDB_UNIT_KINDS(IVDB_UNIT_CASE)
#undef IVDB_UNIT_CASE
    default:
        return 8;
    }
}

// Whether the value of kind over length bits with flags is read here
// straight from its bytes: low to high and little-endian, and a float or
// double only of its own width (the frames read any other as Empty).
bool readsDirectly(std::uint32_t kind, std::uint32_t length, unsigned flags)
{
    if ((flags & 3) != 0 || kind > Lang::Atom::Double)
        return false;
    if (kind == Lang::Atom::Float || kind == Lang::Atom::Double)
        return length == unitOf(kind);
    return true;
}

// The unit of kind, as its layout reads it from bits (zero above the bits
// read), as the slot of operand type type.
std::uint64_t slotOfUnit(std::uint32_t kind, std::uint64_t unit, std::uint8_t type)
{
    switch (kind) {
#define IVDB_UNIT_CASE(name, T)                                                                                \
    case Lang::Atom::name:                                                                                     \
        return slotAs(unitAs<T>(unit), type);
        IVDB_UNIT_KINDS(IVDB_UNIT_CASE)
#undef IVDB_UNIT_CASE
    default:
        return slotAs(unitAs<double>(unit), type);
    }
}

// The slot of an atom the frames read, as the evaluator pushes it.
std::uint64_t slotOfAtom(const Lang::Atom& value, std::uint8_t type)
{
    if (type == 0)
        return static_cast<std::uint64_t>(value.getInt64());
    if (type == 1)
        return value.getUint64();
    return std::bit_cast<std::uint64_t>(value.getDouble());
}

} // namespace

ContextFrame::KeptRead ContextFrame::placeRead(const ReadPath& path) const
{
    KeptRead read;
    read.path = path;
    read.member = path.depth == 1 ? memberKey(path.ids[0], path.indexed) : ~std::uint64_t{0};
    if (!m_pField || path.depth == 0 || path.depth > maxReadDepth)
        return read;
    // Each member lies at an offset within its holder's bits; a member that
    // reaches past them would be cut short by the holder's frame.
    Rc::Pointer<Field> holder = m_pField;
    std::uint32_t offset = 0;
    std::uint32_t room = unknown; // the holder's bits; the top frame's are its buffer's
    for (std::uint8_t k = 0; k < path.depth; ++k) {
        if (holder->getFixedCount() != 1 || holder->getTypeClass() != TYPE_CLASS_STRUCT)
            return read;
        const Rc::Pointer<Field> member = memberOf(*holder, path.ids[k]);
        std::uint32_t memberOffset = 0;
        if (!member || !followingOffset(*member, memberOffset))
            return read;
        const bool last = k + 1 == path.depth;
        std::uint32_t end = 0;
        if (last && path.indexed) {
            // An array of a fixed count and element length, elements one
            // after the other below the array's holder.
            const std::int32_t count = member->getFixedCount();
            const std::int32_t elementLength = member->getElementLength();
            if (count == -1 || count == 1 || elementLength <= 0 || member->isArrayOverlay() || !isScalar(*member))
                return read;
            read.length = static_cast<std::uint32_t>(elementLength);
            read.stride = read.length;
            read.count = static_cast<std::uint32_t>(count);
            const std::uint64_t last64 =
                std::uint64_t{memberOffset} + std::uint64_t{read.stride} * (read.count == 0 ? 0 : read.count - 1);
            end = last64 + read.length >= unknown ? unknown : static_cast<std::uint32_t>(last64 + read.length);
        } else {
            std::uint32_t length = 0;
            if (!plainMemberPlace(*member, memberOffset, length) || (last ? !isScalar(*member)
                                                                           : member->getTypeClass() != TYPE_CLASS_STRUCT))
                return read;
            read.length = length;
            end = memberOffset + length >= unknown ? unknown : memberOffset + length;
        }
        if (end == unknown || (room != unknown && end > room) || std::uint64_t{offset} + end >= unknown)
            return read;
        offset += memberOffset;
        if (last) {
            read.kind = storageKind(*member);
            read.flags = packFlags(*member);
            const std::uint32_t unit = unitOf(read.kind);
            read.width = read.length < unit ? read.length : unit;
            // A signed field narrower than its unit is sign-extended.
            read.sign = (read.flags & 4) != 0 && read.width < unit;
            read.direct = readsDirectly(read.kind, read.length, read.flags);
        } else {
            room = read.length;
            holder = member;
        }
    }
    read.offset = offset;
    if (!path.indexed)
        read.count = 1;
    read.placed = true;
    return read;
}

ContextFrame::LaidRead ContextFrame::layOut(const PlacedRead& read) const
{
    const KeptRead kept = placeRead(read.path);
    if (!kept.placed || !kept.direct || (read.stackIndex && !read.path.indexed))
        return {};
    // A raw double is read from the bits of a double or a float; any other
    // scalar from its unit's bytes, or as a field of its bits.
    if (read.rawDouble() && kept.kind != Lang::Atom::Double && kept.kind != Lang::Atom::Float)
        return {};
    LaidRead laid;
    laid.conversion = conversionOf(kept.kind, read.type);
    if (laid.conversion == 0)
        return {};
    laid.field = fieldConversionOf(laid.conversion, kept.sign);
    laid.width = static_cast<std::uint8_t>(kept.width);
    laid.whole = kept.width == unitOf(kept.kind);
    std::uint64_t first = kept.offset;
    std::uint64_t end = first + kept.length;
    if (read.stackIndex) {
        // Every element inside the buffer, each at whole bytes from the first.
        if (kept.count == 0 || kept.stride % 8 != 0)
            return {};
        laid.count = kept.count;
        laid.stride = kept.stride;
        end += std::uint64_t{kept.stride} * (kept.count - 1);
    } else if (read.path.indexed) {
        if (read.index >= kept.count)
            return {};
        first += std::uint64_t{read.index} * kept.stride;
        end = first + kept.length;
    }
    if (end >= unknown)
        return {};
    laid.offset = static_cast<std::uint32_t>(first);
    laid.end = static_cast<std::uint32_t>(end);
    return laid;
}

const ContextFrame::KeptRead& ContextFrame::keptRead(const ReadPath& path)
{
    const std::uint64_t generation = LayoutGeneration::current();
    if (generation != m_plainGeneration) [[unlikely]] {
        forgetPlainMembers();
        m_plainGeneration = generation;
    }
    std::array<KeptRead, 8>& kept = readTables().keptReads;
    for (std::uint8_t k = 0; k < m_keptReadCount; ++k)
        if (kept[k].path == path)
            return kept[k];
    // Placed before it is kept: a lookup may throw.
    const KeptRead read = placeRead(path);
    KeptRead& slot = kept[m_nextKeptRead];
    slot = read;
    m_nextKeptRead = static_cast<std::uint8_t>((m_nextKeptRead + 1) % kept.size());
    if (m_keptReadCount < kept.size())
        ++m_keptReadCount;
    return slot;
}

bool ContextFrame::readKept(const ReadPath& path, std::uint32_t index, std::uint8_t type, std::uint64_t& slot)
{
    if (!mayLayOutPlainMember())
        return false;
    return readAt(keptRead(path), path.indexed ? index : 0, type, slot);
}

bool ContextFrame::readUnpacked(const KeptRead& read, std::uint32_t offset, std::uint8_t type,
                                std::uint64_t& slot) const
{
    Lang::Atom value;
    if ((read.flags & 3) == 0) {
        value.unpack(read.kind, m_buffer, offset, read.length, read.flags);
    } else {
        // Placed from the first byte of its own bits, as its frame reads it.
        const Bit::Buffer bits = m_buffer.slice(offset, read.length, true);
        value.unpack(read.kind, bits, 0, bits.length(), read.flags);
    }
    if (static_cast<std::uint32_t>(value.kind()) > Lang::Atom::StringUtf32)
        return false;
    slot = slotOfAtom(value, type);
    return true;
}

bool ContextFrame::readAt(const KeptRead& read, std::uint32_t index, std::uint8_t type, std::uint64_t& slot) const
{
    // An unplaced read has no index, any other read index 0 or its elements'.
    if (index >= read.count)
        return false;
    const std::uint64_t first = read.offset + std::uint64_t{index} * read.stride;
    const std::uint32_t available = m_buffer.length();
    if (first + read.length > available)
        return false;
    const std::uint32_t offset = static_cast<std::uint32_t>(first);
    if (!read.direct) [[unlikely]]
        return readUnpacked(read, offset, type, slot);
    // Only the unit is read of a longer field, from the bytes it lies in.
    const std::uint32_t bit = m_buffer.dataBit() + offset;
    slot = slotOfUnit(read.kind, fieldBits(m_buffer.data() + bit / 8, bit % 8, read.width, read.sign), type);
    return true;
}

} // namespace Db
