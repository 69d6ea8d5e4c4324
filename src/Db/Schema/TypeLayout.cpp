// The layout of a type: storage type, alignment and length of a value, the
// placing of a structure's members and the length of a union.

#include "Db/Schema/BuiltinType.h"
#include "Db/Schema/Field.h"
#include "Db/Schema/LayoutGeneration.h"
#include "Db/Schema/NestingDepth.h"
#include "Db/Schema/ShapeGeneration.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/Ids.h"
#include "Db/Storage/SystemEnumerations.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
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
    return builtinLengthInBits(id, database);
}

// A number of its own for each containment walk, for the marks of the
// types it cleared.
std::uint64_t nextWalk() noexcept
{
    static std::atomic<std::uint64_t> walks{0};
    return walks.fetch_add(1, std::memory_order_relaxed) + 1;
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
    if (isEnumeration())
        return static_cast<std::uint16_t>(builtinRecordLength(getStorageType()));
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
    if (!m_layoutPending && m_laidOutAt == ShapeGeneration::current() && NestingDepth::fits(m_layoutLevels)) {
        NestingDepth::noteReach(m_layoutLevels);
        markPlacedMembers();
        return;
    }
    m_layoutPending = false;
    // The members' offsets are written below through their records.
    LayoutGeneration::advance();
    const std::uint64_t start = ShapeGeneration::current();
    std::int32_t length;
    std::uint32_t levels;
    {
        const NestingDepth::Reach reach;
        length = layOutMembers();
        levels = reach.levels();
    }
    // A layout that loaded a list or laid out a member type again on the
    // way is done once more when next asked; its own length is no change.
    const bool kept = ShapeGeneration::current() == start;
    setComputedLength(length);
    if (kept) {
        m_laidOutAt = ShapeGeneration::current();
        m_layoutLevels = levels;
    }
}

void Type::markPlacedMembers()
{
    if (!m_layoutPlaced)
        return;
    const Mem::SharedPointer<FieldList> list = getFieldList();
    for (const Rc::Pointer<Field>& field : list->entries()) {
        if (!field || field->isSynthetic() || field->isOffsetFixed() || field->isOffsetField() ||
            field->isOffsetFormula())
            continue;
        field->placeAt(field->getRecord().offset);
    }
}

std::int32_t Type::layOutMembers()
{
    m_layoutPlaced = false;
    const Mem::SharedPointer<FieldList> list = getFieldList();
    // A copy: laying out a member may reach this type's list again.
    const FieldList::Entries members = list->entries();
    if (members.empty())
        return 0;
    if (isRecursive())
        return -1;

    if (m_record.typeClass == TYPE_CLASS_UNION) {
        std::uint32_t length = static_cast<std::uint32_t>(members.front()->getFixedLength());
        for (std::size_t i = 1; i < members.size() && length != unknown; ++i) {
            const std::uint32_t member = static_cast<std::uint32_t>(members[i]->getFixedLength());
            if (isCUnion())
                length = std::max(length, member);
            else if (member != length)
                length = unknown;
        }
        return static_cast<std::int32_t>(length);
    }
    m_layoutPlaced = true;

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
            field->placeAt(-1);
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
        field->placeAt(static_cast<std::int32_t>(offset));
        cursor = length == unknown ? unknown : offset + length;
    }

    if (cursor != unknown)
        cursor = roundUp(cursor, std::min<std::uint32_t>(getAlignment(), packing));
    return static_cast<std::int32_t>(cursor);
}

bool Type::isRecursive()
{
    if (m_containmentAt == ShapeGeneration::current() && NestingDepth::fits(m_containmentLevels)) {
        NestingDepth::noteReach(m_containmentLevels);
        return m_recursive;
    }
    const std::uint64_t start = ShapeGeneration::current();
    std::vector<const Type*> path;
    std::vector<Type*> cleared;
    bool recursive;
    std::uint32_t levels;
    {
        const NestingDepth::Reach reach;
        recursive = isContainedIn(path, cleared, nextWalk());
        levels = reach.levels();
    }
    // A walk that loaded a list on the way is done again when next asked.
    if (ShapeGeneration::current() != start)
        return recursive;
    // No type walked reaches a type on a path through it, so none contains
    // itself: each walked alone would answer the same.
    if (!recursive) {
        for (Type* walked : cleared) {
            walked->m_containmentAt = start;
            walked->m_recursive = false;
        }
    }
    m_containmentAt = start;
    m_recursive = recursive;
    m_containmentLevels = levels;
    return recursive;
}

bool Type::wouldContainItself(const Field& field)
{
    if (field.isPointer())
        return false;
    const Rc::Pointer<Type> type = field.getType();
    if (!type)
        return false;
    std::vector<const Type*> path{this};
    std::vector<Type*> cleared;
    return type->isContainedIn(path, cleared, nextWalk());
}

bool Type::isContainedIn(std::vector<const Type*>& path, std::vector<Type*>& cleared, std::uint64_t walk)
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
    if (!isAggregate())
        return false;
    if (m_clearedInWalk == walk) {
        // Its walk stands for walking it here, levels and all.
        NestingDepth::noteReach(m_containmentLevels);
        return false;
    }
    const NestingDepth::Reach reach;
    const NestingDepth level(m_record.name, "Db::Type::isRecursive");
    path.push_back(this);
    // The list and the member types as held, counted only where they are
    // loaded here: a walk changes no list and drops no type, and each is
    // held (by this type, by its member) while it is walked.
    Mem::SharedPointer<FieldList> loadedList;
    const FieldList* list = m_fieldList.get();
    if (list == nullptr) {
        loadedList = getFieldList();
        list = loadedList.operator->();
    }
    for (std::size_t at = 0; at < list->entries().size(); ++at) {
        // A gap throws as the member access of the list entry does.
        const Field& field = *list->entries()[at].operator->();
        Type* type = field.heldType();
        Rc::Pointer<Type> loadedType;
        if (type == nullptr) {
            if (field.isPointer())
                continue;
            loadedType = field.getType();
            type = loadedType.get();
        } else if (field.isPointerField() || type->getRecord().ptr != 0) {
            continue;
        }
        if (type != nullptr && type->isContainedIn(path, cleared, walk)) {
            path.pop_back();
            return true;
        }
    }
    path.pop_back();
    m_clearedInWalk = walk;
    cleared.push_back(this);
    m_containmentLevels = reach.levels();
    return false;
}

} // namespace Db
