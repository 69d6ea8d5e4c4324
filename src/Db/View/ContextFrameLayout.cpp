// The layout quantities of a frame: offset, length, element length, count
// and type length, worked out from the schema's fixed values or from the
// data, and remembered until the frame's buffer changes.

#include "Db/View/ContextFrame.h"

#include "Db/Schema/Field.h"
#include "Db/Schema/FieldList.h"
#include "Db/Schema/LayoutGeneration.h"
#include "Db/Schema/Formula.h"
#include "Db/Schema/NestingDepth.h"
#include "Db/Schema/Type.h"
#include "Db/Tables/Database.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Lang/Exception.h"
#include "Lang/Trace.h"
#include "Mem/CheckedPointer.h"

#include <algorithm>
#include <bit>
#include <cstring>

// Works out where a field's bits start, how many there are and how many elements they hold, and
// reads members whose place the schema alone fixes. A getter looks in its memo first and hands a
// miss to a compute method, which tries the schema's fixed value, then a sibling's value or a
// formula in the parent frame, then neighbouring members, the type or the data. These methods call
// each other within a frame and across parent and child frames, so the getters take a nesting
// level and pass unknown on when it is refused. The plain and placed reads avoid that work by
// keeping places, which hold while the layout generation and the window over the data still match.
static_assert(std::endian::native == std::endian::little, "a raw double is read as the host's own");

namespace Db {

namespace {

constexpr std::uint32_t unknown = ContextFrame::unknown;
constexpr std::int64_t offsetInBytes = 0x10000000; // field flag bit 28

// Layout calls in progress on this thread, and whether one went too deep;
// once it did, everything answers unknown until the outermost call returns,
// so that a layout that reaches itself through new frames ends at once. The
// levels are shared with the schema's walks (NestingDepth).
thread_local std::uint32_t layoutDepth = 0;

// Held on the stack for the length of one layout call. A call that is refused a level has to
// answer unknown at once, and so do the calls after it until the outermost one on this thread
// returns.
class LayoutNesting {
public:
    // m_level is declared before m_entered, so it is built first and can be asked here. Once
    // exhaustion is marked, a new call is refused even if a level has become free again.
    LayoutNesting() : m_entered(!LayoutExhaustion::reached() && m_level.entered())
    {
        if (!m_entered) {
            LayoutExhaustion::set(true);
            LayoutExhaustion::refused();
        }
        // Counted for a refused call too, because the destructor takes one off in either case.
        ++layoutDepth;
    }
    ~LayoutNesting()
    {
        if (--layoutDepth == 0)
            LayoutExhaustion::set(false);
    }
    LayoutNesting(const LayoutNesting&) = delete;
    LayoutNesting& operator=(const LayoutNesting&) = delete;

    bool entered() const noexcept { return m_entered; }
    // Quantities worked out while a call unwinds from too deep are not kept.
    static bool mayRemember() noexcept { return !LayoutExhaustion::reached(); }

private:
    NestingDepth m_level; // the shared level this call takes
    bool m_entered;       // this call may work its quantity out
};

// The memo's value when its bit is among memos, else compute's result,
// remembered.
template <class Compute>
std::uint32_t remembered(std::uint8_t& memos, ContextFrame::Memo bit, std::uint32_t& memo, Compute compute)
{
    // The bit, not the value, tells whether the memo holds: unknown is itself a result that can be
    // remembered.
    if ((memos & bit) != 0)
        return memo;
    const LayoutNesting nesting;
    if (!nesting.entered())
        return unknown;
    // compute may come back for this same quantity, whose bit is not set yet; such a circle ends
    // when the nesting refuses a level. If compute throws, memo and bit stay as they were.
    const std::uint32_t value = compute();
    // An unknown that comes from running out of depth depends on how deep the asking began. The
    // same quantity asked for from a shallower call may be determined, so the bit stays clear.
    if (LayoutNesting::mayRemember()) {
        memo = value;
        memos |= bit;
    }
    return value;
}

// Unsigned arithmetic in which unknown stays unknown and results that do not
// fit become unknown.
std::uint32_t saturated(std::uint64_t value)
{
    // A sum that lands exactly on unknown is also out of range, as it could not be told from the
    // sentinel.
    return value >= unknown ? unknown : static_cast<std::uint32_t>(value);
}

std::uint32_t add(std::uint32_t a, std::uint32_t b)
{
    if (a == unknown || b == unknown)
        return unknown;
    return saturated(std::uint64_t{a} + b);
}

// Divides before it multiplies, so the 64-bit product cannot wrap. With a = 0x20000000 and b = 8,
// unknown / a is 7, and 8 > 7 gives unknown.
std::uint32_t times(std::uint32_t a, std::uint64_t b)
{
    if (a == unknown)
        return unknown;
    if (a != 0 && b > unknown / a)
        return unknown;
    return saturated(a * b);
}

// Kinds numbered above StringUtf32 carry no value. The cast to unsigned makes a negative kind
// count as Empty as well.
bool isEmpty(const Lang::Atom& value)
{
    return static_cast<std::uint32_t>(value.kind()) > Lang::Atom::StringUtf32;
}

// The largest quantity that is a number: the two above it are unknown and
// untilCount.
constexpr std::uint32_t largestQuantity = ContextFrame::untilCount - 1;

// A count, length or offset that a sibling's value or a formula computes
// from the data, as a number, never a sentinel: below zero none, beyond the
// largest quantity the largest. A 64-bit unsigned value is read as its
// signed form, as a difference taken in unsigned arithmetic ends below
// zero. REQUIRES: value is not Empty.
std::uint32_t quantityOf(const Lang::Atom& value)
{
    const std::int32_t kind = value.kind();
    if (kind == Lang::Atom::Float || kind == Lang::Atom::Double) {
        const double real = value.getDouble();
        // Written as a negated comparison so that a NaN, which compares false with everything,
        // also becomes 0.
        if (!(real > 0.0))
            return 0;
        // The bound is tested before the cast, since converting a double that does not fit the
        // integer type is undefined.
        return real >= largestQuantity ? largestQuantity : static_cast<std::uint32_t>(real);
    }
    // A Uint64 holding 3 - 5 in unsigned arithmetic reads as -2 here and ends as 0, not as a huge
    // count.
    const std::int64_t number =
        kind == Lang::Atom::Uint64 ? static_cast<std::int64_t>(value.getUint64()) : value.getInt64();
    if (number < 0)
        return 0;
    return number >= largestQuantity ? largestQuantity : static_cast<std::uint32_t>(number);
}

// format has to hold one %.*s: the name goes in as a length and a pointer, so it need not end in a
// zero.
void traceName(const char* format, const NameText& name)
{
    Lang::trace("Db::ContextFrame", format, static_cast<int>(name.length()), name.data());
}

std::uint32_t pointerWidth(Database* database)
{
    return static_cast<std::uint32_t>(Mem::CheckedPointer<Database>(database)->getPointerWidth());
}

// Clears a flag when a computation ends, also by an exception.
class Measuring {
public:
    // The flag has to be false on entry, as the destructor clears it instead of restoring what it
    // held; getLength tests it first.
    explicit Measuring(bool& flag) noexcept : m_flag(flag) { m_flag = true; }
    ~Measuring() { m_flag = false; }
    Measuring(const Measuring&) = delete;
    Measuring& operator=(const Measuring&) = delete;

private:
    bool& m_flag; // set while measuring
};

} // namespace

// The fields that give an offset, length or count lie beside this one, so they are looked up in
// the parent's frame. Null without a source or a parent, which the callers turn into unknown.
Rc::Pointer<ContextFrame> ContextFrame::sibling(const Rc::Pointer<Field>& source) const
{
    if (!source || !m_pParent)
        return nullptr;
    return m_pParent->getField(source);
}

std::uint32_t ContextFrame::getOffset()
{
    return remembered(m_memos, offsetMemo, m_offset, [this] { return computeOffset(); });
}

// Tries in turn a fixed offset, a sibling's value, a formula, and last the end of the members
// before this one. The result is in bits.
std::uint32_t ContextFrame::computeOffset()
{
    const Field& field = *m_pField;
    const std::int32_t fixed = field.getFixedOffset();
    // Without a parent there is no sibling or formula to ask, so a missing fixed offset, -1, goes
    // out as unknown.
    if (fixed != -1 || !m_pParent)
        return static_cast<std::uint32_t>(fixed);
    // Applies to offsets computed from the data: a sibling's value of 12 means 96 bits with the
    // flag set and 12 bits without it.
    const std::uint32_t unit = (field.getRecord().flags & offsetInBytes) != 0 ? 8 : 1;

    if (field.isOffsetField()) {
        const Rc::Pointer<ContextFrame> source = sibling(field.getOffsetField());
        if (!source) {
            traceName("Failed to load offset field for %.*s\n", field.getName());
            return unknown;
        }
        const Lang::Atom value = source->getValue();
        // An Empty value leaves the offset unknown, whereas a length or count taken from an Empty
        // sibling is 0.
        return isEmpty(value) ? unknown : times(quantityOf(value), unit);
    }
    if (field.isOffsetFormula()) {
        const Rc::Pointer<Formula> formula = field.getOffsetFormula();
        if (!formula) {
            traceName("Failed to load offset formula for %.*s\n", field.getName());
            return unknown;
        }
        try {
            return times(quantityOf(formula->evaluate(m_pParent)), unit);
        } catch (const Lang::Exception&) {
            return unknown;
        }
    }

    // After the members before it.
    const Rc::Pointer<Type> owner = field.getParentType();
    const Mem::SharedPointer<FieldList> list = owner ? owner->getFieldList() : Mem::SharedPointer<FieldList>();
    // With no member list there is nothing to come after, so the field starts its holder.
    if (list.get() == nullptr)
        return 0;
    const FieldList::Entries members = list->entries();
    // In a structure the running offset is where such a member starts: it
    // is handed on rather than walked again for every member.
    const bool handOn = m_pParent->m_pField && !m_pParent->isArray() &&
                        m_pParent->m_pField->getTypeClass() == TYPE_CLASS_STRUCT;
    // What the layout fixes is kept with the members: a member after
    // members of fixed lengths lies where their lengths add up to.
    std::uint32_t following = 0;
    if (handOn && mayLayOutPlainMember() && list->followingOffset(field, following))
        return following;
    const std::uint32_t position = field.getRecord().position;
    std::uint32_t running = 0;
    for (const Rc::Pointer<Field>& member : members) {
        if (!member)
            continue;
        // Members are told apart by position. The walk ends at this field itself, so its own
        // length is not asked for, which might in turn need this offset.
        if (member->getRecord().position == position)
            break;
        // running is the start of a member only if that member has no place of its own; one with a
        // fixed, sibling-given or formula offset has to find it through getField.
        const bool follows = member->getFixedOffset() == -1 && !member->isOffsetField() && !member->isOffsetFormula();
        const Rc::Pointer<ContextFrame> frame =
            handOn && follows ? m_pParent->memberChild(member, running) : m_pParent->getField(member);
        const std::uint32_t length = frame->getLength();
        // One undetermined length before this field leaves its start undetermined too.
        if (length == unknown)
            return unknown;
        // A fixed member may lie before the running end or beyond it. With running at 32, one at 0
        // of 16 bits leaves 32, and one at 64 of 8 bits moves it to 72. An unknown sum wins the
        // max and is caught below.
        if (member->isOffsetFixed())
            running = std::max(running, add(frame->getOffset(), length));
        else
            running = add(running, length);
        if (running == unknown)
            return unknown;
    }
    return running;
}

// Beside the depth it checks, so that a read of a known place makes no call.
inline const ContextFrame::PlainMember* ContextFrame::plainMember(std::int32_t id)
{
    // Null tells the caller that the member cannot be read by place and has to be read some other
    // way, not that the member does not exist.
    if (!mayLayOutPlainMember())
        return nullptr;
    const std::uint64_t generation = LayoutGeneration::current();
    // Kept places belong to one layout generation, so they are all dropped before a slot is looked
    // at.
    if (generation != m_plainGeneration) [[unlikely]] {
        forgetPlainMembers();
        m_plainGeneration = generation;
    }
    // An id has one slot, its value modulo the table's size, and the cast keeps a negative id in
    // range. Ids that share a slot displace each other, hence the comparison of place->id before
    // the slot is used.
    const PlainMember* place = &m_plainMembers[static_cast<std::uint32_t>(id) % m_plainMembers.size()];
    if ((!place->known || place->id != id) && (place = addPlainMember(id)) == nullptr)
        return nullptr;
    // A member cut short by the buffer's end reads what is left of it.
    const std::uint32_t available = m_buffer.length();
    // Tested in this order so that the subtraction cannot wrap. With 100 bits available, a place
    // at 120 fails the first test, and one at 96 of 8 bits fails the second, as 8 > 4.
    if (place->offset > available || place->length > available - place->offset)
        return nullptr;
    return place;
}

// False leaves value untouched, so the caller can go on to read the member through its frame.
bool ContextFrame::readPlainMember(std::int32_t id, Lang::Atom& value)
{
    const PlainMember* const place = plainMember(id);
    if (place == nullptr)
        return false;
    unpackPlain(*place, value);
    return true;
}

// Checks no bounds: callers compare the place with the buffer's length first. For a window that
// starts at bit 4 and an offset of 64, bit is 68, so the read begins in byte 8 with a shift of 4.
[[gnu::always_inline]] inline double ContextFrame::readRawDouble(const PlainMember& place) const
{
    // Bit i of the window is bit i % 8 of byte i / 8.
    const std::uint32_t bit = m_buffer.dataBit() + place.offset;
    return ReadPlace{.byte = bit / 8, .shift = static_cast<std::uint8_t>(bit % 8)}.read(m_buffer.data());
}

// A raw double already placed is read without a call, so that the read
// needs no stack frame; anything else takes readPlainValueAsDouble.
bool ContextFrame::readPlainDouble(std::int32_t id, double& value)
{
    if (!mayLayOutPlainMember())
        return false;
    // The slot may be stale or belong to another id; the test below settles that before anything
    // in it is used. The slower method then refreshes the table through plainMember.
    const PlainMember& place = m_plainMembers[static_cast<std::uint32_t>(id) % m_plainMembers.size()];
    if (LayoutGeneration::current() != m_plainGeneration || !place.known || place.id != id || !place.rawDouble)
        [[unlikely]]
        return readPlainValueAsDouble(id, value);
    const std::uint32_t available = m_buffer.length();
    // The bound plainMember applies, repeated because this path does not go through it.
    if (place.offset > available || place.length > available - place.offset)
        return false;
    value = readRawDouble(place);
    return true;
}

bool ContextFrame::readPlainValueAsDouble(std::int32_t id, double& value)
{
    const PlainMember* const place = plainMember(id);
    if (place == nullptr)
        return false;
    // A member of another scalar kind is unpacked into an atom first and then converted to a
    // double.
    if (!place->rawDouble) {
        Lang::Atom atom;
        unpackPlain(*place, atom);
        // Empty has a double (negative infinity) but is no value: the frames
        // refuse it.
        if (isEmpty(atom))
            return false;
        value = atom.getDouble();
        return true;
    }
    value = readRawDouble(*place);
    return true;
}

// key stands for the whole list of reads: while it and the generation match, reads is not laid out
// again. The same key must therefore mean the same reads, and it must not be 0, which marks that
// nothing is kept.
ContextFrame::ReadPlaces ContextFrame::keepReadPlaces(std::uint64_t key, const PlacedRead* reads, std::size_t count)
{
    // followWindow comes last, as it is of use only when the kept places belong to these reads and
    // this layout.
    if (key == m_kept.key && m_kept.generation == LayoutGeneration::current() && mayLayOutPlainMember() &&
        followWindow())
        return {m_kept.first, m_pReads->places, m_kept.bytewise};
    return placeReads(key, reads, count);
}

// Takes kept places over to another window without placing them again. That works when the window
// starts at the same bit within its byte and its length puts the same reads inside and outside.
bool ContextFrame::followOtherWindow()
{
    if (m_kept.key == 0)
        return false;
    // With shortest 128 and spread 63, lengths 128 to 191 pass. A length of 200 gives 72 and
    // fails; a length of 100 wraps to a number near 2^32 and fails too.
    const Bit::Buffer::Place place = m_buffer.place();
    // Below shortest the difference wraps beyond the spread.
    if (!place.inside || place.bit != m_kept.firstBit || place.length - m_kept.shortest > m_kept.spread)
        return false;
    keepWindow(m_buffer.window(), place.first);
    return true;
}

// Works in two stages: laying the reads out depends on the schema alone and is kept by key and
// generation, while placing them depends on this window and is done on each call.
ContextFrame::ReadPlaces ContextFrame::placeReads(std::uint64_t key, const PlacedRead* reads, std::size_t count)
{
    // Returned with a null first when layout may not be worked out, so that the caller does not
    // see places left from an earlier call.
    static constexpr ReadPlace none[maxKeptPlaces] = {};
    if (!mayLayOutPlainMember())
        return {nullptr, none, false};
    const std::uint64_t generation = LayoutGeneration::current();
    if (generation != m_plainGeneration) [[unlikely]] {
        forgetPlainMembers();
        m_plainGeneration = generation;
    }
    ReadTables& tables = readTables();
    // Laying out overwrites tables.laid one entry at a time. With the key at 0 meanwhile, an
    // exception halfway leaves nothing that a later call could take for a complete set.
    if (key != m_kept.key || generation != m_kept.generation) {
        // Kept only once every read is laid out: a lookup may throw.
        m_kept.key = 0;
        for (std::size_t k = 0; k < count; ++k)
            tables.laid[k] = layOut(reads[k]);
        m_kept.key = key;
        m_kept.generation = generation;
    }
    // The places hold in windows long enough for each placed read and too
    // short for each other one; the bit a window starts at decides which
    // reads lie on byte boundaries.
    const std::uint32_t available = m_buffer.length();
    const std::uint32_t firstBit = m_buffer.dataBit();
    std::uint32_t shortest = 0;
    std::uint32_t longest = unknown;
    bool bytewise = true;
    for (std::size_t k = 0; k < count; ++k) {
        const LaidRead& laid = tables.laid[k];
        ReadPlace& place = tables.places[k];
        place = {};
        // layOut refused this read, and no other window length would change that, so it puts no
        // bound on the windows.
        if (laid.offset == unknown) {
            bytewise = false;
            continue;
        }
        // The read does not fit this window but would fit a longer one, where an empty place would
        // be wrong. With end 192 and 160 bits available, the places hold up to a length of 191.
        if (laid.end > available) {
            bytewise = false;
            longest = std::min(longest, laid.end - 1);
            continue;
        }
        const std::uint32_t bit = firstBit + laid.offset;
        // A raw double is read across bytes; any other read is read from
        // its unit's bytes where it fills them, else as a field.
        const bool raw = reads[k].rawDouble();
        // A float the double steps read is told by its shift: only the
        // checked steps, which read through the place, take it.
        const bool rawFloat = raw && laid.conversion == conversionOf(Lang::Atom::Float, 2);
        // byte and shift come from the absolute bit: firstBit 3 and offset 64 give 67, so byte 8
        // and shift 3. Dividing the stride by 8 loses nothing, as layOut refuses a stack-indexed
        // read whose stride is not whole bytes.
        place = {.byte = bit / 8,
                 .count = laid.count,
                 .stride = laid.stride / 8,
                 .shift = static_cast<std::uint8_t>(bit % 8 + (rawFloat ? ReadPlace::floatShift : 0)),
                 .conversion = raw || (laid.whole && bit % 8 == 0) ? laid.conversion : laid.field,
                 .width = laid.width};
        // laid.end already covers the last element of a stack-indexed read, so one comparison of
        // lengths stands for all its elements.
        shortest = std::max(shortest, laid.end);
        // Stays true only if each read is placed and each raw one is a double on a byte boundary.
        // A read that is not raw does not affect it.
        bytewise = bytewise && ((bit % 8 == 0 && !rawFloat) || !raw);
    }
    m_kept.bytewise = bytewise;
    m_kept.firstBit = firstBit;
    m_kept.shortest = shortest;
    // Cannot go below zero: shortest is at most the available length, while each bound put on
    // longest is at least that.
    m_kept.spread = longest - shortest;
    keepWindow(m_buffer.window(), m_buffer.data());
    return {m_kept.first, tables.places, m_kept.bytewise};
}

// Accepts a single element of a fixed length above zero whose offset the schema fixes. length is
// written only on success.
bool ContextFrame::plainMemberPlace(const Field& member, std::uint32_t& offset, std::uint32_t& length) const
{
    std::int32_t count = -1;
    const std::int32_t fixedLength = member.getFixedLength(&count);
    if (fixedLength <= 0 || count != 1 || !followingOffset(member, offset))
        return false;
    length = static_cast<std::uint32_t>(fixedLength);
    return true;
}

// Finds the offset from the schema alone, without reading data, and writes it only on success. A
// fixed offset is taken as it is; a member given by a sibling or formula is refused.
bool ContextFrame::followingOffset(const Field& member, std::uint32_t& offset)
{
    std::uint32_t running = static_cast<std::uint32_t>(member.getFixedOffset());
    if (running == unknown) {
        if (member.isOffsetField() || member.isOffsetFormula())
            return false;
        running = 0;
        const Rc::Pointer<Type> owner = member.getParentType();
        const Mem::SharedPointer<FieldList> list = owner ? owner->getFieldList() : Mem::SharedPointer<FieldList>();
        // Asks the list for the sum it keeps first; the walk below does the same addition when the
        // list has none to give.
        if (list.get() != nullptr && list->followingOffset(member, running)) {
            offset = running;
            return true;
        }
        // Starts again from zero, whatever the refused lookup left in running.
        running = 0;
        if (list.get() != nullptr) {
            const std::uint32_t position = member.getRecord().position;
            for (const Rc::Pointer<Field>& before : list->entries()) {
                if (!before)
                    continue;
                if (before->getRecord().position == position)
                    break;
                // An earlier member with a place of its own breaks the simple sum. With only
                // followers of 8, 16 and 32 bits before it, the member starts at bit 56.
                if (before->getFixedOffset() != -1 || before->isOffsetField() || before->isOffsetFormula())
                    return false;
                const std::int32_t beforeLength = before->getFixedLength();
                if (beforeLength == -1)
                    return false;
                running = add(running, static_cast<std::uint32_t>(beforeLength));
                if (running == unknown)
                    return false;
            }
        }
    }
    offset = running;
    return true;
}

std::uint32_t ContextFrame::getLength(std::uint32_t* elementCount)
{
    // The length may be remembered without the count, since the count is worked out on request;
    // asking for both then computes again.
    if ((m_memos & lengthMemo) != 0 && (elementCount == nullptr || (m_memos & elementCountMemo) != 0)) {
        if (elementCount != nullptr)
            *elementCount = m_elementCount;
        return m_length;
    }
    if (elementCount != nullptr)
        *elementCount = unknown;
    // A length that needs itself is undetermined.
    if (m_measuringLength) {
        LayoutExhaustion::refused();
        return unknown;
    }
    const LayoutNesting nesting;
    if (!nesting.entered())
        return unknown;
    const Measuring measuring(m_measuringLength);
    std::uint32_t count = unknown;
    bool countFound = false;
    const std::uint32_t length = computeLength(elementCount != nullptr, count, countFound);
    if (LayoutNesting::mayRemember()) {
        m_length = length;
        m_memos |= lengthMemo;
        // The count is remembered only if computeLength determined it from the data. Otherwise the
        // caller gets the schema's fixed count, or unknown if there is none.
        if (countFound) {
            m_elementCount = count;
            m_memos |= elementCountMemo;
        }
    }
    if (elementCount != nullptr)
        *elementCount = count;
    return length;
}

// The order of the cases matters: a count that ends at a terminator or is inferred needs the
// length walk itself, so both are dealt with before getCount, which would call getLength again.
std::uint32_t ContextFrame::computeLength(bool countAsked, std::uint32_t& elementCount, bool& countFound)
{
    const Field& field = *m_pField;
    std::int32_t fixedCount = -1;
    const std::int32_t fixed = field.getFixedLength(&fixedCount);
    elementCount = static_cast<std::uint32_t>(fixedCount);
    if (fixed != -1)
        return static_cast<std::uint32_t>(fixed);

    if (field.isCountUntil()) {
        std::uint32_t length = 0;
        std::uint32_t elements = 0;
        for (Rc::Pointer<ContextFrame> element = getFieldAt(0, true); element;
             element = getNextArrayField(element, true, false)) {
            length = add(length, element->getLength());
            ++elements;
        }
        // The count is at least 1 even if no element was found, though the length is then 0.
        elementCount = std::max<std::uint32_t>(elements, 1);
        countFound = true;
        return length;
    }

    const bool countSource =
        field.isCountField() || field.isCountFormula() || field.isCountInferred() || field.isCountUntil();
    // The count would have to come from a parent that is not there, and the type's length alone
    // does not give the total.
    if (!m_pParent && countSource && field.isLengthFromType())
        return unknown;
    // An inferred length with a count of 0 falls through to the zero below. Elements are counted
    // only if the caller asked, as that may mean walking them.
    if (field.isCountInferred() || (field.isLengthInferred() && getCount() != 0))
        return inferLength(countAsked ? &elementCount : nullptr, countFound);

    const std::uint32_t count = getCount();
    if (count == unknown)
        return unknown;
    if (count == 0)
        return 0;
    const std::uint32_t unit = static_cast<std::uint32_t>(field.getLengthUnit());
    const std::int32_t stored = field.getRecord().length;

    if (field.isPadding()) {
        const std::uint32_t offset = getOffset();
        if (offset == unknown)
            return unknown;
        // A multiple of 0 would divide by zero below, so it pads nothing.
        if (stored == 0)
            return 0;
        // The length is what is missing to the next multiple. With 4 units of 8 bits, an offset of
        // 40 leaves a rest of 8 and gives 24 bits, and an offset of 64 gives 0.
        const std::uint64_t multiple = std::uint64_t{static_cast<std::uint32_t>(stored)} * unit;
        const std::uint64_t rest = offset % multiple;
        return rest == 0 ? 0 : saturated(multiple - rest);
    }
    if (field.isPointer()) {
        const std::uint32_t width = pointerWidth(field.getDatabase());
        return field.getRecord().ptr > 0 ? width : times(width, count);
    }
    if (field.isLengthFormula()) {
        const Rc::Pointer<Formula> formula = field.getLengthFormula();
        if (!formula) {
            traceName("Could not load length formula for field %.*s\n", field.getName());
            return unknown;
        }
        try {
            return times(times(quantityOf(formula->evaluate(m_pParent)), unit), count);
        } catch (const Lang::Exception&) {
            return unknown;
        }
    }
    if (field.isLengthField()) {
        const Rc::Pointer<ContextFrame> source = sibling(field.getLengthField());
        if (!source) {
            traceName("Could not load length field for field %.*s\n", field.getName());
            return unknown;
        }
        const Lang::Atom value = source->getValue();
        return isEmpty(value) ? 0 : times(times(quantityOf(value), unit), count);
    }
    if (field.hasFixedLength() && stored != -1)
        return times(times(static_cast<std::uint32_t>(stored), unit), count);

    const Rc::Pointer<Type> type = field.getType();
    if (!type)
        return unknown;
    const std::int32_t typeLength = type->getLengthInBits();
    if (typeLength != -1)
        return times(static_cast<std::uint32_t>(typeLength), count);
    // A single element whose type has no fixed length is measured from this frame's own data.
    if (count == 1)
        return getTypeLength();
    // Elements may differ in length, so they are added up one by one. If they run out before count
    // is reached, the length is that of the elements found.
    std::uint32_t length = 0;
    std::uint32_t elements = 0;
    for (Rc::Pointer<ContextFrame> element = getFieldAt(0, false); element;
         element = getNextArrayField(element, false, false)) {
        const std::uint32_t one = element->getLength();
        if (one == unknown)
            return unknown;
        length = add(length, one);
        if (++elements == count)
            break;
    }
    return length;
}

std::uint32_t ContextFrame::inferLength(std::uint32_t* elementCount, bool& countFound)
{
    const Field& field = *m_pField;
    const Rc::Pointer<Type> owner = field.getParentType();
    std::uint32_t length;
    // With no parent, or an owner type that has no stored length, the rest of the buffer is the
    // length. Otherwise it is what the parent has left: 256 bits with an offset of 96 leave 160,
    // and an offset past the end leaves 0.
    if (!m_pParent || (owner && owner->getRecord().length == -1)) {
        m_ownBitsRead = true;
        length = m_buffer.length();
    } else {
        const std::uint32_t parentLength = m_pParent->getLength();
        const std::uint32_t offset = getOffset();
        if (parentLength == unknown || offset == unknown)
            length = unknown;
        else
            length = parentLength > offset ? parentLength - offset : 0;
    }
    if (elementCount == nullptr)
        return length;

    countFound = true;
    // Nothing left means no elements for an inferred count, but a field with another kind of count
    // still reports one.
    if (length == 0) {
        *elementCount = field.isCountInferred() ? 0 : 1;
        return length;
    }
    const std::uint32_t elementLength = getElementLength();
    // Elements of no length would divide by zero: they are counted instead.
    if (length != unknown && elementLength != unknown && elementLength != 0 && !field.isArrayOverlay()) {
        *elementCount = length / elementLength;
        // Elements that do not fill the length are not counted, yet the length keeps the rest: 100
        // bits of 32-bit elements give a count of 3 and a length of 100.
        return length;
    }
    // The walk ends at an element without a type or of length 0, which would otherwise not bring
    // it any nearer to the end of the data.
    std::uint32_t elements = 0;
    for (Rc::Pointer<ContextFrame> element = getFieldAt(0, true);
         element && element->getType() && element->getLength() != 0;
         element = getNextArrayField(element, true, false))
        ++elements;
    *elementCount = elements;
    return length;
}

std::uint32_t ContextFrame::getElementLength()
{
    return remembered(m_memos, elementLengthMemo, m_elementLength, [this] { return computeElementLength(); });
}

// The length of one element, so unlike computeLength it does not multiply by the count.
std::uint32_t ContextFrame::computeElementLength()
{
    const Field& field = *m_pField;
    const std::int32_t fixed = field.getElementLength();
    if (fixed != -1 || !m_pParent)
        return static_cast<std::uint32_t>(fixed);
    const std::uint32_t unit = static_cast<std::uint32_t>(field.getLengthUnit());

    if (field.isLengthFormula()) {
        const Rc::Pointer<Formula> formula = field.getLengthFormula();
        if (!formula)
            return unknown;
        // A formula that throws gives an element length of 0, whereas computeLength answers
        // unknown for it.
        try {
            return times(quantityOf(formula->evaluate(m_pParent)), unit);
        } catch (const Lang::Exception&) {
            return 0;
        }
    }
    if (field.isLengthField()) {
        const Rc::Pointer<ContextFrame> source = sibling(field.getLengthField());
        if (!source)
            return unknown;
        const Lang::Atom value = source->getValue();
        return isEmpty(value) ? 0 : times(quantityOf(value), unit);
    }
    // Here the whole field is the element. If getLength is already running for this frame, it
    // answers unknown.
    if (field.isLengthInferred())
        return getLength();
    if (field.isLengthFromType()) {
        const Rc::Pointer<Type> type = field.getType();
        if (!type)
            return unknown;
        const std::int32_t typeLength = type->getLengthInBits();
        // A union without a fixed length takes that of the member its discriminator selects; a
        // member without one gives -1, which goes out as unknown.
        if (typeLength == -1 && type->getKind() == TYPE_CLASS_UNION) {
            const Rc::Pointer<Field> member = field.getUnionMember(getDescriminator());
            return member ? static_cast<std::uint32_t>(member->getFixedLength()) : unknown;
        }
        return static_cast<std::uint32_t>(typeLength);
    }
    return unknown;
}

std::uint32_t ContextFrame::getCount()
{
    return remembered(m_memos, countMemo, m_count, [this] { return computeCount(); });
}

std::uint32_t ContextFrame::computeCount()
{
    const Field& field = *m_pField;
    const std::int32_t fixed = field.getFixedCount();
    if (fixed != -1 || !m_pParent)
        return static_cast<std::uint32_t>(fixed);

    if (field.isCountField()) {
        const Rc::Pointer<ContextFrame> source = sibling(field.getCountField());
        if (!source) {
            traceName("Failed to load count field for field %.*s\n", field.getName());
            return unknown;
        }
        const Lang::Atom value = source->getValue();
        // An Empty count is no elements, while a count field that cannot be found leaves the count
        // unknown.
        return isEmpty(value) ? 0 : quantityOf(value);
    }
    if (field.isCountFormula()) {
        const Rc::Pointer<Formula> formula = field.getCountFormula();
        if (!formula) {
            traceName("Failed to load count formula for field %.*s\n", field.getName());
            return unknown;
        }
        try {
            return quantityOf(formula->evaluate(m_pParent));
        } catch (const Lang::Exception&) {
            return 0;
        }
    }
    // Stays unknown if getLength refuses to answer.
    std::uint32_t found = unknown;
    if (field.isCountInferred()) {
        if (field.isSynthetic() || field.isArrayOverlay())
            return 1;
        // Count and length would each be needed to find the other.
        if (field.isLengthInferred())
            return unknown;
        // Gets the count as a by-product of the length. computeLength handles inferred and
        // terminated counts before it calls getCount, so this does not come back here.
        getLength(&found);
        return found;
    }
    if (field.isCountUntil()) {
        if (field.isArrayOverlay())
            return 1;
        getLength(&found);
        return found;
    }
    return 1;
}

// Not remembered on its own; the length that getLength derives from it is.
std::uint32_t ContextFrame::getTypeLength()
{
    const LayoutNesting nesting;
    if (!nesting.entered())
        return unknown;
    return computeTypeLength();
}

// Measures the type from the data in this frame. Strings, unions and structures are measured for
// one element, and the result is multiplied by the type's count at the end.
std::uint32_t ContextFrame::computeTypeLength()
{
    m_ownBitsRead = true;
    const Rc::Pointer<Type> type = getType();
    if (!type)
        return unknown;
    const TypeRecord& record = type->getRecord();
    const std::int32_t typeLength = type->getLengthInBits();
    if (typeLength != -1)
        return static_cast<std::uint32_t>(typeLength);
    if (record.count == -1)
        return unknown;
    if (record.ptr != 0) {
        const std::uint32_t width = pointerWidth(type->getDatabase());
        return record.ptr < 1 ? width : times(width, static_cast<std::uint32_t>(record.count));
    }
    const std::uint32_t unit = (record.flags & TYPE_LENGTH_UNIT_BYTES) != 0 ? 8 : 1;
    if ((record.flags & TYPE_LENGTH_FIELD) != 0) {
        const Rc::Pointer<Field> source = type->getLengthField();
        // The type's length field is one of its own members, so it is looked up in this frame and
        // not in the parent, as a field's length source is.
        const Rc::Pointer<ContextFrame> frame = source ? getField(source) : nullptr;
        if (!frame) {
            traceName("Failed to load length field for type %.*s\n", type->getName());
            return unknown;
        }
        const Lang::Atom value = frame->getValue();
        return isEmpty(value) ? 0 : times(quantityOf(value), unit);
    }
    if ((record.flags & TYPE_LENGTH_FORMULA) != 0) {
        const Rc::Pointer<Formula> formula = type->getLengthFormula();
        if (!formula) {
            traceName("Failed to load length formula for type %.*s\n", type->getName());
            return unknown;
        }
        // Evaluated against this frame, for the same reason as the length field; a formula that
        // throws gives 0.
        try {
            return times(quantityOf(formula->evaluate(Rc::Pointer<ContextFrame>(this))), unit);
        } catch (const Lang::Exception&) {
            return 0;
        }
    }
    if ((record.flags & TYPE_LENGTH_INFERRED) != 0)
        return m_buffer.length();

    std::uint32_t one = 0;
    switch (record.typeClass) {
    case TYPE_CLASS_STRING:
        // Called with a null destination, the string functions serve only for the length they
        // return.
        one = type->getCharType() == 9 ? m_buffer.getString8(nullptr, 0, 0, m_buffer.length(), 0)
                                       : m_buffer.getStringUtf16(nullptr, 0, 0, m_buffer.length(), 0);
        break;
    case TYPE_CLASS_UNION: {
        // Only the active member counts, so the length of a union follows its data, not its
        // largest member.
        const Rc::Pointer<ContextFrame> active = getActiveField();
        if (!active)
            return unknown;
        one = active->getLength();
        break;
    }
    case TYPE_CLASS_STRUCT: {
        const Mem::SharedPointer<FieldList> list = type->getFieldList();
        const FieldList::Entries members = list.get() != nullptr ? list->entries() : FieldList::Entries();
        for (const Rc::Pointer<Field>& member : members) {
            if (!member || member->isSynthetic())
                continue;
            const Rc::Pointer<ContextFrame> frame = getField(member);
            const std::uint32_t length = frame->getLength();
            if (length == unknown)
                return unknown;
            // A placed member extends the structure to its end, while a following one adds to it.
            // A 32-bit follower, a 16-bit member at 64 and an 8-bit follower give 32, then 80,
            // then 88.
            if (member->isOffsetFixed() || member->isOffsetField() || member->isOffsetFormula())
                one = std::max(one, add(frame->getOffset(), length));
            else
                one = add(one, length);
            if (one == unknown)
                return unknown;
        }
        break;
    }
    default:
        return unknown;
    }
    if (one == unknown)
        return unknown;
    return times(one, static_cast<std::uint32_t>(record.count));
}

} // namespace Db
