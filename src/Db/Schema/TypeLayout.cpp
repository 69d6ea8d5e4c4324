// The layout of a type: storage type, alignment and length of a value, the
// placing of a structure's members and the length of a union.

#include "Db/Schema/BuiltinType.h"
#include "Db/Schema/Field.h"
#include "Db/Schema/LayoutGeneration.h"
#include "Db/Schema/NestingDepth.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/Ids.h"
#include "Db/Storage/SystemEnumerations.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <vector>

namespace Db {

namespace {

// The cursor and lengths of the layout compare as unsigned numbers, so -1
// (a length the data decide) is larger than any other.
constexpr std::uint32_t unknown = 0xFFFFFFFF;

// Storage type by bytes 0 to 8 of an enumeration, counted from Int8 (signed)
// or Uint8 (unsigned).
constexpr std::int32_t enumerationWidth[9] = {0, 0, 1, 2, 2, 3, 3, 3, 3};

constexpr std::int32_t blobStorage = 15;

// value rounded up to a multiple of alignment; 0 means no rounding.
std::uint32_t roundUp(std::uint32_t value, std::uint32_t alignment)
{
    if (alignment == 0)
        return value;
    const std::uint32_t rest = value % alignment;
    return rest == 0 ? value : value + (alignment - rest);
}

// The whole length of built-in storage type id; 0 when there is none.
std::int32_t storageLength(std::int32_t id, Database* database)
{
    const Rc::Pointer<Type> storage = getBuiltinType(id, database);
    return storage ? storage->getLengthInBits() : 0;
}

// A run of bit fields sharing storage units: the storage type that opened it
// and the bits left in its unit.
struct BitFieldRun {
    std::int32_t storageType; // a built-in type id
    std::uint32_t remaining;  // bits still free
};

} // namespace

std::int32_t Type::getStorageType() const
{
    if (m_record.count != 1 || m_record.typeClass == TYPE_CLASS_STRUCT)
        return blobStorage;
    const std::int32_t id = m_record.id;
    if (id >= 0 && id <= 15)
        return id;
    if (id == 16 || id == 38)
        return 7;
    if (id == 17)
        return 8;
    if (isEnumeration() && m_record.length >= 0 && m_record.length <= 64) {
        const std::int32_t width = enumerationWidth[(m_record.length + 7) / 8];
        return isSigned() ? width + 1 : width + 5;
    }
    return blobStorage;
}

std::uint16_t Type::getAlignment()
{
    if (m_record.typeClass == TYPE_CLASS_STRING)
        return getCharType() == 9 ? 8 : getCharType() == 10 ? 16 : 32;
    if (m_record.ptr != 0)
        return static_cast<std::uint16_t>(getPointerWidth());
    if (isEnumeration()) {
        const Rc::Pointer<Type> storage = getBuiltinType(getStorageType(), m_database);
        return static_cast<std::uint16_t>(storage->getRecord().length);
    }
    if (isAggregate()) {
        if (m_record.packing == 1)
            return 1;
        const Mem::SharedPointer<FieldList> list = getFieldList();
        // A type that contains itself (stored rows may say so) is met again
        // through its members: it adds nothing there.
        if (list.get() == nullptr || m_aligning)
            return 1;
        const NestingDepth level(m_record.name, "Db::Type::getAlignment");
        m_aligning = true;
        std::uint16_t largest = 1;
        try {
            for (const Rc::Pointer<Field>& field : list->entries())
                largest = std::max(largest, field->getAlignment());
        } catch (...) {
            m_aligning = false;
            throw;
        }
        m_aligning = false;
        return largest;
    }
    return m_record.length == -1 ? 1 : static_cast<std::uint16_t>(m_record.length);
}

std::int32_t Type::getLengthInBits()
{
    if (m_layoutPending)
        calculateLength();
    const std::int64_t count = m_record.count;
    if (count == -1)
        return -1;
    if (m_record.ptr > 0)
        return static_cast<std::int32_t>(getPointerWidth() * count);
    if (m_record.ptr < 0)
        return getPointerWidth();
    if ((m_record.flags & TYPE_LENGTH_FIXED) != 0) {
        // Three 32-bit factors may pass 64 bits: wrapped like the stored word.
        const std::uint64_t unit = (m_record.flags & TYPE_LENGTH_UNIT_BYTES) != 0 ? 8 : 1;
        return static_cast<std::int32_t>(static_cast<std::uint64_t>(std::int64_t{m_record.length}) *
                                         static_cast<std::uint64_t>(count) * unit);
    }
    if ((m_record.flags & (TYPE_LENGTH_FIELD | TYPE_LENGTH_FORMULA | TYPE_LENGTH_INFERRED)) != 0 ||
        m_record.length == -1)
        return -1;
    std::uint32_t alignment = getAlignment();
    if (m_record.packing != 0 && m_record.packing < alignment)
        alignment = m_record.packing;
    const std::int64_t length = m_record.length;
    std::int64_t rounded = length;
    if (alignment != 0 && length % alignment != 0)
        rounded = length + (alignment - length % alignment);
    return static_cast<std::int32_t>(rounded * count);
}

void Type::calculateLength()
{
    if (!isAggregate())
        return;
    const NestingDepth level(m_record.name, "Db::Type::calculateLength");
    m_layoutPending = false;
    // The members' offsets are written below through their records.
    LayoutGeneration::advance();
    const Mem::SharedPointer<FieldList> list = getFieldList();
    // A copy: laying out a member may reach this type's list again.
    const FieldList::Entries members = list->entries();
    if (members.empty()) {
        setComputedLength(0);
        return;
    }
    if (isRecursive()) {
        setComputedLength(-1);
        return;
    }

    if (m_record.typeClass == TYPE_CLASS_UNION) {
        std::uint32_t length = static_cast<std::uint32_t>(members.front()->getFixedLength());
        for (std::size_t i = 1; i < members.size() && length != unknown; ++i) {
            const std::uint32_t member = static_cast<std::uint32_t>(members[i]->getFixedLength());
            if (isCUnion())
                length = std::max(length, member);
            else if (member != length)
                length = unknown;
        }
        setComputedLength(static_cast<std::int32_t>(length));
        return;
    }

    const std::uint32_t packing = m_record.packing;
    std::uint32_t cursor = 0; // the bit after the members placed so far
    std::vector<BitFieldRun> runs;
    for (const Rc::Pointer<Field>& field : members) {
        if (field->isSynthetic())
            continue;
        if (field->isOffsetFixed()) {
            const std::int32_t length = field->getFixedLength();
            const std::int32_t offset = field->getFixedOffset();
            // An overlay of unknown place or length leaves the end unknown.
            if (length == -1 || offset == -1)
                cursor = unknown;
            else
                cursor = std::max(cursor, static_cast<std::uint32_t>(offset) + static_cast<std::uint32_t>(length));
            continue;
        }
        if (field->isOffsetField() || field->isOffsetFormula()) {
            cursor = unknown;
            continue;
        }
        if (cursor == unknown) {
            field->editRecord().offset = -1;
            continue;
        }

        std::uint32_t offset = cursor;
        const std::int32_t storageType = field->getStorageType();
        const std::int32_t storageBits = storageLength(storageType, m_database);
        const std::uint32_t width = static_cast<std::uint32_t>(storageBits);
        const std::uint32_t length = static_cast<std::uint32_t>(field->getFixedLength());
        const std::uint32_t unit = std::min(packing, width);
        const bool bitField = field->isBitField();

        bool placed = false;
        while (bitField && !runs.empty() && packing != 1) {
            BitFieldRun& last = runs.back();
            const std::int32_t lastWidth = storageLength(last.storageType, m_database);
            if (lastWidth == storageBits && last.remaining >= length) {
                last.remaining -= length;
                placed = true;
                break;
            }
            if (last.remaining >= width) {
                offset = roundUp(cursor, unit);
                runs.push_back({storageType, width - length});
                for (std::size_t i = 0; i + 1 < runs.size(); ++i) {
                    const std::uint32_t runWidth = static_cast<std::uint32_t>(storageLength(runs[i].storageType, m_database));
                    if (runWidth == 0)
                        continue;
                    const std::uint32_t rest = (width + offset) % runWidth;
                    runs[i].remaining = rest == 0 ? 0 : runWidth - rest;
                }
                placed = true;
                break;
            }
            runs.pop_back();
        }
        if (!placed) {
            if (!runs.empty() && packing != 1) {
                offset = cursor + runs.front().remaining;
                if (runs.size() >= 2)
                    offset += runs.back().remaining;
                runs.clear();
            }
            if (bitField && packing != 1)
                runs.push_back({storageType, width - length});
            offset = roundUp(offset, std::min<std::uint32_t>(field->getAlignment(), packing));
        }
        field->editRecord().offset = static_cast<std::int32_t>(offset);
        cursor = length == unknown ? unknown : offset + length;
    }

    if (cursor != unknown)
        cursor = roundUp(cursor, std::min<std::uint32_t>(getAlignment(), packing));
    setComputedLength(static_cast<std::int32_t>(cursor));
}

bool Type::isRecursive()
{
    std::vector<const Type*> path;
    std::unordered_set<const Type*> cleared;
    return isContainedIn(path, cleared);
}

bool Type::wouldContainItself(const Field& field)
{
    if (field.isPointer())
        return false;
    const Rc::Pointer<Type> type = field.getType();
    if (!type)
        return false;
    std::vector<const Type*> path{this};
    std::unordered_set<const Type*> cleared;
    return type->isContainedIn(path, cleared);
}

bool Type::isContainedIn(std::vector<const Type*>& path, std::unordered_set<const Type*>& cleared)
{
    for (const Type* enclosing : path) {
        // New types have no id yet: they are the same only as objects.
        if (enclosing == this || (m_record.id != noId && enclosing->getId() == m_record.id))
            return true;
    }
    // A type walked before met no type on the path then; one on the path
    // now that it reaches would have been walked in it and met there. Without
    // this a struct nesting the next one twice, level after level, would be
    // walked once for every path through it.
    if (!isAggregate() || cleared.count(this) != 0)
        return false;
    const NestingDepth level(m_record.name, "Db::Type::isRecursive");
    path.push_back(this);
    const FieldList::Entries members = getFieldList()->entries();
    for (const Rc::Pointer<Field>& field : members) {
        if (field->isPointer())
            continue;
        const Rc::Pointer<Type> type = field->getType();
        if (type && type->isContainedIn(path, cleared)) {
            path.pop_back();
            return true;
        }
    }
    path.pop_back();
    cleared.insert(this);
    return false;
}

} // namespace Db
