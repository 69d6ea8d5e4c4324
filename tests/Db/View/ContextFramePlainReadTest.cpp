// Plain members read straight from a record's bits agree with the members'
// own frames.

#include "Db/View/Frames.h"

#include "Db/Schema/Formula.h"
#include "Db/Schema/TypeCache.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Tables/AllocationCount.h"
#include "Db/Vm/Code/Code.h"
#include "Db/Vm/Run/Evaluator.h"
#include "Db/Vm/Run/Program.h"
#include "Db/Vm/Run/RunOutcome.h"
#include "Lang/Exception.h"
#include "Lang/OutOfRangeException.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using Db::ContextFrame;
using Testing::withId;

namespace {

// The raw double place of member id, as an evaluation finds it; the key
// names the member alone.
struct Placed {
    bool placed;       // the member has a place
    std::uint64_t bits; // the double read from it

    std::uint64_t read() const { return bits; }
};
// A raw double read of member id.
Db::PlacedRead doubleRead(std::int32_t id)
{
    Db::PlacedRead read;
    read.path.ids[0] = id;
    read.path.depth = 1;
    return read;
}

Placed placeOf(const Rc::Pointer<ContextFrame>& frame, std::int32_t id)
{
    const Db::PlacedRead read = doubleRead(id);
    const ContextFrame::ReadPlaces kept = frame->keptReadPlaces(static_cast<std::uint64_t>(id) + 1000, &read, 1);
    if (!kept.places[0].placed())
        return {false, 0};
    return {true, std::bit_cast<std::uint64_t>(kept.places[0].read(kept.first))};
}

// The value as kind and bits, doubles by their bits.

std::string exact(const Lang::Atom& value)
{
    if (value.kind() == Lang::Atom::Double)
        return "d " + std::to_string(std::bit_cast<std::uint64_t>(value.getDouble()));
    if (value.kind() == Lang::Atom::Float)
        return "f " + std::to_string(std::bit_cast<std::uint32_t>(value.getFloat()));
    return std::to_string(value.kind()) + " " + std::to_string(value.getUint64());
}

class ContextFramePlainReadTest : public testing::Test {
protected:
    // { lead: leadBits of Uint8; x: type, length bits (0: the type's), flags; tail Uint8 }
    Rc::Pointer<Db::Type> record(std::int32_t leadBits, std::int32_t type, std::int32_t length, std::int64_t flags)
    {
        const Rc::Pointer<Db::Type> record = schema.type(Db::TYPE_CLASS_STRUCT, "R");
        if (leadBits != 0)
            record->addField(withId(schema.field("lead", Testing::Builtin::Uint8, leadBits), 1));
        record->addField(withId(schema.field("x", type, length, flags), 2));
        record->addField(withId(schema.field("tail", Testing::Builtin::Uint8), 3));
        return record;
    }

    // Every built-in scalar type, of its own length and of bit lengths
    // beside it.
    struct Width {
        std::int32_t type;
        std::vector<std::int32_t> lengths; // bit lengths besides the type's own
    };
    const std::vector<Width> widths = {
        {0, {1}},  {1, {3, 5}},  {2, {9, 20}},  {3, {17}}, {4, {33}}, {5, {4, 5, 12}},  {6, {11}},
        {7, {31}}, {8, {63}}, {9, {7}},  {10, {}},
        // A float or double of another length reads Empty through its frame.
        {11, {16, 24, 64}}, {12, {32, 40, 63}},
    };

    const Rc::Pointer<Db::Database> database = Rc::Heap<Db::Database>::create(4096u);
    Testing::Schema schema{database.get()};
    // Both signs, both halves of each byte set apart.
    const std::vector<std::uint8_t> bytes = {0x9C, 0xF1, 0x5A, 0x87, 0xE3, 0x3D, 0xB6, 0x42, 0xC9, 0x7F, 0x18, 0xA5};
};

TEST_F(ContextFramePlainReadTest, EveryBaseTypeByteOrderAndBitOffsetReadsAsItsFrame)
{
    const std::int64_t orders[] = {0, Db::FIELD_PACK_HI_LO, Db::FIELD_ENDIAN_BIG,
                                   Db::FIELD_PACK_HI_LO | Db::FIELD_ENDIAN_BIG};
    int compared = 0;
    for (const Width& width : widths) {
        std::vector<std::int32_t> lengths{0};
        lengths.insert(lengths.end(), width.lengths.begin(), width.lengths.end());
        for (const std::int32_t length : lengths)
            for (const std::int64_t flags : orders)
                for (const std::int32_t lead : {0, 1, 3, 7, 8, 13}) {
                    const Rc::Pointer<ContextFrame> top =
                        Testing::recordFrame(record(lead, width.type, length, flags), bytes);
                    const std::string name = "type " + std::to_string(width.type) + " length " +
                                             std::to_string(length) + " flags " + std::to_string(flags) +
                                             " lead " + std::to_string(lead);
                    Lang::Atom fast;
                    ASSERT_TRUE(top->readPlainMember(2, fast)) << name;
                    const Lang::Atom framed = top->getFieldById(2)->getValue();
                    EXPECT_EQ(exact(fast), exact(framed)) << name;
                    // Only the floats of another length read Empty; no read
                    // of Empty gives a number.
                    const bool empty = width.type >= 11 && length != 0;
                    ASSERT_EQ(framed.kind() == Lang::Atom::Empty, empty) << name;
                    // From a place kept, as each operand type reads it.
                    for (std::uint8_t type = 0; type < 3; ++type) {
                        ContextFrame::ReadPath path;
                        path.ids[0] = 2;
                        path.depth = 1;
                        std::uint64_t slot = 0;
                        ASSERT_EQ(top->readKept(path, 0, type, slot), !empty) << name;
                        if (empty)
                            continue;
                        EXPECT_EQ(slot, type == 0   ? static_cast<std::uint64_t>(framed.getInt64())
                                        : type == 1 ? framed.getUint64()
                                                    : std::bit_cast<std::uint64_t>(framed.getDouble()))
                            << name << " as type " << int{type};
                    }
                    double real = 0.0;
                    ASSERT_EQ(top->readPlainDouble(2, real), !empty) << name;
                    if (!empty) {
                        EXPECT_EQ(std::bit_cast<std::uint64_t>(real),
                                  std::bit_cast<std::uint64_t>(framed.getDouble()))
                            << name;
                    }
                    // From a place found once: only doubles and floats of
                    // their own width, low to high and little-endian, have one.
                    const Placed place = placeOf(top, 2);
                    ASSERT_EQ(place.placed, (width.type == 12 || width.type == 11) && length == 0 && flags == 0)
                        << name;
                    if (place.placed) {
                        EXPECT_EQ(place.read(),
                                  std::bit_cast<std::uint64_t>(framed.getDouble()))
                            << name;
                    }
                    // As a double first, placing the member, then from the place kept.
                    const Rc::Pointer<ContextFrame> fresh =
                        Testing::recordFrame(record(lead, width.type, length, flags), bytes);
                    for (int pass = 0; pass < 2; ++pass) {
                        ASSERT_EQ(fresh->readPlainDouble(2, real), !empty) << name << " pass " << pass;
                        if (!empty) {
                            EXPECT_EQ(std::bit_cast<std::uint64_t>(real),
                                      std::bit_cast<std::uint64_t>(framed.getDouble()))
                                << name << " pass " << pass;
                        }
                    }
                    ++compared;
                }
    }
    EXPECT_GT(compared, 0);
}

// A formula's read of every kind, length, byte order and bit, as each
// operand type takes it, runs checked once (from the place its view keeps)
// as it runs word by word (through the frames). Every read of a low-to-high
// little-endian member has a place, but a float or double of another width
// and a read as a double of anything but a float or double.
TEST_F(ContextFramePlainReadTest, EveryReadOfAFormulaRunsFromItsPlaceAsThroughItsFrame)
{
    const std::int64_t orders[] = {0, Db::FIELD_PACK_HI_LO, Db::FIELD_ENDIAN_BIG};
    std::vector<std::uint8_t> wide = bytes;
    wide.resize(24, 0xB5);
    int placed = 0;
    for (const Width& width : widths) {
        std::vector<std::int32_t> lengths{0};
        lengths.insert(lengths.end(), width.lengths.begin(), width.lengths.end());
        for (const std::int32_t length : lengths)
            for (const std::int64_t flags : orders)
                for (const std::int32_t lead : {0, 1, 3, 7, 8, 13})
                    for (const std::uint32_t first : {0u, 5u})
                        for (std::uint8_t type = 0; type < 3; ++type) {
                            const Rc::Pointer<ContextFrame> top =
                                Testing::recordFrame(record(lead, width.type, length, flags), wide);
                            top->setBuffer(Bit::Buffer::fromBits(wide.data(), 96 + first, first));
                            const std::string name = "type " + std::to_string(width.type) + " length " +
                                                     std::to_string(length) + " flags " + std::to_string(flags) +
                                                     " lead " + std::to_string(lead) + " first bit " +
                                                     std::to_string(first) + " as type " + std::to_string(type);
                            using Testing::operator+;
                            const Testing::Code words = Testing::word(0, type) + Testing::word(27, type, 0, 2);
                            const Db::Vm::Program program(words);
                            EXPECT_EQ(Testing::runOutcome(top, words, true), Testing::runOutcome(top, words, false))
                                << name;
                            const bool real = width.type == 11 || width.type == 12;
                            const bool expected = flags == 0 && (!real || length == 0) &&
                                                  (type != 2 || real);
                            ASSERT_EQ(program.reads().size(), 1u) << name;
                            const bool found =
                                top->keptReadPlaces(program.readsKey(), program.reads()).places[0].placed();
                            EXPECT_EQ(found, expected) << name;
                            placed += found ? 1 : 0;
                        }
    }
    EXPECT_GT(placed, 0);
}

TEST_F(ContextFramePlainReadTest, OtherMembersAreLeftToTheirFrames)
{
    Lang::Atom value;
    // Cut short by the record's end.
    const Rc::Pointer<Db::Type> wide = record(0, 4, 0, 0);
    EXPECT_FALSE(Testing::recordFrame(wide, {1, 2, 3})->readPlainMember(2, value));
    // After a member whose length the data decide.
    const Rc::Pointer<Db::Type> counted = schema.type(Db::TYPE_CLASS_STRUCT, "Counted");
    const Rc::Pointer<Db::Field> n = withId(schema.field("n", Testing::Builtin::Uint8), 1);
    const Rc::Pointer<Db::Field> data = withId(schema.field("data", Testing::Builtin::Uint8), 2);
    data->setCountField(n);
    counted->addField(n);
    counted->addField(data);
    counted->addField(withId(schema.field("tail", Testing::Builtin::Uint8), 3));
    const Rc::Pointer<ContextFrame> top = Testing::recordFrame(counted, bytes);
    EXPECT_FALSE(top->readPlainMember(2, value));
    EXPECT_FALSE(top->readPlainMember(3, value));
    EXPECT_FALSE(top->readPlainMember(9, value));
    EXPECT_TRUE(top->readPlainMember(1, value));
    EXPECT_EQ(value.kind(), top->getFieldById(1)->getValue().kind());
    EXPECT_EQ(exact(value), exact(top->getFieldById(1)->getValue()));
    EXPECT_EQ(value.kind(), Lang::Atom::Uint8);
}

// The places found are kept until the buffer changes: more members than are
// kept, read again, and read over other bits.
TEST_F(ContextFramePlainReadTest, PlacesFollowTheBuffer)
{
    const Rc::Pointer<Db::Type> type = schema.type(Db::TYPE_CLASS_STRUCT, "Six");
    for (std::int32_t id = 1; id <= 6; ++id) {
        std::string name(1, 'm');
        name += std::to_string(id);
        type->addField(withId(schema.field(name.c_str(), Testing::Builtin::Int8), id));
    }
    const Rc::Pointer<ContextFrame> top = Testing::recordFrame(type, bytes);
    const std::vector<std::vector<std::uint8_t>> contents = {bytes, {0x80, 0x7F, 0xFF, 0x01, 0x00, 0xC0}};
    for (const std::vector<std::uint8_t>& content : contents) {
        top->setBuffer(Testing::bytesBuffer(content));
        for (int pass = 0; pass < 2; ++pass)
            for (std::int32_t id = 1; id <= 6; ++id) {
                Lang::Atom value;
                ASSERT_TRUE(top->readPlainMember(id, value)) << id;
                EXPECT_EQ(exact(value), exact(top->getFieldById(id)->getValue())) << id;
                EXPECT_EQ(value.getInt64(), static_cast<std::int8_t>(content[static_cast<std::size_t>(id - 1)]));
            }
    }
    top->setBuffer(Testing::bytesBuffer({1, 2}));
    Lang::Atom value;
    EXPECT_TRUE(top->readPlainMember(2, value));
    EXPECT_FALSE(top->readPlainMember(3, value));
}

// A double read straight from its bytes wherever the view's first bit lies
// in its byte, and over a view moved to other bits.
TEST_F(ContextFramePlainReadTest, DoublesFollowTheViewsFirstBit)
{
    std::vector<std::uint8_t> wide(bytes);
    wide.insert(wide.end(), bytes.begin(), bytes.end());
    for (const std::int32_t lead : {0, 5, 8}) {
        const Rc::Pointer<ContextFrame> top = Testing::recordFrame(record(lead, 12, 0, 0), bytes);
        for (std::uint32_t first = 0; first < 8; ++first) {
            top->setBuffer(Bit::Buffer::fromBits(wide.data(), 160, first));
            const std::string name = "lead " + std::to_string(lead) + " first bit " + std::to_string(first);
            double real = 0.0;
            ASSERT_TRUE(top->readPlainDouble(2, real)) << name;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(real),
                      std::bit_cast<std::uint64_t>(top->getFieldById(2)->getValue().getDouble()))
                << name;
            ASSERT_TRUE(placeOf(top, 2).placed) << name;
            EXPECT_EQ(placeOf(top, 2).read(), std::bit_cast<std::uint64_t>(real))
                << name;
            // A window cut from inside another, starting in the middle of a byte.
            top->setBuffer(Bit::Buffer::fromBits(wide.data(), 160, 0).slice(first + 3, 120, true));
            ASSERT_TRUE(top->readPlainDouble(2, real)) << name << " slice";
            EXPECT_EQ(std::bit_cast<std::uint64_t>(real),
                      std::bit_cast<std::uint64_t>(top->getFieldById(2)->getValue().getDouble()))
                << name << " slice";
            ASSERT_TRUE(placeOf(top, 2).placed) << name << " slice";
            EXPECT_EQ(placeOf(top, 2).read(), std::bit_cast<std::uint64_t>(real))
                << name << " slice";
        }
        // Too short for the double: left to its frame.
        top->setBuffer(Bit::Buffer::fromBits(wide.data(), static_cast<std::uint32_t>(lead) + 63, 0));
        double real = 0.0;
        EXPECT_FALSE(top->readPlainDouble(2, real));
        EXPECT_FALSE(placeOf(top, 2).placed);
        // A place for each member asked for, none for one that is not plain.
        top->setBuffer(Bit::Buffer::fromBits(wide.data(), 160, 0));
        const Db::PlacedRead reads[] = {doubleRead(2), doubleRead(9), doubleRead(2)};
        const Db::ReadPlace* const places = top->keptReadPlaces(1, reads, 3).places;
        EXPECT_TRUE(places[0].placed());
        EXPECT_FALSE(places[1].placed());
        EXPECT_EQ(places[2].byte, places[0].byte);
        EXPECT_EQ(places[2].shift, places[0].shift);
    }
}

// The places kept belong to the frame's type: a frame given another type
// reads that type's members.
TEST_F(ContextFramePlainReadTest, PlacesFollowTheType)
{
    const Rc::Pointer<ContextFrame> top = Testing::recordFrame(record(0, 12, 0, 0), bytes);
    double real = 0.0;
    ASSERT_TRUE(top->readPlainDouble(2, real));
    top->setType(record(8, 12, 0, 0));
    ASSERT_TRUE(top->readPlainDouble(2, real));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(real),
              std::bit_cast<std::uint64_t>(top->getFieldById(2)->getValue().getDouble()));
    std::uint64_t shifted = 0;
    std::memcpy(&shifted, bytes.data() + 1, 8);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(real), shifted);
}

} // namespace

// A schema edited after a read moves the places kept: the member then reads
// where its frame finds it, or is left to its frame when it no longer lies
// inside the bits.
TEST_F(ContextFramePlainReadTest, PlacesFollowSchemaEdits)
{
    struct Edit {
        std::int32_t leadType;   // the lead member's new type
        bool inside;             // the double still lies inside the 12 bytes
        std::size_t firstByte;   // where its bytes then start
    };
    constexpr std::int32_t uint64 = 8;
    constexpr std::int32_t float64 = 12;
    const Edit edits[] = {{Testing::Builtin::Uint16, true, 2}, {uint64, false, 0}};
    for (const Edit& edit : edits) {
        const Rc::Pointer<Db::Type> type = schema.type(Db::TYPE_CLASS_STRUCT, "R");
        const Rc::Pointer<Db::Field> lead = withId(schema.field("lead", Testing::Builtin::Uint8), 1);
        type->addField(lead);
        type->addField(withId(schema.field("x", float64), 2));
        type->addField(withId(schema.field("tail", Testing::Builtin::Uint8), 3));
        const Rc::Pointer<ContextFrame> top = Testing::recordFrame(type, bytes);
        double real = 0.0;
        ASSERT_TRUE(top->readPlainDouble(2, real));
        Lang::Atom value;
        ASSERT_TRUE(top->readPlainMember(2, value));

        lead->setType(schema.builtin(edit.leadType));
        type->calculateLength();
        const std::string name = "lead type " + std::to_string(edit.leadType);
        ASSERT_EQ(top->readPlainDouble(2, real), edit.inside) << name;
        ASSERT_EQ(top->readPlainMember(2, value), edit.inside) << name;
        ASSERT_EQ(placeOf(top, 2).placed, edit.inside) << name;
        if (!edit.inside)
            continue;
        EXPECT_EQ(placeOf(top, 2).read(), std::bit_cast<std::uint64_t>(real)) << name;
        std::uint64_t expected = 0;
        std::memcpy(&expected, bytes.data() + edit.firstByte, 8);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(real), expected) << name;
        EXPECT_EQ(exact(value), exact(top->getFieldById(2)->getValue())) << name;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(value.getDouble()), expected) << name;
    }
}

namespace {

// How an evaluation ended: the result's bits, or the exception's message.
std::string evaluated(const std::function<std::uint64_t()>& evaluate)
{
    try {
        return std::to_string(evaluate());
    } catch (const Lang::Exception& e) {
        return e.what();
    }
}

} // namespace

// A formula's reads keep their places in the record view between
// evaluations: whatever changed in between (the view moved, the bytes
// written, the buffer cut shorter, the block closed, grown or moved by
// another view of it, a schema edit), the next evaluation gives what the
// words give run word by word through the frames.
TEST_F(ContextFramePlainReadTest, KeptPlacesFollowEveryChangeBetweenTwoEvaluations)
{
    constexpr std::int32_t float64 = 12;
    struct Record {
        Rc::Pointer<Db::Type> type;
        Rc::Pointer<Db::Field> lead;
        Rc::Pointer<ContextFrame> top;
    };
    // { lead Uint8; x Float64; y Float64; tail Uint8 } over 18 bytes.
    const auto make = [&] {
        Record r;
        r.type = schema.type(Db::TYPE_CLASS_STRUCT, "R");
        r.lead = withId(schema.field("lead", Testing::Builtin::Uint8), 1);
        r.type->addField(r.lead);
        r.type->addField(withId(schema.field("x", float64), 2));
        r.type->addField(withId(schema.field("y", float64), 3));
        r.type->addField(withId(schema.field("tail", Testing::Builtin::Uint8), 4));
        std::vector<std::uint8_t> content(bytes);
        content.insert(content.end(), bytes.begin(), bytes.begin() + 6);
        r.top = Testing::recordFrame(r.type, content);
        return r;
    };
    std::vector<std::uint8_t> other(18);
    for (std::size_t i = 0; i < other.size(); ++i)
        other[i] = static_cast<std::uint8_t>(0x3F + 7 * i);
    struct Change {
        const char* name;
        std::function<void(Record&)> apply;
    };
    const Change changes[] = {
        {"nothing", [](Record&) {}},
        {"the view moved", [&](Record& r) { r.top->setBuffer(Testing::bytesBuffer(other)); }},
        {"a member written", [](Record& r) { r.top->getFieldById(2)->setValue(Lang::Atom(-1.25)); }},
        {"the view cut inside y",
         [](Record& r) { r.top->setBuffer(r.top->getBuffer().slice(0, 100, true)); }},
        {"the view moved a bit on", [](Record& r) { r.top->setBuffer(r.top->getBuffer().slice(3, 130, true)); }},
        {"x's bits closed through another view",
         [](Record& r) {
             Bit::Buffer view = r.top->getBuffer();
             ASSERT_TRUE(view.replaceBits(8, 64, 0));
         }},
        {"the block grown through another view",
         [](Record& r) {
             Bit::Buffer view = r.top->getBuffer();
             ASSERT_TRUE(view.replaceBits(view.length(), 0, 1 << 16));
         }},
        {"the lead retyped",
         [&](Record& r) {
             r.lead->setType(schema.builtin(Testing::Builtin::Uint16));
             r.type->calculateLength();
         }},
        // The places kept move with the view where they hold in its window.
        {"the view moved and back",
         [&](Record& r) {
             const Bit::Buffer before = r.top->getBuffer();
             r.top->setBuffer(Testing::bytesBuffer(other));
             r.top->setBuffer(before);
         }},
        {"the view moved to a shorter buffer",
         [&](Record& r) {
             r.top->setBuffer(Testing::bytesBuffer(std::vector<std::uint8_t>(other.begin(), other.begin() + 12)));
         }},
        {"the view moved into a byte",
         [&](Record& r) { r.top->setBuffer(Bit::Buffer::fromBits(other.data(), 136, 5)); }},
        // Views of the same block: only the view tells them apart.
        {"the view moved a byte on in its block",
         [](Record& r) { r.top->setBuffer(r.top->getBuffer().slice(8, 136, true)); }},
        {"the view moved a bit on in its block and back",
         [](Record& r) {
             const Bit::Buffer before = r.top->getBuffer();
             r.top->setBuffer(before.slice(3, 130, true));
             r.top->setBuffer(before);
         }},
        // A window of the geometry the places were found in (block length
        // and view) takes them as they are, also after one they did not hold
        // in; any other is measured.
        {"the view moved between two blocks many times",
         [&](Record& r) {
             const Bit::Buffer first = r.top->getBuffer();
             const Bit::Buffer second = Testing::bytesBuffer(other);
             for (int i = 0; i < 1001; ++i)
                 r.top->setBuffer(i % 2 == 0 ? second : first);
         }},
        {"the view moved to a shorter buffer, then to one of the first's length",
         [&](Record& r) {
             r.top->setBuffer(Testing::bytesBuffer(std::vector<std::uint8_t>(other.begin(), other.begin() + 12)));
             r.top->setBuffer(Testing::bytesBuffer(other));
         }},
        {"the view moved into a byte, then to a buffer of the first's length",
         [&](Record& r) {
             r.top->setBuffer(Bit::Buffer::fromBits(other.data(), 136, 5));
             r.top->setBuffer(Testing::bytesBuffer(other));
         }},
        {"the view moved to a longer buffer",
         [&](Record& r) {
             std::vector<std::uint8_t> longer(other);
             longer.resize(40, 0x5D);
             r.top->setBuffer(Testing::bytesBuffer(longer));
         }},
        {"the view moved onto a block another view then writes and lets go",
         [&](Record& r) {
             Bit::Buffer writer = Testing::bytesBuffer(other);
             r.top->setBuffer(writer);
             ASSERT_EQ(writer.setDouble(3.5, 72, 64, 0, 64), 64u);
         }},
        {"the view moved, then the lead retyped",
         [&](Record& r) {
             r.top->setBuffer(Testing::bytesBuffer(other));
             r.lead->setType(schema.builtin(Testing::Builtin::Uint16));
             r.type->calculateLength();
         }},
    };
    for (const char* text : {".x * 2 + .y", ".y - .x", ".x < .y ? .y : .x", "min(.x, .y) / .x",
                             "sqrt(.x * .x + .y * .y)", "(.x > 0 && .y > 0 || .x < .y) ? .x : .y"}) {
        for (const Change& change : changes) {
            Record r = make();
            const Rc::Pointer<Db::Formula> formula = Db::Formula::compile(text, r.type, nullptr);
            const auto fast = [&] { return std::bit_cast<std::uint64_t>(formula->evaluate(r.top).getDouble()); };
            const auto framed = [&] {
                Db::Vm::Evaluator evaluator(r.top);
                const std::vector<Db::Vm::Word>& words = formula->getInstructions();
                evaluator.execute(words.data(), words.data() + words.size());
                return evaluator.topSlot().asUint64();
            };
            const std::string name = std::string(text) + ", " + change.name;
            ASSERT_EQ(evaluated(fast), evaluated(framed)) << name;
            change.apply(r);
            EXPECT_EQ(evaluated(fast), evaluated(framed)) << name;
            // Again from the places found after the change.
            EXPECT_EQ(evaluated(fast), evaluated(framed)) << name;
        }
    }
}

namespace {

// A read as the frames make it: the members down the path, the element,
// the value, as the slot of the read's type holds it; or the exception the
// evaluator's framed road throws.
struct FramedRead {
    std::vector<std::int32_t> path; // member ids from the record down
    int index = -1;                 // a constant index; -1 for none
    std::int32_t indexMember = 0;   // the record's member that gives the index; 0 for none
    char type = 'i';                // the read's operand type
};

std::string framedValue(const Rc::Pointer<ContextFrame>& top, const FramedRead& read)
{
    Rc::Pointer<ContextFrame> frame = top;
    for (const std::int32_t id : read.path)
        frame = frame->getFieldById(id);
    if (read.index >= 0 || read.indexMember != 0) {
        std::uint32_t index = static_cast<std::uint32_t>(read.index);
        if (read.indexMember != 0) {
            const Rc::Pointer<ContextFrame> source = top->getFieldById(read.indexMember);
            const Lang::Atom value = source->getValue();
            if (value.kind() == Lang::Atom::Empty)
                return "Invalid operand " + source->getPath();
            index = static_cast<std::uint32_t>(value.getInt64());
        }
        const Rc::Pointer<ContextFrame> element = frame->getFieldAt(index, true);
        if (!element)
            return Lang::OutOfRangeException(frame->getPath() + "[ pos ]", index).what();
        frame = element;
    }
    const Lang::Atom value = frame->getValue();
    if (value.kind() == Lang::Atom::Empty)
        return "Invalid operand " + frame->getPath();
    return std::to_string(read.type == 'i'   ? static_cast<std::uint64_t>(value.getInt64())
                          : read.type == 'u' ? value.getUint64()
                                             : std::bit_cast<std::uint64_t>(value.getDouble()));
}

// A formula's result as the bits of its kind.
std::uint64_t resultBits(const Lang::Atom& result)
{
    if (result.kind() == Lang::Atom::Int64)
        return static_cast<std::uint64_t>(result.getInt64());
    if (result.kind() == Lang::Atom::Uint64)
        return result.getUint64();
    return std::bit_cast<std::uint64_t>(result.getDouble());
}

} // namespace

// Every kind of read whose place the layout fixes (integers of every width
// and sign, bit fields, characters, members of nested structures, array
// elements by a constant and by a computed index) is read from a place the
// record view keeps; whatever changed between two evaluations, checked once
// and word by word, it gives what the frames give, and an index out of range
// throws what the framed road throws.
TEST_F(ContextFramePlainReadTest, KeptReadsOfEveryKindAgreeWithTheirFrames)
{
    namespace Builtin = Testing::Builtin;
    constexpr std::int32_t float64 = 12;
    struct Record {
        Rc::Pointer<Db::Type> type;
        Rc::Pointer<Db::Field> lead;
        Rc::Pointer<ContextFrame> top;
        Rc::Pointer<Db::Type> p, q; // the nested types
        Rc::Pointer<Db::Field> y;   // q's first member
    };
    // R { lead Uint8; i8 Int8; u16 Uint16; i32 Int32; u64 Uint64; bits Uint32:5; sbits Int16:7; ch Char8;
    //     wch Char16; p P { x Float64; q Q { y Int16; z Float32 }; e Uint8[3] }; v Float64[4]; w Int8[3];
    //     k Int32 }, 77 bytes.
    const auto make = [&](const std::vector<std::uint8_t>& content) {
        Record r;
        const Rc::Pointer<Db::Type> q = schema.type(Db::TYPE_CLASS_STRUCT, "Q");
        r.y = withId(schema.field("y", Builtin::Int16), 1);
        q->addField(r.y);
        q->addField(withId(schema.field("z", Builtin::Float32), 2));
        const Rc::Pointer<Db::Type> p = schema.type(Db::TYPE_CLASS_STRUCT, "P");
        p->addField(withId(schema.field("x", float64), 1));
        p->addField(withId(schema.field("q", q), 2));
        const Rc::Pointer<Db::Field> e = withId(schema.field("e", Builtin::Uint8), 3);
        e->editRecord().count = 3;
        p->addField(e);
        r.p = p;
        r.q = q;
        r.type = schema.type(Db::TYPE_CLASS_STRUCT, "R");
        r.lead = withId(schema.field("lead", Builtin::Uint8), 1);
        r.type->addField(r.lead);
        r.type->addField(withId(schema.field("i8", Builtin::Int8), 2));
        r.type->addField(withId(schema.field("u16", Builtin::Uint16), 3));
        r.type->addField(withId(schema.field("i32", Builtin::Int32), 4));
        r.type->addField(withId(schema.field("u64", 8), 5));
        r.type->addField(withId(schema.field("bits", Builtin::Uint32, 5), 6));
        r.type->addField(withId(schema.field("sbits", Builtin::Int16, 7), 7));
        r.type->addField(withId(schema.field("ch", 9), 8));
        r.type->addField(withId(schema.field("wch", 10), 9));
        r.type->addField(withId(schema.field("p", p), 10));
        const Rc::Pointer<Db::Field> v = withId(schema.field("v", float64), 11);
        v->editRecord().count = 4;
        r.type->addField(v);
        const Rc::Pointer<Db::Field> w = withId(schema.field("w", Builtin::Int8), 12);
        w->editRecord().count = 3;
        r.type->addField(w);
        r.type->addField(withId(schema.field("k", Builtin::Int32), 13));
        r.top = Testing::recordFrame(r.type, content);
        return r;
    };
    // Every byte set apart from its neighbours; the index k is 2.
    std::vector<std::uint8_t> content(80);
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<std::uint8_t>(0x9C + 37 * i);
    std::vector<std::uint8_t> other(80);
    for (std::size_t i = 0; i < other.size(); ++i)
        other[i] = static_cast<std::uint8_t>(0x3F + 7 * i);
    const auto setIndex = [](const Rc::Pointer<ContextFrame>& top, std::int32_t k) {
        top->getFieldById(13)->setValue(Lang::Atom(k));
    };
    struct Change {
        const char* name;
        std::function<void(Record&)> apply;
    };
    // Views kept alive for the record views moved onto them.
    std::vector<std::vector<std::uint8_t>> held;
    const auto moveTo = [&](Record& r, std::vector<std::uint8_t> bytes, std::uint32_t firstBit, std::uint32_t bits) {
        held.push_back(std::move(bytes));
        r.top->setBuffer(Bit::Buffer::fromBits(held.back().data(), bits, firstBit));
    };
    const Change changes[] = {
        {"nothing", [](Record&) {}},
        {"the view moved",
         [&](Record& r) {
             moveTo(r, other, 0, 640);
             setIndex(r.top, 3);
         }},
        {"the view moved into a byte",
         [&](Record& r) {
             moveTo(r, other, 5, 630);
             setIndex(r.top, 1);
         }},
        {"the view cut inside w", [](Record& r) { r.top->setBuffer(r.top->getBuffer().slice(0, 572, true)); }},
        {"the view cut inside p.e", [](Record& r) { r.top->setBuffer(r.top->getBuffer().slice(0, 290, true)); }},
        {"the view moved to a shorter buffer",
         [&](Record& r) { moveTo(r, std::vector<std::uint8_t>(other.begin(), other.begin() + 40), 0, 320); }},
        {"the lead retyped",
         [&](Record& r) {
             r.lead->setType(schema.builtin(Builtin::Uint16));
             r.type->calculateLength();
         }},
        {"a member two levels down retyped",
         [&](Record& r) {
             r.y->setType(schema.builtin(Builtin::Int8));
             r.q->calculateLength();
             r.p->calculateLength();
             r.type->calculateLength();
         }},
        {"the index out of range", [&](Record& r) { setIndex(r.top, 4); }},
        {"the index negative", [&](Record& r) { setIndex(r.top, -1); }},
    };
    struct Row {
        const char* text;
        FramedRead read;
    };
    const Row rows[] = {
        {".i8", {{2}, -1, 0, 'i'}},
        {".u16", {{3}, -1, 0, 'u'}},
        {".i32", {{4}, -1, 0, 'i'}},
        {".u64", {{5}, -1, 0, 'u'}},
        {".bits", {{6}, -1, 0, 'u'}},
        {".sbits", {{7}, -1, 0, 'i'}},
        {".ch", {{8}, -1, 0, 'i'}},
        {".wch", {{9}, -1, 0, 'u'}},
        {".p.x", {{10, 1}, -1, 0, 'f'}},
        {".p.q.y", {{10, 2, 1}, -1, 0, 'i'}},
        {".p.q.z", {{10, 2, 2}, -1, 0, 'f'}},
        {".p.e[1]", {{10, 3}, 1, 0, 'u'}},
        {".p.e[.k]", {{10, 3}, -1, 13, 'u'}},
        {".v[3]", {{11}, 3, 0, 'f'}},
        {".v[4]", {{11}, 4, 0, 'f'}},
        {".w[1]", {{12}, 1, 0, 'i'}},
        {".v[.k]", {{11}, -1, 13, 'f'}},
        {".w[.k]", {{12}, -1, 13, 'i'}},
    };
    for (const Row& row : rows) {
        for (const Change& change : changes) {
            Record r = make(content);
            setIndex(r.top, 2);
            const Rc::Pointer<Db::Formula> formula = Db::Formula::compile(row.text, r.type, nullptr);
            const auto fast = [&] { return resultBits(formula->evaluate(r.top)); };
            const auto wordByWord = [&] {
                Db::Vm::Evaluator evaluator(r.top);
                const std::vector<Db::Vm::Word>& words = formula->getInstructions();
                evaluator.execute(words.data(), words.data() + words.size());
                return evaluator.topSlot().asUint64();
            };
            const std::string name = std::string(row.text) + ", " + change.name;
            const std::string before = framedValue(r.top, row.read);
            ASSERT_EQ(evaluated(fast), before) << name;
            ASSERT_EQ(evaluated(wordByWord), before) << name;
            // Read from the place kept: no frame, field or value is made.
            ContextFrame::ReadPath path;
            for (const std::int32_t id : row.read.path)
                path.ids[path.depth++] = id;
            path.indexed = row.read.index >= 0 || row.read.indexMember != 0;
            const std::uint32_t index = row.read.indexMember != 0 ? 2 : static_cast<std::uint32_t>(row.read.index);
            const std::uint8_t type = row.read.type == 'i' ? 0 : row.read.type == 'u' ? 1 : 2;
            std::uint64_t slot = 0;
            const bool inRange = !path.indexed || index < (row.read.path[0] == 11 ? 4u : 3u);
            ASSERT_EQ(r.top->readKept(path, index, type, slot), inRange) << name;
            if (inRange) {
                EXPECT_EQ(std::to_string(slot), before) << name;
                const Testing::AllocationCount allocations;
                static_cast<void>(formula->evaluate(r.top));
                static_cast<void>(wordByWord());
                EXPECT_EQ(allocations.count(), 0u) << name;
            }
            change.apply(r);
            const std::string after = framedValue(r.top, row.read);
            EXPECT_EQ(evaluated(fast), after) << name;
            EXPECT_EQ(evaluated(wordByWord), after) << name;
            // Again from the places found after the change.
            EXPECT_EQ(evaluated(fast), after) << name;
        }
    }
}

// A float or double of another length than its own reads Empty through its
// frame, as does an integer that lies past the record's end: every read of
// one (i, u and f; plain, nested and an element by a constant or a computed
// index; placed, kept or through the frames; checked once and word by word)
// is refused as "Invalid operand", never read as a number.
TEST_F(ContextFramePlainReadTest, ReadsOfMembersTheLayoutCannotUnpackAreInvalidOperands)
{
    namespace Builtin = Testing::Builtin;
    constexpr std::int32_t float32 = 11, float64 = 12;
    struct Length {
        std::int32_t type, bits;
    };
    const Length lengths[] = {{float64, 32}, {float64, 40}, {float64, 63}, {float32, 16}, {float32, 24}, {float32, 64}};
    struct Row {
        const char* text;
        FramedRead read; // the read that is refused
    };
    const Row rows[] = {
        {".x", {{2}, -1, 0, 'f'}},          {".x * 2 + 1", {{2}, -1, 0, 'f'}}, {".p.y", {{3, 1}, -1, 0, 'f'}},
        {".v[1]", {{4}, 1, 0, 'f'}},        {".v[.k]", {{4}, -1, 1, 'f'}},     {".i", {{5}, -1, 0, 'i'}},
        {".u", {{6}, -1, 0, 'u'}},          {".i + .u", {{5}, -1, 0, 'i'}},
    };
    for (const Length& length : lengths) {
        // R { k Int32; x; p P { y }; v[3]; i Int32; u Uint32 }, its bits ending where i starts.
        Testing::Schema local(database.get());
        const Rc::Pointer<Db::Type> p = local.type(Db::TYPE_CLASS_STRUCT, "P");
        p->addField(withId(local.field("y", length.type, length.bits), 1));
        const Rc::Pointer<Db::Type> type = local.type(Db::TYPE_CLASS_STRUCT, "R");
        type->addField(withId(local.field("k", Builtin::Int32), 1));
        type->addField(withId(local.field("x", length.type, length.bits), 2));
        type->addField(withId(local.field("p", p), 3));
        const Rc::Pointer<Db::Field> v = withId(local.field("v", length.type, length.bits), 4);
        v->editRecord().count = 3;
        type->addField(v);
        type->addField(withId(local.field("i", Builtin::Int32), 5));
        type->addField(withId(local.field("u", Builtin::Uint32), 6));
        std::vector<std::uint8_t> content(64, 0x3C);
        content[0] = 1;
        content[1] = content[2] = content[3] = 0;
        const std::uint32_t bits = 32 + 5 * static_cast<std::uint32_t>(length.bits);
        for (const Row& row : rows) {
            const Rc::Pointer<ContextFrame> top = Testing::recordFrame(type, content);
            top->setBuffer(Bit::Buffer::fromBits(content.data(), bits, 0));
            const std::string name =
                std::string(row.text) + " of type " + std::to_string(length.type) + ":" + std::to_string(length.bits);
            const std::string refused = framedValue(top, row.read);
            ASSERT_EQ(refused.rfind("Invalid operand ", 0), 0u) << name << ": " << refused;
            const Rc::Pointer<Db::Formula> formula = Db::Formula::compile(row.text, type, nullptr);
            const auto checkedOnce = [&] { return resultBits(formula->evaluate(top)); };
            const auto wordByWord = [&] {
                Db::Vm::Evaluator evaluator(top);
                const std::vector<Db::Vm::Word>& words = formula->getInstructions();
                evaluator.execute(words.data(), words.data() + words.size());
                return evaluator.topSlot().asUint64();
            };
            // Again from the places the first evaluation kept.
            for (int pass = 0; pass < 2; ++pass) {
                EXPECT_EQ(evaluated(checkedOnce), refused) << name << " pass " << pass;
                EXPECT_EQ(evaluated(wordByWord), refused) << name << " pass " << pass;
            }
        }
    }
}
