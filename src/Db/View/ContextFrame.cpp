// The record view's frames: construction, members, unions and paths.

#include "Db/View/ContextFrame.h"

#include "Db/Schema/DeferredRelease.h"
#include "Db/Schema/Field.h"
#include "Db/Schema/Formula.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/Catalogue.h"
#include "Db/Storage/Ids.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Tables/Database.h"
#include "Lang/Exception.h"
#include "Lang/Throw.h"
#include "Rc/Heap.h"

#include <memory>
#include <string>
#include <vector>

namespace Db {

namespace {

constexpr std::int32_t voidTypeId = BuiltinTypeId::Void;

// Copies by length, because a name that fills its whole field has no zero byte at its end.
std::string text(const NameText& name)
{
    return std::string(name.data(), name.length());
}

} // namespace

ContextFrame::ContextFrame(const Rc::Pointer<Field>& field, const Bit::Buffer& buffer,
                           const Rc::Pointer<ContextFrame>& parent)
    : m_pField(field), m_buffer(buffer), m_pParent(parent), m_discriminator(noId)
{
}

// The window is the parent's, not yet cut to the field's place; createChild does that cutting.
ContextFrame::ContextFrame(const Rc::Pointer<Field>& field, const Rc::Pointer<ContextFrame>& parent)
    : ContextFrame(field, parent ? parent->m_buffer : Bit::Buffer(), parent)
{
}

ContextFrame::~ContextFrame()
{
    // A frame may lie as deep below its top as the schema nests: the parent
    // goes after it, not inside its destructor.
    DeferredRelease release;
    release.keep(m_pParent);
    release.keep(m_pField);
}

Rc::Pointer<Type> ContextFrame::getType() const
{
    return m_pField ? m_pField->getType() : nullptr;
}

Database* ContextFrame::getDatabase() const noexcept
{
    return m_pField ? m_pField->getDatabase() : nullptr;
}

Rc::Pointer<Format> ContextFrame::getFormat() const { return m_pField ? m_pField->getFormat() : nullptr; }

// Cuts in two steps because the length may depend on bits that start at the offset. For a field at
// offset 32 with length 16 in a parent of 96 bits, the view first covers bits 32 to 95, the length
// is worked out over those, and the view then shrinks to bits 32 to 47. Each setBuffer clears the
// memos, so those that still hold are saved before it and put back after.
Rc::Pointer<ContextFrame> ContextFrame::createChild(const Rc::Pointer<Field>& field,
                                                    const Rc::Pointer<ContextFrame>& parent,
                                                    const Bit::Buffer& parentBuffer, std::uint32_t knownOffset)
{
    const Rc::Pointer<ContextFrame> child = Rc::Heap<ContextFrame>::create(field, parentBuffer, parent);
    // The offset a walk of the members before it handed on is the one the
    // child would work out itself.
    if (knownOffset != unknown && !LayoutExhaustion::reached()) {
        child->m_offset = knownOffset;
        child->m_memos = offsetMemo;
    }
    const std::uint32_t offset = knownOffset != unknown ? knownOffset : child->getOffset();
    // The offset follows from the parent alone; what else the length worked
    // out holds as well over the bits it is cut to, unless it read the
    // child's own bits.
    const std::uint8_t offsetKept = child->m_memos & offsetMemo;
    child->setBuffer(parentBuffer.slice(offset, Bit::Buffer::toEnd, true));
    // setBuffer clears only the memo bits; m_offset still has its number, so setting the bit again
    // is enough.
    child->m_memos = offsetKept;
    // Cleared so that the flag tells only what the getLength call below reads.
    child->m_ownBitsRead = false;
    const std::uint32_t length = child->getLength();
    // A frame without a parent lays its elements out in its own bits; the
    // members kept below the child were over its uncut bits.
    const std::uint8_t kept =
        child->m_ownBitsRead || !parent ? offsetKept : child->m_memos & ~(valueMemo | membersMemo);
    child->setBuffer(child->m_buffer.slice(0, length, true));
    child->m_memos = kept;
    return child;
}

// Either rebuilds the child from quantities kept earlier or lays it out with createChild and keeps
// them. The write count and the layout generation are read before the layout starts, so that a
// change during it shows up afterwards.
Rc::Pointer<ContextFrame> ContextFrame::memberChild(const Rc::Pointer<Field>& field, std::uint32_t knownOffset)
{
    const Rc::Pointer<ContextFrame> self(this);
    const std::uint32_t writes = m_buffer.blockWrites();
    const std::uint64_t generation = LayoutGeneration::current();
    // Positions 2 and 10 both fall in slot 2; the later one replaces the earlier, and the field
    // comparison below tells them apart.
    const std::size_t slot = static_cast<std::uint32_t>(field->getRecord().position) % KeptMembers::slots;
    const bool hold = (m_memos & membersMemo) != 0 && m_pMembers->writes == writes &&
                      m_pMembers->generation == generation;
    if (hold && !LayoutExhaustion::reached()) {
        const KeptMember& kept = m_pMembers->members[slot];
        // Quantities worked out below 3 levels serve at 3 levels or fewer. Deeper down a fresh
        // layout might hit the depth limit and answer unknown, so it has to be worked out again.
        if (kept.field == field && NestingDepth::levels() <= kept.levels) {
            const Rc::Pointer<ContextFrame> child = Rc::Heap<ContextFrame>::create(field, m_buffer, self);
            child->setBuffer(m_buffer.slice(kept.offset, Bit::Buffer::toEnd, true));
            child->setBuffer(child->m_buffer.slice(0, kept.length, true));
            child->m_offset = kept.offset;
            child->m_elementLength = kept.elementLength;
            child->m_length = kept.length;
            child->m_elementCount = kept.elementCount;
            child->m_count = kept.count;
            child->m_discriminator = kept.discriminator;
            // Set after both cuts, since setBuffer would clear the bits.
            child->m_memos = kept.memos;
            return child;
        }
    }
    const std::uint32_t refusals = LayoutExhaustion::refusals();
    const std::uint32_t levels = NestingDepth::levels();
    const Rc::Pointer<ContextFrame> child = createChild(field, self, m_buffer, knownOffset);
    // A child whose length was read from its own bits has lost lengthMemo in createChild, so the
    // test below leaves it unkept.
    const std::uint8_t memos = child->m_memos;
    // Writes made meanwhile (a formula writes nothing, but a block may be
    // shared) leave nothing to keep.
    if ((memos & (offsetMemo | lengthMemo)) != (offsetMemo | lengthMemo) || writes == 0 ||
        m_buffer.blockWrites() != writes || LayoutExhaustion::refusals() != refusals)
        return child;
    // While m_pMembers is null hold is false, so the generation is not read through it.
    if (!hold || m_pMembers->generation != LayoutGeneration::current()) {
        if (!m_pMembers)
            m_pMembers = std::make_unique<KeptMembers>();
        // One pair of stamps covers all slots. Without emptying them, entries from older bits or
        // an older schema would pass as current under the new stamps.
        for (KeptMember& member : m_pMembers->members)
            member.field = nullptr;
        m_pMembers->writes = writes;
        m_pMembers->generation = LayoutGeneration::current();
        m_memos |= membersMemo;
    }
    KeptMember& kept = m_pMembers->members[slot];
    kept.field = field;
    kept.offset = child->m_offset;
    kept.elementLength = child->m_elementLength;
    kept.length = child->m_length;
    kept.elementCount = child->m_elementCount;
    kept.count = child->m_count;
    kept.discriminator = child->m_discriminator;
    // The level from before the layout, which is what the next call compares with its own.
    kept.levels = levels;
    kept.memos = memos;
    return child;
}

Bit::Buffer ContextFrame::elementBuffer() const
{
    return m_pParent ? m_pParent->m_buffer : m_buffer;
}

// Tries the bound owner object first, then the ids, which also match when the field is bound to
// another object of the same type or to none.
bool ContextFrame::isMember(const Field& field) const
{
    const Rc::Pointer<Type> type = getType();
    if (type && field.getParentType().get() == type.get())
        return true;
    const std::int32_t owner = field.getRecord().parentId;
    // Without the noId test, a field and a type that both lack an id would count as belonging
    // together.
    return owner != noId && owner == m_pField->getTypeId();
}

bool ContextFrame::isUnion() const
{
    return m_pField->getTypeClass() == TYPE_CLASS_UNION;
}

bool ContextFrame::isArray() const
{
    // A fixed count of 0, or one the schema leaves open, makes an array too; only exactly 1 is a
    // single value.
    return m_pField->getFixedCount() != 1;
}

Rc::Pointer<ContextFrame> ContextFrame::getField(const Rc::Pointer<Field>& field)
{
    if (!field)
        return nullptr;
    const bool array = isArray();
    const std::int32_t typeClass = m_pField->getTypeClass();
    if (typeClass != TYPE_CLASS_STRUCT && !array && typeClass != TYPE_CLASS_UNION)
        LANG_THROW("Db::ContextFrame::getField", Lang::Exception("No sub-fields available"));

    if (array) {
        // Fields made in memory share no id: only a made element counts.
        const bool element = field->getId() == m_pField->getId() &&
                             (field->getId() != noId || field->getElementIndex() != -1);
        if (element)
            return createChild(field, m_pParent, elementBuffer());
        if (!isMember(*field))
            LANG_THROW("Db::ContextFrame::getField", Lang::Exception("Invalid array field"));
        // A member of the element type asked of the array itself means that member in element 0,
        // so the lookup starts over there.
        const Rc::Pointer<ContextFrame> first = getFieldAt(0, true);
        if (!first)
            LANG_THROW("Db::ContextFrame::getField", Lang::Exception("Default to array element 0 failed"));
        return first->getField(field);
    }

    if (!isMember(*field)) {
        const Rc::Pointer<Type> type = getType();
        LANG_THROW("Db::ContextFrame::getField",
                   Lang::Exception("Field " + text(field->getName()) + " is not a member of " +
                                   (type ? text(type->getName()) : std::string())));
    }
    if (typeClass == TYPE_CLASS_UNION) {
        const std::int32_t discriminator = getDescriminator();
        const std::int32_t defaultField = getType()->getDefaultField();
        // With conditions 1 and 2 and a discriminator of 2, the second member is laid out. The
        // default member passes for any discriminator, and the noId test keeps members without id
        // from matching a type that has no default.
        const bool chosen = field->getCondition() == discriminator ||
                            (defaultField != noId && field->getId() == defaultField);
        if (!chosen)
            return Rc::Heap<ContextFrame>::create(field, m_buffer.slice(0, 0, true), Rc::Pointer<ContextFrame>(this));
    }
    return memberChild(field);
}

Rc::Pointer<ContextFrame> ContextFrame::getFieldAt(std::uint32_t index, bool rename)
{
    if (isArray())
        return getElement(index, rename);
    // An index without a member gives a null field, which getField hands back as null.
    return getField(m_pField->getSubFieldAt(index));
}

Rc::Pointer<ContextFrame> ContextFrame::getFieldById(std::int32_t id)
{
    return getField(m_pField->getSubField(id));
}

Rc::Pointer<ContextFrame> ContextFrame::getActiveField()
{
    if (!isUnion())
        LANG_THROW("Db::ContextFrame::getActiveField", Lang::Exception("Can only get active field of Union"));
    if (isArray()) {
        const Rc::Pointer<ContextFrame> first = getFieldAt(0, true);
        if (!first)
            LANG_THROW("Db::ContextFrame::getActiveField", Lang::Exception("Default to array element 0 failed"));
        return first->getActiveField();
    }
    // The member found goes straight to memberChild, without the membership and choice tests of
    // getField.
    const Rc::Pointer<Field> member = m_pField->getUnionMember(getDescriminator());
    if (!member)
        return nullptr;
    return memberChild(member);
}

std::int32_t ContextFrame::getDescriminator()
{
    if (!isUnion())
        LANG_THROW("Db::ContextFrame::getDescriminator",
                   Lang::Exception("Cannot calculate descriminator for non-union field"));
    if ((m_memos & discriminatorMemo) != 0)
        return m_discriminator;
    std::int32_t value = noId;
    if (m_pField->isDescriminatorFormula()) {
        const Rc::Pointer<Formula> formula = m_pField->getDescriminatorFormula();
        if (!formula)
            LANG_THROW("Db::ContextFrame::getDescriminator",
                       Lang::Exception("Descriminator formula is not set for " + text(m_pField->getName())));
        try {
            // Evaluated with the parent, as the formula speaks of the union's siblings and not of
            // its members.
            value = formula->evaluate(m_pParent).getInt32();
        } catch (const Lang::Exception&) {
            // This outcome is remembered like any other, so a failing formula is not run again
            // until the memos are cleared.
            value = noId;
        }
    } else {
        const Rc::Pointer<Field> source = m_pField->getDescriminatorField();
        if (!source)
            LANG_THROW("Db::ContextFrame::getDescriminator",
                       Lang::Exception("Descriminator field is not set for " + text(m_pField->getName())));
        // An exception from this read leaves before the memo is set, so the next call tries again.
        value = m_pParent->getField(source)->getValue().getInt32();
    }
    m_discriminator = value;
    m_memos |= discriminatorMemo;
    return value;
}

std::uint32_t ContextFrame::getCountAttribute()
{
    if (m_pField->getFixedCount() == 1)
        return static_cast<std::uint32_t>(m_pField->getElementCount());
    return getCount();
}

std::uint32_t ContextFrame::getIndexAttribute() const
{
    // An index of -1 comes out as 0xFFFFFFFF.
    return static_cast<std::uint32_t>(m_pField->getElementIndex());
}

Lang::String ContextFrame::getPath() const
{
    // From the top down without recursion: frames nest as deep as the schema.
    std::vector<const ContextFrame*> frames;
    for (const ContextFrame* frame = this; frame != nullptr; frame = frame->m_pParent.get())
        frames.push_back(frame);
    std::string path;
    // The list runs from this frame up to the top, so it is read backwards: c below b below A
    // gives "A"."b"."c". A frame without a field adds an empty pair of quotes.
    for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame) {
        if (frame != frames.rbegin())
            path += '.';
        path += '"';
        if ((*frame)->m_pField)
            path += text((*frame)->m_pField->getName());
        path += '"';
    }
    return path;
}

void ContextFrame::setType(const Rc::Pointer<Type>& type)
{
    // The members kept were another type's.
    m_memos &= static_cast<std::uint8_t>(~membersMemo);
    // A member of a type made in memory has an owner but no owner id yet.
    if (m_pField && m_pField->getRecord().parentId == noId && !m_pField->getParentType()) {
        // Changes the field object itself, so every holder of that field sees the new type; the
        // branches below give this frame a field of its own instead.
        m_pField->setType(type);
        forgetPlainMembers();
        return;
    }
    // Taken while m_pField is still the old field, the only source of the database for the void
    // field.
    Database* database = getDatabase();
    forgetPlainMembers();
    if (type) {
        m_pField = Field::create(type->getName(), type);
    } else {
        NameText name;
        name.assign("void");
        m_pField = Field::create(name, voidTypeId, database);
    }
}

ContextFrame::ReadTables& ContextFrame::readTables()
{
    // Made on first use, so frames that never keep a read do not pay for the tables.
    if (!m_pReads)
        m_pReads = std::make_unique<ReadTables>();
    return *m_pReads;
}

// Marks the entries unused and leaves the tables allocated for the next read. Key 0 makes
// keptPlacesHold fail, since callers must pass a key other than 0.
void ContextFrame::forgetPlainMembers() noexcept
{
    for (PlainMember& member : m_plainMembers)
        member.known = false;
    m_keptReadCount = 0;
    m_nextKeptRead = 0;
    m_kept.key = 0;
}

} // namespace Db
