#pragma once

// The typed view of a record's bits: one field, whose type says what the bits
// mean, over a window of a shared buffer, below the frame of the enclosing
// value. Layout quantities the data decide are worked out on demand and kept
// in the memos until the buffer changes: a frame shows the data as they were
// when each quantity was first asked for.
//
// All quantities count bits and compare as unsigned numbers: unknown (-1)
// stands for an offset, length or count the data or a missing source leave
// undetermined, untilCount (-2) for the element count of the elements of an
// array that runs until a condition holds. Only the layout itself gives
// these two: a count, length or offset that a sibling's value or a formula
// computes is a number (below zero none, beyond the largest number the
// largest), so that a negative count counts no element and the members
// after it keep their offsets. Offsets are relative to the parent's buffer;
// the elements of an array are laid out below the array's parent, at
// offsets within it.
//
// Every lookup makes new child frames; nothing is cached between calls.
// Structural misuse throws Lang::Exception with the messages given below.
// Formula failures (Lang::Exception only) are caught where a quantity says
// so; a missing source field or formula gives unknown and a discarded trace
// line. Layout calls nest at most maxLayoutDepth deep on a thread, counted
// together with the schema's walks (NestingDepth): deeper,
// and for every quantity worked out while such a call unwinds, the answer is
// unknown and is not remembered. A type nested too deep for the schema's
// walks (NestingDepth) throws their Lang::Exception through every lookup.

#include "Bit/Buffer.h"
#include "Db/Schema/LayoutGeneration.h"
#include "Db/Schema/NestingDepth.h"
#include "Db/View/LayoutExhaustion.h"
#include "Db/View/ReadPlace.h"
#include "Lang/Strings.h"
#include "Lang/TypeName.h"
#include "Mem/BlockCache.h"
#include "Rc/IRefCount.h"
#include "Rc/Pointer.h"
#include "Variant/Atom.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace Db {

class Database;
class Field;
class Format;
class Type;

class ContextFrame : public Rc::IRefCount {
public:
    static constexpr std::uint32_t unknown = 0xFFFFFFFF;    // undetermined quantity
    static constexpr std::uint32_t untilCount = 0xFFFFFFFE; // element count of a count-until array
    // Nested layout calls and schema walks on a thread.
    static constexpr std::uint32_t maxLayoutDepth = NestingDepth::maxLevels;
    static constexpr std::uint32_t minElementCap = 65536;   // element walks end here at the latest

    // The memos, one bit each in a frame's set of those worked out: moving
    // the view forgets them all at once.
    enum Memo : std::uint8_t {
        offsetMemo = 1,
        elementLengthMemo = 2,
        lengthMemo = 4,
        elementCountMemo = 8,
        countMemo = 16,
        discriminatorMemo = 32,
        valueMemo = 64,
        membersMemo = 128, // the members' quantities kept (KeptMembers) hold
    };

    // A frame of field over buffer below parent (null for a top frame).
    ContextFrame(const Rc::Pointer<Field>& field, const Bit::Buffer& buffer, const Rc::Pointer<ContextFrame>& parent);
    // A frame of field over the whole of parent's buffer (an empty buffer
    // for a null parent).
    ContextFrame(const Rc::Pointer<Field>& field, const Rc::Pointer<ContextFrame>& parent);

    ContextFrame(const ContextFrame&) = delete;
    ContextFrame& operator=(const ContextFrame&) = delete;

    // A record view makes and drops a frame for every lookup: frames take
    // their storage from blocks kept per thread (Mem::BlockCache).
    static void* operator new(std::size_t size) { return Mem::BlockCache<ContextFrame>::allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept
    {
        Mem::BlockCache<ContextFrame>::release(block, size);
    }

    const Rc::Pointer<Field>& getFieldPointer() const noexcept { return m_pField; }
    // The field's type; null without a field or type.
    Rc::Pointer<Type> getType() const;
    const Rc::Pointer<ContextFrame>& getParent() const noexcept { return m_pParent; }
    // A view sharing the frame's bits.
    Bit::Buffer getBuffer() const { return m_buffer; }
    // Shows buffer instead and forgets everything worked out from the old
    // bits. Inline: a reader of records moves the view for every record.
    [[gnu::always_inline]] void setBuffer(const Bit::Buffer& buffer)
    {
        m_buffer = buffer;
        // A memo's value is read only while it is known; the value is only
        // let go (a blob holds its block), and only while it is known.
        if (m_memos != 0) [[unlikely]] {
            m_memos = 0;
            if (m_value.kind() != Lang::Atom::Empty)
                m_value.clear();
        }
        // The places kept move with the view, so that the next evaluation
        // finds them as they are. Without places kept (key 0) the window is
        // only marked lost, mostly out of line.
        if (!followWindow())
            loseWindow();
    }
    // The field's database; null without a field.
    Database* getDatabase() const noexcept;
    // The field's format (Field::getFormat); null without a field.
    Rc::Pointer<Format> getFormat() const;

    // Navigation (ContextFrame.cpp, ContextFrameElements.cpp).
    //
    // The frame of member field of this value, or of one of this array's
    // elements; null for null. A value has members when it is a structure,
    // a union (count 1) or an array (any other fixed count); else "No
    // sub-fields available". In an array, an element field (the array
    // field's id) is laid out below the array's parent, a member of the
    // element type is looked up in element 0 ("Default to array element 0
    // failed" without one), anything else throws "Invalid array field".
    // Otherwise a field that is not a member throws "Field <name> is not a
    // member of <type name>". In a union, the member chosen by the
    // discriminator or the default member is laid out; any other member gets
    // an empty view and reads Empty.
    Rc::Pointer<ContextFrame> getField(const Rc::Pointer<Field>& field);
    // The member at index of the type's field list, or for an array its
    // element index (named "name[index]" when rename is asked and the count
    // is no yes-or-no); null past the end, at a gap or without the element,
    // and for an element of some bits that starts at or past the end of the
    // bits the elements lie in.
    Rc::Pointer<ContextFrame> getFieldAt(std::uint32_t index, bool rename);
    // getField of the member with that id.
    Rc::Pointer<ContextFrame> getFieldById(std::int32_t id);
    // The frame of the member a union holds; null when none is chosen. An
    // array of unions answers for element 0. "Can only get active field of
    // Union" for another type.
    Rc::Pointer<ContextFrame> getActiveField();
    // A union's discriminator, remembered once found: a formula evaluated
    // with the parent and read as signed 32 bits (0x80000000 when it throws
    // a Lang::Exception), or the value of a sibling field, whose read
    // exceptions pass through. Throws "Cannot calculate descriminator for
    // non-union field", "Descriminator formula is not set for <name>" and
    // "Descriminator field is not set for <name>".
    std::int32_t getDescriminator();
    // The element after current, an element frame of this array; null at the
    // end: a count-until formula that holds for current, the element count,
    // the parent buffer's end (for elements that take bits), or the element
    // cap (the larger of minElementCap and the parent buffer's length + 1).
    // Without createNew, current itself moves to the next element, and its
    // field with it. Throws "Invalid call on non-array field", "Invalid
    // array element field" and "Count until formula could not be loaded";
    // the count-until formula's exceptions pass through.
    Rc::Pointer<ContextFrame> getNextArrayField(const Rc::Pointer<ContextFrame>& current, bool rename,
                                                bool createNew);

    // Values (ContextFrameValue.cpp).
    //
    // The value, remembered: unpacked from the whole buffer as the field's
    // storage kind (Uint32 for a pointer), or for a synthetic field of count
    // 1 its formula's result evaluated with the parent, converted to that
    // kind (Empty when the formula throws a Lang::Exception or is missing).
    Lang::Atom getValue();
    // Converts value to the storage kind and packs it over the frame's bits
    // in the shared storage, which grows when the frame's bits lie past its
    // end. Throws "Cannot set synthetic field <name>". The value memo is
    // not changed.
    void setValue(const Lang::Atom& value);
    // setValue on the member at position (getFieldAt (position, true)).
    void setValueAt(std::uint32_t position, const Lang::Atom& value);

    // The value of member id as getFieldById(id)->getValue() reads it, read
    // straight from this frame's bits, when this frame is a structure (count
    // 1) and the member a plain one: a bool, integer, character or float
    // field, neither synthetic nor a pointer, of one element, a fixed length
    // and an offset that follows members of fixed lengths (or is fixed),
    // whose bits lie inside the buffer. False, with value unchanged, for any
    // other member: getFieldById decides it. The member's place, once found,
    // is kept while the frame shows the same field and no schema is edited
    // (LayoutGeneration), also over another buffer; it is checked against
    // the buffer's length at every read.
    bool readPlainMember(std::int32_t id, Lang::Atom& value);
    // readPlainMember's value as Lang::Atom::getDouble reads it; a double of
    // 64 bits packed low to high and little-endian is read straight from its
    // bytes. False also for a value read as Empty (a float or double of
    // another length): the frames refuse it.
    bool readPlainDouble(std::int32_t id, double& value);

    // A read the evaluator names (ReadPlace.h).
    using ReadPath = Db::ReadPath;
    static constexpr std::size_t maxReadDepth = ReadPath::maxDepth;
    // The value the frames give for the read at path (getFieldById down the
    // path, getFieldAt (index, true) when indexed, getValue), as the slot of
    // operand type type (0 i, 1 u, 2 f: Lang::Atom::getInt64, getUint64,
    // getDouble) holds it, read from a place kept in this frame: for a path
    // whose place the layout fixes, each member plain (neither synthetic nor
    // a pointer, a fixed length and an offset that follows members of fixed
    // lengths, or is fixed), each but the last a structure of one element
    // whose members lie inside it, the last a bool, integer, character or
    // float of one element, or when indexed an array of them of a fixed
    // count and element length that is no overlay. False, with slot
    // unchanged, for any other read, an index at or beyond the count, bits
    // that do not lie inside the buffer and a value the frames read as
    // Empty: the frames decide those. The places are kept as
    // readPlainMember keeps its own, also over another buffer.
    bool readKept(const ReadPath& path, std::uint32_t index, std::uint8_t type, std::uint64_t& slot);
    // readKept of member id of this frame (its element index when indexed)
    // when its place is kept already; false also for a read not yet placed,
    // which only readKept places: this neither looks a member up nor
    // evaluates anything.
    bool readKeptMember(std::int32_t id, bool indexed, std::uint32_t index, std::uint8_t type, std::uint64_t& slot)
    {
        if (LayoutGeneration::current() != m_plainGeneration || !mayLayOutPlainMember()) [[unlikely]]
            return false;
        const std::uint64_t member = memberKey(id, indexed);
        for (std::uint8_t k = 0; k < m_keptReadCount; ++k)
            if (m_pReads->keptReads[k].member == member)
                return readAt(m_pReads->keptReads[k], indexed ? index : 0, type, slot);
        return false;
    }

    // The places of a program's reads in a frame's window.
    struct ReadPlaces {
        const std::uint8_t* first; // the window's first byte
        const ReadPlace* places;   // by read
        bool bytewise;             // every read is placed, on a byte boundary

        // Read k's bits, a raw double's. REQUIRES: bytewise, and the window
        // is as it was.
        std::uint64_t bits(std::size_t k) const
        {
            std::uint64_t value = 0;
            std::memcpy(&value, first + places[k].byte, sizeof value);
            return value;
        }
    };
    // The most reads keptReadPlaces places at once.
    static constexpr std::size_t maxKeptPlaces = 8;
    // For each of the count reads, the place it is read from: for a raw
    // double (PlacedRead::rawDouble) the place readKept would read a double
    // of 64 bits or a float of 32 packed low to high and little-endian from,
    // at any bit; for any other read that readKept reads straight from its
    // bytes, the place of its unit, or of its first bit when it has fewer
    // bits than its unit or starts inside a byte (of element 0 for a read by
    // the stack's index, whose elements then all lie inside the buffer); no
    // place for any other read (readKept or the frames decide
    // it), and none at all where layouts may not nest deep enough to place
    // a member. The places are kept in the frame for key: they are found
    // again only when the key, the buffer's window (Bit::Buffer::Window: also
    // a view of the same block that moved or resized it), the field or the
    // layout generation changed; when only the window did, only as far as
    // it takes (a window of another length or first bit). They stay valid
    // until the next call on this frame or a change of its buffer or field.
    // REQUIRES: key is not 0, and every call with the same key gives the
    // same reads; count <= maxKeptPlaces.
    [[gnu::always_inline]] ReadPlaces keptReadPlaces(std::uint64_t key, const PlacedRead* reads, std::size_t count)
    {
        if (readPlacesKept(key)) [[likely]]
            return placesKept();
        return keepReadPlaces(key, reads, count);
    }

    // keptReadPlaces of the reads of a list, which is only asked for when
    // the places are found again.
    [[gnu::always_inline]] ReadPlaces keptReadPlaces(std::uint64_t key, const std::vector<PlacedRead>& reads)
    {
        if (readPlacesKept(key)) [[likely]]
            return placesKept();
        return keepReadPlaces(key, reads.data(), reads.size());
    }

    // keptReadPlaces in its two parts, for a caller that has more to do
    // when the places are found again: whether the places kept serve key
    // now, then those places; else keepReadPlaces finds them.
    bool readPlacesKept(std::uint64_t key) const noexcept { return keptPlacesHold(key, m_buffer.window()); }
    ReadPlaces placesKept() const noexcept { return {m_kept.first, m_pReads->places, m_kept.bytewise}; }
    // keptReadPlaces when the places kept do not serve.
    [[gnu::noinline]] ReadPlaces keepReadPlaces(std::uint64_t key, const PlacedRead* reads, std::size_t count);

    // The element count an element field records, else getCount.
    std::uint32_t getCountAttribute();
    // The element index an element field records; -1 for another field.
    std::uint32_t getIndexAttribute() const;
    // "name" for a top frame, the parent's path, "." and "name" for a child.
    Lang::String getPath() const;
    // A field without owner (neither an owner id nor a bound owner) takes
    // type; any other frame gets a new field named after type, or "void" of
    // built-in type 33 for null.
    void setType(const Rc::Pointer<Type>& type);

    // Layout (ContextFrameLayout.cpp): worked out from the fixed values of
    // the field and its type, sibling fields, formulas, preceding members and
    // elements, or the space left; remembered until setBuffer. A top frame
    // stays at the fixed values where a quantity needs a parent.
    //
    // Bits from the start of the parent's buffer.
    std::uint32_t getOffset();
    // Bits of the whole value; elementCount, when given, receives the
    // elements found.
    std::uint32_t getLength(std::uint32_t* elementCount = nullptr);
    // Bits of one element.
    std::uint32_t getElementLength();
    // The number of elements.
    std::uint32_t getCount();
    // Bits of one instance of the frame's type when its length is not fixed.
    std::uint32_t getTypeLength();

protected:
    virtual ~ContextFrame();

private:
    // Lays out a child of field below parent over parentBuffer: cut from its
    // offset (knownOffset unless unknown, else getOffset) to the end, then
    // to its length.
    static Rc::Pointer<ContextFrame> createChild(const Rc::Pointer<Field>& field,
                                                 const Rc::Pointer<ContextFrame>& parent,
                                                 const Bit::Buffer& parentBuffer,
                                                 std::uint32_t knownOffset = unknown);
    // createChild of member field below this frame over its bits, from the
    // quantities an earlier child of the field worked out over the same
    // bits when they are kept.
    Rc::Pointer<ContextFrame> memberChild(const Rc::Pointer<Field>& field, std::uint32_t knownOffset = unknown);
    // The buffer elements are laid out in: the parent's, or this frame's own
    // at the top.
    Bit::Buffer elementBuffer() const;
    // field belongs to this frame's type.
    bool isMember(const Field& field) const;
    bool isUnion() const;
    bool isArray() const;
    // Element index of this array (the element steps of getFieldAt).
    Rc::Pointer<ContextFrame> getElement(std::uint32_t index, bool rename);
    // The element's name for index from at most width bytes of the array's
    // name, unless the count is a yes-or-no.
    void renameElement(Field& element, std::uint32_t index, std::uint32_t width) const;

    // The computations behind the layout quantities (ContextFrameLayout.cpp).
    std::uint32_t computeOffset();
    // elementCount receives the elements found, countFound whether they were
    // counted (else the fixed count).
    std::uint32_t computeLength(bool countAsked, std::uint32_t& elementCount, bool& countFound);
    std::uint32_t inferLength(std::uint32_t* elementCount, bool& countFound);
    std::uint32_t computeElementLength();
    std::uint32_t computeCount();
    std::uint32_t computeTypeLength();
    // The offset and length of a plain member below this frame when no bits
    // decide them and layouts may nest deep enough to work them out.
    bool plainMemberPlace(const Field& member, std::uint32_t& offset, std::uint32_t& length) const;
    // The offset of member when no bits decide it: fixed, or after members
    // of fixed lengths.
    static bool followingOffset(const Field& member, std::uint32_t& offset);
    // Layouts may nest deep enough to lay out a plain member: laying out the
    // member and the ones before it nests two deep.
    static bool mayLayOutPlainMember() noexcept
    {
        return !LayoutExhaustion::reached() && NestingDepth::levels() + 2 <= maxLayoutDepth;
    }
    // The sibling of source in the parent; null without one.
    Rc::Pointer<ContextFrame> sibling(const Rc::Pointer<Field>& source) const;

    Rc::Pointer<Field> m_pField;              // the field shown
    Bit::Buffer m_buffer;                     // the value's bits, sharing the record's storage
    Rc::Pointer<ContextFrame> m_pParent;      // the enclosing value's frame; null at the top
    std::uint8_t m_memos = 0;                 // the memos worked out (Memo bits)
    std::uint32_t m_offset = 0;               // offset in the parent's buffer
    std::uint32_t m_elementLength = 0;        // one element's length
    std::uint32_t m_length = 0;               // the whole length
    std::uint32_t m_elementCount = 0;         // elements met while measuring the length
    std::uint32_t m_count = 0;                // the element count
    std::int32_t m_discriminator = 0;         // a union's discriminator; 0x80000000 for none
    Lang::Atom m_value;                       // the decoded value; Empty unless valueMemo is set
    bool m_measuringLength = false;           // the length is being worked out
    bool m_ownBitsRead = false;               // a quantity was worked out from the frame's own bits

    // Where a plain member's bits lie and how they read (readPlainMember).
    struct PlainMember {
        std::int32_t id = 0;       // the member
        std::uint32_t offset = 0;  // its first bit in the buffer
        std::uint32_t length = 0;  // its bits
        std::uint32_t kind = 0;    // the storage kind it unpacks as
        unsigned flags = 0;        // the bit buffer's packing flags
        bool rawDouble = false;    // a double whose 64 bits are its bytes' own
        std::uint32_t rawOffset = unknown; // offset for a raw double, else unknown
        bool known = false;        // the entry holds a place
    };
    // The place of plain member id when its bits lie inside the buffer, else
    // null.
    const PlainMember* plainMember(std::int32_t id);
    // Finds and keeps the place of plain member id in its entry; null for
    // another member.
    const PlainMember* addPlainMember(std::int32_t id);
    // Reads the member at place into value.
    void unpackPlain(const PlainMember& place, Lang::Atom& value) const;
    // readPlainDouble for a member not yet placed or not a raw double.
    [[gnu::noinline]] bool readPlainValueAsDouble(std::int32_t id, double& value);
    // The raw double at place. REQUIRES: its bits lie inside the buffer.
    double readRawDouble(const PlainMember& place) const;

    // Finds the places anew: of the reads in the layout when the key, the
    // field or the layout generation changed, in the window always.
    [[gnu::noinline]] ReadPlaces placeReads(std::uint64_t key, const PlacedRead* reads, std::size_t count);

    // Where a read's bits lie (readKept): of its element 0 when indexed.
    struct KeptRead {
        ReadPath path;              // the read
        std::uint32_t offset = 0;   // its first bit in the buffer
        std::uint32_t length = 0;   // its bits
        std::uint32_t stride = 0;   // bits from one element to the next; 0 unless indexed
        std::uint32_t count = 0;    // the indexes read here: the elements, 1 unless indexed, 0 unplaced
        std::uint32_t kind = 0;     // the storage kind it unpacks as
        unsigned flags = 0;         // the bit buffer's packing flags
        std::uint32_t width = 0;    // the bits of it read: its length, at most its kind's unit
        bool sign = false;          // a signed field narrower than its unit: sign-extended
        std::uint64_t member = 0;   // depth 1 only: the id's bits then indexed as bit 32, else ~0
        bool direct = false;        // read straight from its bytes, without a tagged value
        bool placed = false;        // the layout fixes its place; else the frames read it
    };
    // KeptRead::member of member id's read.
    static std::uint64_t memberKey(std::int32_t id, bool indexed)
    {
        return std::uint64_t{static_cast<std::uint32_t>(id)} | std::uint64_t{indexed} << 32;
    }
    // The entry of the read at path, placed or found not to be.
    const KeptRead& keptRead(const ReadPath& path);
    // readKept from read's entry.
    bool readAt(const KeptRead& read, std::uint32_t index, std::uint8_t type, std::uint64_t& slot) const;
    // readAt of a read that is not direct, at offset, through a tagged value.
    [[gnu::noinline]] bool readUnpacked(const KeptRead& read, std::uint32_t offset, std::uint8_t type,
                                        std::uint64_t& slot) const;
    // Works out where the read at path lies.
    KeptRead placeRead(const ReadPath& path) const;

    // Forgets every place kept.
    void forgetPlainMembers() noexcept;

    // The kept places in the buffer's window when it is another window of a
    // first bit and a length they hold in, as a reader of records moves its
    // view: only the first byte changes. False, changing nothing, for any
    // other window. A window of the geometry (block length word and view)
    // the places were last found or followed in lies as that one did from
    // its block's storage: only the storage is asked then.
    bool followWindow()
    {
        const Bit::Buffer::Window now = m_buffer.window();
        if (now.blockLength == m_kept.window.blockLength && now.viewOffset == m_kept.window.viewOffset &&
            now.viewLength == m_kept.window.viewLength) [[likely]] {
            m_kept.window.storage = now.storage;
            m_kept.first = now.storage + m_kept.firstOffset;
            return true;
        }
        return followOtherWindow();
    }
    // followWindow for a window of another geometry; false without places
    // kept.
    [[gnu::noinline]] bool followOtherWindow();
    // Records now, whose first byte is first, as the window the places lie in.
    void keepWindow(const Bit::Buffer::Window& now, const std::uint8_t* first) noexcept
    {
        m_kept.window = now;
        m_kept.first = first;
        // A block without storage holds no bits: its window's first byte is null.
        m_kept.firstOffset = now.storage != nullptr ? static_cast<std::size_t>(first - now.storage) : 0;
    }
    // The places kept serve key in the window now. The view itself changes
    // only in setBuffer, which follows it or marks the window lost: only the
    // block is asked here.
    bool keptPlacesHold(std::uint64_t key, const Bit::Buffer::Window& now) const noexcept
    {
        return key == m_kept.key && m_kept.generation == LayoutGeneration::current() &&
               ((now.storage == m_kept.window.storage) & (now.blockLength == m_kept.window.blockLength)) != 0 &&
               mayLayOutPlainMember();
    }
    // Makes the next keptReadPlaces find the window again: storage no
    // block has, since nothing can attach a buffer to a constant.
    void loseWindow() noexcept { m_kept.window.storage = &noStorage; }
    static constexpr std::uint8_t noStorage = 0;

    // A plain member's place follows from the schema alone, so the places
    // survive setBuffer, as a reader of records moves the view for every
    // record; they are dropped when the frame's field changes or a schema
    // is edited.
    std::array<PlainMember, 4> m_plainMembers; // the last member read of each id modulo 4
    std::uint64_t m_plainGeneration = 0;       // the LayoutGeneration the places were found under
    std::uint8_t m_keptReadCount = 0;          // entries of ReadTables::keptReads in use
    std::uint8_t m_nextKeptRead = 0;           // the entry the next new read takes

    // Where a read lies in the layout, whatever the window (placeReads).
    struct LaidRead {
        std::uint32_t offset = unknown; // its first bit (of element 0 by the stack's index) in the buffer; unknown for none
        std::uint32_t end = 0;          // the bits the buffer must hold for it: of every element by the stack's index
        std::uint32_t count = 1;        // its elements by the stack's index; else 1
        std::uint32_t stride = 0;       // bits from one element to the next
        std::uint8_t conversion = 0;    // how its unit's bytes become the slot
        std::uint8_t field = 0;         // the same, read as a field (fieldConversionOf)
        std::uint8_t width = 0;         // the bits read of it: its length, at most its unit's
        bool whole = false;             // those are its unit's, and read from a byte it reads from the byte's first bit
    };
    // The layout of read, or none.
    LaidRead layOut(const PlacedRead& read) const;

    // The reads kept and laid out, which only a view that formulas read
    // from needs: made by its first such read, so that the frames of members
    // and elements carry none.
    struct ReadTables {
        std::array<KeptRead, 8> keptReads;  // the reads placed, the oldest replaced first
        LaidRead laid[maxKeptPlaces];       // each read's layout, for the key of KeptPlaces
        ReadPlace places[maxKeptPlaces];    // and its place in the window
    };
    // The tables, made when there are none yet.
    ReadTables& readTables();

    // The read places of the last keptReadPlaces.
    struct KeptPlaces {
        std::uint64_t key = 0;                  // the ids they are of; 0 for none
        std::uint64_t generation = 0;           // the LayoutGeneration the offsets were found under
        Bit::Buffer::Window window{};           // the buffer the places were last found or followed in; its
                                                // view is m_buffer's unless its storage is noStorage
        const std::uint8_t* first = nullptr;    // its first byte
        std::size_t firstOffset = 0;            // that byte from the storage
        std::uint32_t firstBit = 0;             // the bit of it the window starts at
        std::uint32_t shortest = 0;             // the places hold in windows from this length
        std::uint32_t spread = 0;               // up to this many bits longer
        bool bytewise = false;                  // every read placed, on a byte boundary
    };
    KeptPlaces m_kept;                          // key 0 unless m_pReads holds its places
    std::unique_ptr<ReadTables> m_pReads;       // null until the frame's first kept read

    // What a member's frame worked out when it was made (memberChild), from
    // the schema and the data alone: its frame's own bits unread, nothing
    // refused by the calls in progress (LayoutExhaustion::refusals). The
    // next child of the member over the same bits starts from them, so that
    // a payload's layout is worked out once, though every lookup still makes
    // a new child. Kept while membersMemo is set (setBuffer clears it, and
    // so does a change of the frame's field), the block's writes
    // (Bit::Buffer::blockWrites) and the layout generation are as they
    // were.
    struct KeptMember {
        Rc::Pointer<Field> field;              // the member; null for none
        std::uint32_t offset = 0;              // its quantities as its frame's memos hold them
        std::uint32_t elementLength = 0;
        std::uint32_t length = 0;
        std::uint32_t elementCount = 0;
        std::uint32_t count = 0;
        std::int32_t discriminator = 0;
        std::uint32_t levels = 0;              // the nesting levels they were worked out below
        std::uint8_t memos = 0;                // the memos they are
    };
    struct KeptMembers {
        static void* operator new(std::size_t size) { return Mem::BlockCache<KeptMembers>::allocate(size); }
        static void operator delete(void* block, std::size_t size) noexcept
        {
            Mem::BlockCache<KeptMembers>::release(block, size);
        }
        std::uint32_t writes = 0;              // the block's writes they hold for
        std::uint64_t generation = 0;          // and the layout generation
        static constexpr std::size_t slots = 8;
        std::array<KeptMember, slots> members; // by the member's position modulo slots
    };
    std::unique_ptr<KeptMembers> m_pMembers;   // null until a member is kept
};

// A frame is made for every member or element looked up.
static_assert(sizeof(ContextFrame) <= 400);

LANG_TYPE_NAME(ContextFrame, "class Db::ContextFrame")

} // namespace Db
