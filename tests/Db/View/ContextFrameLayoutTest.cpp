// Offsets, lengths, counts and element lengths the record view works out
// from the data, their fallbacks, and the bounds on walks that never end.

#include "Db/View/Frames.h"

#include "Bit/Buffer.h"
#include "Bit/SharedBuffer.h"
#include "Db/Schema/Formula.h"
#include "Db/Schema/TypeCache.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Variant/Atom.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using Db::ContextFrame;
using Testing::constantFormula;
using Testing::member;
using Testing::nameOf;
using Testing::recordFrame;
using Testing::shown;
using Testing::throwingFormula;
using Testing::withId;
namespace Builtin = Testing::Builtin;

namespace {

// Means that a quantity could not be worked out. It is kept apart from 0, which means worked out
// and found to be no bits or no elements. The fallback tables below depend on that difference.
constexpr std::uint32_t unknown = ContextFrame::unknown;

// Each builder returns a small record type whose layout depends on the bytes it is laid over, and
// the tests wrap it in a frame with recordFrame and ask for offsets and lengths in bits. Fields
// get explicit ids because other fields and types refer to them by id, so an id must stay unique
// within a type and its union.
class ContextFrameLayoutTest : public testing::Test {
protected:
    // { n; data[n]; pad to 4 bytes; tail; rest of the record }
    Rc::Pointer<Db::Type> counted()
    {
        const Rc::Pointer<Db::Type> type = schema.type(Db::TYPE_CLASS_STRUCT, "Counted");
        const Rc::Pointer<Db::Field> n = withId(schema.field("n", Builtin::Uint8), 1);
        const Rc::Pointer<Db::Field> data = withId(schema.field("data", Builtin::Uint8), 2);
        // The element count is read from n in the data, so every member after data has an offset
        // that differs from record to record.
        data->setCountField(n);
        type->addField(n);
        type->addField(data);
        // A padding length is an alignment and not a size: the field grows until the next multiple
        // of 4 bytes. With n = 4, data ends at bit 40 and pad takes 24 bits to reach 64; with n =
        // 7, data ends at 64 already and pad takes none.
        type->addField(
            withId(schema.field("pad", Builtin::Blob, 4, Db::FIELD_LENGTH_PADDING | Db::FIELD_LENGTH_UNIT_BYTES), 3));
        type->addField(withId(schema.field("tail", Builtin::Uint8), 4));
        // The stored length of 0 is not used as a size. The inferred flag makes the field take
        // what is left of the record, which may be nothing.
        type->addField(withId(schema.field("rest", Builtin::Blob, 0, Db::FIELD_LENGTH_INFERRED), 5));
        return type;
    }

    // { kind; union { a (1); b (2); c (default) } u chosen by kind }
    Rc::Pointer<Db::Type> chooser()
    {
        const Rc::Pointer<Db::Type> type = schema.type(Db::TYPE_CLASS_STRUCT, "Chooser");
        const Rc::Pointer<Db::Type> choice = schema.type(Db::TYPE_CLASS_UNION, "U");
        const Rc::Pointer<Db::Field> a = withId(schema.field("a", Builtin::Uint8), 21);
        // The condition is the discriminator value that selects this member: kind 1 picks a, kind
        // 2 picks b.
        a->setCondition(1);
        const Rc::Pointer<Db::Field> b = withId(schema.field("b", Builtin::Uint16), 22);
        b->setCondition(2);
        // The default is named by id, here before the field with id 23 is added below. Any kind
        // other than 1 or 2 ends up there.
        choice->setDefaultField(23);
        choice->addField(a);
        choice->addField(b);
        choice->addField(withId(schema.field("c", Builtin::Uint32), 23));
        const Rc::Pointer<Db::Field> kind = withId(schema.field("kind", Builtin::Uint8), 10);
        const Rc::Pointer<Db::Field> u = withId(schema.field("u", choice), 20);
        // The union holds no selector of its own. It reads kind, its sibling in the outer record,
        // so kind 2 makes u 16 bits long and kind 9 makes it 32.
        u->setDescriminatorField(kind);
        type->addField(kind);
        type->addField(u);
        return type;
    }

    // { zero-terminated name; after }
    Rc::Pointer<Db::Type> named()
    {
        const Rc::Pointer<Db::Type> type = schema.type(Db::TYPE_CLASS_STRUCT, "Named");
        // The length comes from the terminator, which counts as part of the field: 'a', 'b', 0
        // takes 24 bits, and an empty name still takes 8.
        type->addField(withId(schema.field("name", Builtin::Char8Array), 1));
        type->addField(withId(schema.field("after", Builtin::Uint8), 2));
        return type;
    }

    // { three bytes over one another; after }
    Rc::Pointer<Db::Type> overlay()
    {
        const Rc::Pointer<Db::Type> type = schema.type(Db::TYPE_CLASS_STRUCT, "Overlay");
        const Rc::Pointer<Db::Field> view =
            withId(schema.field("view", Builtin::Uint8, 0, Db::FIELD_ARRAY_OVERLAY_ELEMENTS), 1);
        // Three elements share the same 8 bits because of the overlay flag, so the array is 8 bits
        // long and not 24, and the next member starts at bit 8.
        view->editRecord().count = 3;
        type->addField(view);
        type->addField(withId(schema.field("after", Builtin::Uint8), 2));
        return type;
    }

    // { h; words, as many as the rest holds }
    Rc::Pointer<Db::Type> inferred()
    {
        const Rc::Pointer<Db::Type> type = schema.type(Db::TYPE_CLASS_STRUCT, "Inferred");
        type->addField(withId(schema.field("h", Builtin::Uint8), 1));
        // The count is the number of whole 16-bit words in the remaining bits. Six bytes give 3
        // words; seven bytes also give 3, while the field's length still covers all 56 bits.
        type->addField(withId(schema.field("words", Builtin::Uint16, 0, Db::FIELD_COUNT_INFERRED), 2));
        return type;
    }

    // The frame at path below frame: member names, "[i]" for element i.
    static Rc::Pointer<ContextFrame> at(Rc::Pointer<ContextFrame> frame, const std::vector<std::string>& path)
    {
        // The walk stops with null as soon as a step finds nothing, so callers must check the
        // result. A step must not be empty, since its first character decides between element and
        // member.
        for (const std::string& step : path) {
            if (!frame)
                return nullptr;
            if (step.front() == '[')
                frame = frame->getFieldAt(static_cast<std::uint32_t>(std::stoul(step.substr(1))), true);
            else
                frame = member(frame, step.c_str());
        }
        return frame;
    }

    // Must stay declared before schema: members are initialised in declaration order, and schema
    // takes the raw pointer from this one. Destruction runs the other way round, so the database
    // outlives the schema.
    const Rc::Pointer<Db::Database> database = Rc::Heap<Db::Database>::create(4096u);
    Testing::Schema schema{database.get()};
};

TEST_F(ContextFrameLayoutTest, FixturesLayOutByTheirData)
{
    // One row is one frame, reached by path in a record of the named fixture, with its expected
    // layout in bits. The value is compared in its displayed form.
    struct Case {
        const char* fixture;
        std::vector<std::uint8_t> bytes;
        std::vector<std::string> path;
        std::uint32_t offset;
        std::uint32_t length;
        std::uint32_t count;
        const char* value; // null: not compared
    };
    // With n = 4 the layout is n at 0, data at 8, pad at 40, tail at 64 and rest at 72, which
    // leaves 16 bits for rest.
    const std::vector<std::uint8_t> four = {4, 0xA0, 0xA1, 0xA2, 0xA3, 0, 0, 0, 0x7E, 0xB0, 0xB1};
    // With n = 7 data ends exactly on the 4-byte boundary, and the record ends with tail, so both
    // pad and rest come out as zero bits long.
    const std::vector<std::uint8_t> seven = {7, 0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0x7E};
    // Offsets count from the start of the enclosing record or union and not from the array: data
    // element 2 is at 8 + 2 * 8 = 24, while b is at 0 inside u although u itself is at 8. An
    // inactive union member keeps its declared length but shows no value. The chooser's c reads
    // 0x34, 0x12, 0, 1 with the lowest byte first, as 0x01001234 = 16781876.
    const Case cases[] = {
        {"counted", four, {"data"}, 8, 32, 4, nullptr},
        {"counted", four, {"data", "[2]"}, 24, 8, 1, "162"},
        {"counted", four, {"pad"}, 40, 24, 1, nullptr},
        {"counted", four, {"tail"}, 64, 8, 1, "126"},
        {"counted", four, {"rest"}, 72, 16, 1, nullptr},
        {"counted", seven, {"pad"}, 64, 0, 1, nullptr},
        {"counted", seven, {"tail"}, 64, 8, 1, "126"},
        {"counted", seven, {"rest"}, 72, 0, 1, nullptr},
        {"chooser", {2, 0x34, 0x12, 0, 1}, {"u"}, 8, 16, 1, nullptr},
        {"chooser", {2, 0x34, 0x12, 0, 1}, {"u", "b"}, 0, 16, 1, "4660"},
        {"chooser", {2, 0x34, 0x12, 0, 1}, {"u", "a"}, 0, 8, 1, "<empty>"},
        {"chooser", {1, 0x34, 0x12, 0, 1}, {"u"}, 8, 8, 1, nullptr},
        {"chooser", {1, 0x34, 0x12, 0, 1}, {"u", "a"}, 0, 8, 1, "52"},
        {"chooser", {9, 0x34, 0x12, 0, 1}, {"u"}, 8, 32, 1, nullptr},
        {"chooser", {9, 0x34, 0x12, 0, 1}, {"u", "c"}, 0, 32, 1, "16781876"},
        {"named", {'a', 'b', 0, 0x55}, {"name"}, 0, 24, 1, "ab"},
        {"named", {'a', 'b', 0, 0x55}, {"after"}, 24, 8, 1, "85"},
        {"named", {0, 0x55}, {"after"}, 8, 8, 1, "85"},
        {"overlay", {0x11, 0x22}, {"view"}, 0, 8, 3, nullptr},
        {"overlay", {0x11, 0x22}, {"view", "[2]"}, 0, 8, 1, "17"},
        {"overlay", {0x11, 0x22}, {"after"}, 8, 8, 1, "34"},
        {"inferred", {1, 1, 0, 2, 0, 3, 0}, {"words"}, 8, 48, 3, nullptr},
        {"inferred", {1, 1, 0, 2, 0, 3, 0, 9}, {"words"}, 8, 56, 3, nullptr},
        {"inferred", {1, 1, 0, 2, 0, 3, 0, 9}, {"words", "[2]"}, 40, 16, 1, "3"},
        {"inferred", {1}, {"words"}, 8, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        const std::string fixture = c.fixture;
        // The last branch takes every name not matched before it, so a new fixture needs its own
        // branch here or its rows would be laid over the overlay type.
        const Rc::Pointer<Db::Type> type = fixture == "counted" ? counted()
                                           : fixture == "chooser" ? chooser()
                                           : fixture == "named"   ? named()
                                           : fixture == "inferred" ? inferred()
                                                                  : overlay();
        std::string where = fixture;
        for (const std::string& step : c.path)
            where += "/" + step;
        const Rc::Pointer<ContextFrame> frame = at(recordFrame(type, c.bytes), c.path);
        // An assertion that ends the test, because the lines after it dereference the frame.
        ASSERT_TRUE(frame) << where;
        EXPECT_EQ(frame->getOffset(), c.offset) << where;
        EXPECT_EQ(frame->getLength(), c.length) << where;
        EXPECT_EQ(frame->getCount(), c.count) << where;
        if (c.value != nullptr) {
            EXPECT_EQ(shown(frame->getValue()), c.value) << where;
        }
    }
}

TEST_F(ContextFrameLayoutTest, InactiveUnionMemberHasNoBits)
{
    const Rc::Pointer<ContextFrame> u = member(recordFrame(chooser(), {2, 0x34, 0x12}), "u");
    // The table above shows a length of 8 for this same inactive member. That length comes from
    // its type, whereas the buffer holds the bits it really has, and only the selected member has
    // some.
    EXPECT_EQ(member(u, "a")->getBuffer().length(), 0u);
    EXPECT_EQ(member(u, "b")->getBuffer().length(), 16u);
    // kind is 2, so the active member is b, and its bytes 0x34, 0x12 read as 0x1234 = 4660.
    EXPECT_EQ(shown(u->getActiveField()->getValue()), "4660");
}

TEST_F(ContextFrameLayoutTest, RecordLengthFollowsItsData)
{
    const std::vector<std::uint8_t> bytes = {4, 0xA0, 0xA1, 0xA2, 0xA3, 0, 0, 0, 0x7E, 0xB0, 0xB1};
    // The sum of the members, 8 + 32 + 24 + 8 + 16 bits, which covers all 11 bytes since rest
    // takes whatever the others leave.
    EXPECT_EQ(recordFrame(counted(), bytes)->getLength(), 88u);
    // A top frame counted by a field with its length from its type has no
    // parent to read the count from.
    const Rc::Pointer<Db::Field> field = schema.field("top", Builtin::Uint8);
    // The field names n as its count, but n has to be read from a parent frame. With none, the
    // count is unknown, and a length that depends on it must be unknown too instead of falling
    // back to a single element.
    field->setCountField(withId(schema.field("n", Builtin::Uint8), 1));
    const Rc::Pointer<ContextFrame> top =
        Rc::Heap<ContextFrame>::create(field, Testing::bytesBuffer(bytes), nullptr);
    EXPECT_EQ(top->getLength(), unknown);
}

// Each source missing, reading Empty and failing, per quantity.
TEST_F(ContextFrameLayoutTest, Fallbacks)
{
    using Configure = std::function<void(Db::Field&)>;
    using Quantity = std::function<std::uint32_t(ContextFrame&)>;
    // Wrapping each getter lets one table drive all four quantities; a row names the one its
    // configuration affects.
    const Quantity offset = [](ContextFrame& f) { return f.getOffset(); };
    const Quantity length = [](ContextFrame& f) { return f.getLength(); };
    const Quantity count = [](ContextFrame& f) { return f.getCount(); };
    const Quantity elementLength = [](ContextFrame& f) { return f.getElementLength(); };
    // Writes the flag and the id straight into the field's record. This allows an id that no field
    // or formula has, such as 99, which a setter taking a field or formula object could not
    // express. The flag says whether the id names a field or a formula, and it may carry the unit
    // as well.
    const auto offsetFrom = [](std::int64_t flag, std::int32_t id) {
        return [=](Db::Field& target) {
            target.editRecord().flags |= flag;
            target.editRecord().offset = id;
        };
    };
    const auto lengthFrom = [](std::int64_t flag, std::int32_t id) {
        return [=](Db::Field& target) {
            target.editRecord().flags |= flag;
            target.editRecord().length = id;
        };
    };
    const auto countFrom = [](std::uint32_t id) {
        return [=](Db::Field& target) {
            target.editRecord().flags |= Db::FIELD_COUNT_FIELD;
            target.editRecord().count = id;
        };
    };
    // Makes the target an array of three before the given setup runs, so that the length source
    // describes one element and is asked for through getElementLength.
    const auto elements = [](const Configure& then) {
        return [=](Db::Field& target) {
            target.editRecord().count = 3;
            then(target);
        };
    };
    struct Case {
        const char* name;
        Configure configure;
        bool empty; // the record has no bits, so the source reads Empty
        Quantity quantity;
        std::uint32_t expected;
    };
    // A missing source gives unknown for every quantity. A source that reads Empty gives 0 for
    // lengths and counts, but unknown for an offset, since 0 would be a real position. A formula
    // that throws gives unknown for the length of a single field, and 0 for a count or an element
    // length. The rows that succeed read 1 from the source byte: 1 bit as it stands, 8 bits when
    // the unit is bytes.
    const Case cases[] = {
        {"offset field missing", offsetFrom(Db::FIELD_OFFSET_FIELD, 99), false, offset,
         unknown},
        {"offset field Empty", offsetFrom(Db::FIELD_OFFSET_FIELD, 1), true, offset,
         unknown},
        {"offset formula missing", offsetFrom(Db::FIELD_OFFSET_FORMULA, 99), false, offset,
         unknown},
        {"length field missing", lengthFrom(Db::FIELD_LENGTH_FIELD, 99), false, length,
         unknown},
        {"length field Empty", lengthFrom(Db::FIELD_LENGTH_FIELD, 1), true, length, 0},
        {"length formula missing", lengthFrom(Db::FIELD_LENGTH_FORMULA, 99), false,
         length, unknown},
        {"length formula throws", [](Db::Field& t) { t.setLengthFormula(throwingFormula()); }, false, length,
         unknown},
        {"count field missing", countFrom(99), false, count, unknown},
        {"count field Empty", countFrom(1), true, count, 0},
        {"count formula missing",
         [](Db::Field& t) {
             t.editRecord().flags |= Db::FIELD_COUNT_FORMULA;
             t.editRecord().count = 99;
         },
         false, count, unknown},
        {"count formula throws", [](Db::Field& t) { t.setCountFormula(throwingFormula()); }, false, count, 0},
        {"element length field missing",
         elements(lengthFrom(Db::FIELD_LENGTH_FIELD, 99)), false, elementLength, unknown},
        {"element length field Empty", elements(lengthFrom(Db::FIELD_LENGTH_FIELD, 1)),
         true, elementLength, 0},
        {"element length formula missing",
         elements(lengthFrom(Db::FIELD_LENGTH_FORMULA, 99)), false, elementLength,
         unknown},
        {"element length formula throws", elements([](Db::Field& t) { t.setLengthFormula(throwingFormula()); }),
         false, elementLength, 0},
        {"offset field", offsetFrom(Db::FIELD_OFFSET_FIELD, 1), false, offset, 1},
        {"offset field in bytes", offsetFrom(Db::FIELD_OFFSET_FIELD | 0x10000000, 1), false, offset, 8},
        {"length field", lengthFrom(Db::FIELD_LENGTH_FIELD, 1), false, length, 1},
        {"length field in bytes", lengthFrom(Db::FIELD_LENGTH_FIELD | Db::FIELD_LENGTH_UNIT_BYTES, 1), false, length,
         8},
        {"count field", countFrom(1), false, count, 1},
        {"constant count", [](Db::Field& t) { t.setCountFormula(constantFormula(3)); }, false, count, 3},
        // A computed quantity is a number: below zero none, never unknown
        // (-1) or the count-until sentinel (-2).
        {"count formula of -1", [](Db::Field& t) { t.setCountFormula(constantFormula(-1)); }, false, count, 0},
        {"count formula of -2", [](Db::Field& t) { t.setCountFormula(constantFormula(-2)); }, false, count, 0},
        {"count formula of -42", [](Db::Field& t) { t.setCountFormula(constantFormula(-42)); }, false, count, 0},
        {"length formula of -1", [](Db::Field& t) { t.setLengthFormula(constantFormula(-1)); }, false, length, 0},
        {"element length formula of -2",
         elements([](Db::Field& t) { t.setLengthFormula(constantFormula(-2)); }), false, elementLength, 0},
        {"constant length", [](Db::Field& t) { t.setLengthFormula(constantFormula(16)); }, false, length, 16},
        {"constant length in bytes",
         [](Db::Field& t) {
             // The unit applies to the formula's result as well: 2 bytes become 16 bits, whereas
             // the row before this one gives 16 directly in bits.
             t.setLengthFormula(constantFormula(2));
             t.editRecord().flags |= Db::FIELD_LENGTH_UNIT_BYTES;
         },
         false, length, 16},
    };
    for (const Case& c : cases) {
        // A schema of its own for each row keeps the types and ids of one case out of the next,
        // while the database is shared.
        Testing::Schema local(database.get());
        const Rc::Pointer<Db::Type> type = local.type(Db::TYPE_CLASS_STRUCT, "F");
        const Rc::Pointer<Db::Field> target = withId(local.field("target", Builtin::Uint8), 2);
        type->addField(withId(local.field("source", Builtin::Uint8), 1));
        c.configure(*target);
        type->addField(target);
        // The source is the first byte, so it reads 1. With no bytes at all the source member
        // still exists in the type but has no bits, which is how it comes to read Empty.
        const std::vector<std::uint8_t> bytes = c.empty ? std::vector<std::uint8_t>() : std::vector<std::uint8_t>{1, 2, 3, 4};
        const Rc::Pointer<ContextFrame> frame = member(recordFrame(type, bytes), "target");
        EXPECT_EQ(c.quantity(*frame), c.expected) << c.name;
    }
}

TEST_F(ContextFrameLayoutTest, TypeLengthFallbacks)
{
    struct Case {
        const char* name;
        std::function<void(Db::Type&)> configure;
        std::uint32_t expected;
    };
    // A type's length formula that throws gives 0, unlike a single field's, which gives unknown.
    // Sources that are missing give unknown in both cases.
    const Case cases[] = {
        {"formula throws", [](Db::Type& t) { t.setLengthFormula(throwingFormula()); }, 0},
        {"constant formula", [](Db::Type& t) { t.setLengthFormula(constantFormula(4)); }, 4},
        {"formula missing", [](Db::Type& t) { t.editRecord().flags |= Db::TYPE_LENGTH_FORMULA; }, unknown},
        {"field missing",
         [](Db::Type& t) {
             // No field in Inner has id 99, so the length has a source by its flag but nothing to
             // read.
             t.editRecord().flags |= Db::TYPE_LENGTH_FIELD;
             t.editRecord().length = 99;
         },
         unknown},
        {"field in bytes",
         [](Db::Type& t) {
             t.editRecord().flags |= Db::TYPE_LENGTH_FIELD | Db::TYPE_LENGTH_UNIT_BYTES;
             // Id 31 is the size member inside Inner itself: the type reads its length from its
             // own data. Here size is 3, and the byte unit turns that into 24 bits.
             t.editRecord().length = 31;
         },
         24},
    };
    for (const Case& c : cases) {
        Testing::Schema local(database.get());
        const Rc::Pointer<Db::Type> inner = local.type(Db::TYPE_CLASS_STRUCT, "Inner");
        inner->addField(withId(local.field("size", Builtin::Uint8), 31));
        c.configure(*inner);
        const Rc::Pointer<Db::Type> outer = local.type(Db::TYPE_CLASS_STRUCT, "Outer");
        outer->addField(withId(local.field("x", Builtin::Uint8), 1));
        outer->addField(withId(local.field("inner", inner), 2));
        // x takes the first byte, so Inner starts at the second and its size reads 3. A lookup
        // that used the outer record's start would read 7 and give 56.
        const Rc::Pointer<ContextFrame> frame = member(recordFrame(outer, {7, 3, 0, 0, 0, 0}), "inner");
        EXPECT_EQ(frame->getTypeLength(), c.expected) << c.name;
        // The field adds no length of its own, so the frame's length must agree with its type's,
        // unknown included.
        EXPECT_EQ(frame->getLength(), c.expected) << c.name;
    }
}

TEST_F(ContextFrameLayoutTest, OffsetWalkRaisesOnlyToAFixedMembersEnd)
{
    // { n; data[n]; over at fixed bit 8 of 8 bits; after }: over lies inside
    // data and adds nothing; after follows data.
    const Rc::Pointer<Db::Type> type = schema.type(Db::TYPE_CLASS_STRUCT, "Fixed");
    const Rc::Pointer<Db::Field> n = withId(schema.field("n", Builtin::Uint8), 1);
    const Rc::Pointer<Db::Field> data = withId(schema.field("data", Builtin::Uint8), 2);
    data->setCountField(n);
    const Rc::Pointer<Db::Field> over = withId(schema.field("over", Builtin::Uint8, 0, Db::FIELD_OFFSET_FIXED), 3);
    // A fixed offset is in bits here and does not move with the data in front of it, so with n = 3
    // this member covers bits 8 to 16 while data covers 8 to 32.
    over->editRecord().offset = 8;
    type->addField(n);
    type->addField(data);
    type->addField(over);
    type->addField(withId(schema.field("after", Builtin::Uint8), 4));
    const Rc::Pointer<ContextFrame> top = recordFrame(type, {3, 1, 2, 3, 9});
    EXPECT_EQ(member(top, "over")->getOffset(), 8u);
    // The walk keeps the furthest end reached so far. After data that is 32, and the fixed
    // member's end at 16 must not pull it back, or the next member would land inside data.
    EXPECT_EQ(member(top, "after")->getOffset(), 32u);
    EXPECT_EQ(shown(member(top, "after")->getValue()), "9");
    // The type's length follows the same rule: the furthest end is that of the last member, 32 +
    // 8.
    EXPECT_EQ(top->getTypeLength(), 40u);
}

TEST_F(ContextFrameLayoutTest, DiscriminatorFormulaPicksAMember)
{
    const Rc::Pointer<Db::Type> type = chooser();
    // The builder returns only the outer type, so the union field is fetched by name in order to
    // change its discriminator.
    const Rc::Pointer<Db::Field> u = type->findFieldByName(nameOf("u"));
    // The formula takes over from the kind field set by the builder. The data still says 2, which
    // would pick b, so choosing a shows that kind is no longer consulted.
    u->setDescriminatorFormula(constantFormula(1));
    const Rc::Pointer<ContextFrame> frame = member(recordFrame(type, {2, 0x34, 0x12}), "u");
    EXPECT_EQ(frame->getDescriminator(), 1);
    EXPECT_EQ(frame->getLength(), 8u);
    EXPECT_EQ(shown(member(frame, "a")->getValue()), "52");

    u->setDescriminatorFormula(throwingFormula());
    // A new frame is made after the formula changes, so nothing worked out with the earlier
    // formula can answer for this one.
    const Rc::Pointer<ContextFrame> failing = member(recordFrame(type, {2, 0x34, 0x12}), "u");
    // A failing discriminator gives the lowest 32-bit integer, a value that matches neither
    // condition, 1 or 2.
    EXPECT_EQ(failing->getDescriminator(), static_cast<std::int32_t>(0x80000000));
    // No member answers that condition: the default one is chosen.
    EXPECT_EQ(failing->getLength(), 32u);
}

// Counts that a payload's bytes give through a formula: a negative count
// counts no element, and the member after the array keeps its offset; a
// count beyond the payload hands out no element past the payload's end.
TEST_F(ContextFrameLayoutTest, CountsAPayloadGivesAreNumbers)
{
    // { three bytes; first; last; entry Uint8[last - first]; reserved }
    Testing::Schema local(database.get());
    const Rc::Pointer<Db::Type> clock = local.type(Db::TYPE_CLASS_STRUCT, "Clock");
    for (std::int32_t id = 1; id <= 3; ++id)
        clock->addField(withId(local.field(("b" + std::to_string(id)).c_str(), Builtin::Uint8), id));
    clock->addField(withId(local.field("first", Builtin::Uint8), 4));
    clock->addField(withId(local.field("last", Builtin::Uint8), 5));
    const Rc::Pointer<Db::Field> entry = withId(local.field("entry", Builtin::Uint8), 6);
    clock->addField(entry);
    clock->addField(withId(local.field("reserved", Builtin::Uint8), 7));
    // Compiled against the type once first and last are in it, since the formula refers to them by
    // name. The result can be negative, because both are plain bytes from the payload.
    entry->setCountFormula(Db::Formula::compile(".last - .first", clock, nullptr));
    // Called last, when all members and the count formula are in place.
    clock->calculateLength();
    // { pairs; entry Uint16[pairs - 2]; sample }
    const Rc::Pointer<Db::Type> memory = local.type(Db::TYPE_CLASS_STRUCT, "Memory");
    memory->addField(withId(local.field("pairs", Builtin::Uint8), 1));
    const Rc::Pointer<Db::Field> pairs = withId(local.field("entry", Builtin::Uint16), 2);
    memory->addField(pairs);
    memory->addField(withId(local.field("sample", Builtin::Uint8), 3));
    // Pairs of 0 and 1 give -2 and -1, the same numbers as the two reserved counts, so this type
    // checks that a computed value is not mistaken for either.
    pairs->setCountFormula(Db::Formula::compile(".pairs - 2I64", memory, nullptr));
    memory->calculateLength();
    struct Case {
        const char* name;
        Rc::Pointer<Db::Type> type;
        std::vector<std::uint8_t> bytes;
        std::uint32_t count;
        const char* after;      // the member after the array
        std::uint32_t offset;   // its offset
    };
    // Extra bytes after every head, so that the member behind the array has bits to read wherever
    // the count puts it. They all differ, so reading at a wrong offset shows up as a wrong value.
    const std::vector<std::uint8_t> tail = {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6};
    const auto payload = [&](std::vector<std::uint8_t> head) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // The differences are -1, -2, -42 and 2 for the first type, and -2, -1 and 2 for the second.
    // Where the result is negative the array takes no bits, so reserved stays at 5 * 8 = 40 and
    // sample at 8. With two elements they move to 40 + 2 * 8 = 56 and 8 + 2 * 16 = 40.
    const Case cases[] = {
        {"first 1, last 0", clock, payload({0, 0, 0, 1, 0}), 0, "reserved", 40},
        {"first 2, last 0", clock, payload({0, 0, 0, 2, 0}), 0, "reserved", 40},
        {"first 44, last 2", clock, payload({0, 0, 0, 44, 2}), 0, "reserved", 40},
        {"first 1, last 3", clock, payload({0, 0, 0, 1, 3}), 2, "reserved", 56},
        {"0 pairs", memory, payload({0}), 0, "sample", 8},
        {"1 pair", memory, payload({1}), 0, "sample", 8},
        {"4 pairs", memory, payload({4}), 2, "sample", 40},
    };
    for (const Case& c : cases) {
        const Rc::Pointer<ContextFrame> top = recordFrame(c.type, c.bytes);
        const Rc::Pointer<ContextFrame> array = member(top, "entry");
        EXPECT_EQ(array->getCount(), c.count) << c.name;
        const Rc::Pointer<ContextFrame> after = member(top, c.after);
        EXPECT_EQ(after->getOffset(), c.offset) << c.name;
        // The expected value is taken from the payload at the expected offset. The division works
        // because all members here start on whole bytes: offset 56 is byte 7, which is 0xA3.
        EXPECT_EQ(after->getValue().getUint64(), c.bytes[c.offset / 8]) << c.name;
        std::uint32_t walked = 0;
        // Steps from element to element instead of indexing, so both ways of reaching elements
        // must agree with the count. For a count of 0 even the first lookup is null and the loop
        // does not run.
        for (Rc::Pointer<ContextFrame> e = array->getFieldAt(0, true); e; e = array->getNextArrayField(e, true, false))
            ++walked;
        EXPECT_EQ(walked, c.count) << c.name;
        // The index equal to the count is the first one past the end.
        EXPECT_FALSE(array->getFieldAt(c.count, true)) << c.name;
    }

    // A count as large as a number can be: the elements end with the bits.
    const Rc::Pointer<Db::Type> many = local.type(Db::TYPE_CLASS_STRUCT, "Many");
    const Rc::Pointer<Db::Field> n = withId(local.field("n", Builtin::Uint32), 1);
    const Rc::Pointer<Db::Field> items = withId(local.field("items", Builtin::Uint8), 2);
    items->setCountField(n);
    many->addField(n);
    many->addField(items);
    // As signed numbers these are -1, -2 and -42. The first two have the same bits as unknown and
    // the count-until sentinel, but here they are counts stored in the data and must not take on
    // those meanings.
    for (const std::uint32_t stored : {0xFFFFFFFFu, 0xFFFFFFFEu, 0xFFFFFFD6u}) {
        std::vector<std::uint8_t> bytes(4);
        std::memcpy(bytes.data(), &stored, sizeof stored);
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        const Rc::Pointer<ContextFrame> array = member(recordFrame(many, bytes), "items");
        const std::uint32_t count = array->getCount();
        // Only the two reserved values are excluded. The exact count is left open, since what
        // matters is that a stored number stays a number.
        EXPECT_NE(count, unknown) << stored;
        EXPECT_NE(count, ContextFrame::untilCount) << stored;
        std::uint32_t handed = 0;
        // The null check is what ends this loop: the count alone would allow billions of rounds,
        // while only the six bytes after n can be handed out.
        for (std::uint32_t i = 0; i < count && array->getFieldAt(i, true); ++i)
            ++handed;
        EXPECT_EQ(handed, tail.size()) << stored;
        std::uint32_t walked = 0;
        // The same bound has to hold for stepping, which must stop at the end of the bits as well
        // and not rely on the count.
        for (Rc::Pointer<ContextFrame> e = array->getFieldAt(0, true); e; e = array->getNextArrayField(e, true, false))
            ++walked;
        EXPECT_EQ(walked, tail.size()) << stored;
    }
}

// { items, one byte each until the formula holds; after }
TEST_F(ContextFrameLayoutTest, CountUntilArrays)
{
    struct Case {
        const char* name;
        std::int32_t holds;
        std::uint32_t count;
        std::uint32_t length;
    };
    // The element for which the condition holds is still part of the array, hence a count of 1 and
    // not 0. If it never holds, the three bytes of the record set the end. Read as a plain count,
    // the second row's formula would give 0, so it also proves that the flag below took effect.
    const Case cases[] = {
        {"holds at once", 1, 1, 8},
        {"never holds: to the buffer's end", 0, 3, 24},
    };
    for (const Case& c : cases) {
        Testing::Schema local(database.get());
        const Rc::Pointer<Db::Type> type = local.type(Db::TYPE_CLASS_STRUCT, "Until");
        const Rc::Pointer<Db::Field> items = withId(local.field("items", Builtin::Uint8), 1);
        items->setCountFormula(constantFormula(c.holds));
        // Must follow setCountFormula, which marks the formula as a number of elements. This swaps
        // that flag for the until flag, turning the same formula into a stop condition.
        items->setFlags(Db::FIELD_COUNT_UNTIL, 0, Db::FIELD_COUNT_FORMULA | Db::FIELD_COUNT_UNTIL, 0);
        type->addField(items);
        const Rc::Pointer<ContextFrame> frame = member(recordFrame(type, {5, 6, 7}), "items");
        EXPECT_EQ(frame->getCount(), c.count) << c.name;
        EXPECT_EQ(frame->getLength(), c.length) << c.name;
        // The array's frame reports the count it worked out, while an element's count attribute
        // still gives the sentinel, telling callers that the declaration holds no number.
        EXPECT_EQ(frame->getFieldAt(0, true)->getCountAttribute(), ContextFrame::untilCount) << c.name;
    }
}

TEST_F(ContextFrameLayoutTest, ElementsThatTakeNoBitsEndAtTheCap)
{
    const Rc::Pointer<Db::Type> type = schema.type(Db::TYPE_CLASS_STRUCT, "Ticks");
    const Rc::Pointer<Db::Field> ticks = withId(schema.field("ticks", Builtin::Uint8), 1);
    // A synthetic field gets its value from a formula and takes no bits, so stepping over elements
    // does not move through the buffer. With a condition that never holds either, neither of the
    // usual ends is ever reached.
    ticks->setSyntheticFormula(constantFormula(1));
    ticks->setCountFormula(constantFormula(0));
    ticks->setFlags(Db::FIELD_COUNT_UNTIL, 0, Db::FIELD_COUNT_FORMULA | Db::FIELD_COUNT_UNTIL, 0);
    type->addField(ticks);
    const Rc::Pointer<ContextFrame> array = member(recordFrame(type, {1, 2}), "ticks");
    std::uint32_t elements = 0;
    for (Rc::Pointer<ContextFrame> e = array->getFieldAt(0, true); e; e = array->getNextArrayField(e, false, false))
        ++elements;
    // The cap on elements is the only thing that stops this walk. Without it the loop would run
    // forever.
    EXPECT_EQ(elements, ContextFrame::minElementCap);
}

TEST_F(ContextFrameLayoutTest, StructContainingItselfIsUndetermined)
{
    const Rc::Pointer<Db::Type> type = schema.type(Db::TYPE_CLASS_STRUCT, "Self");
    type->addField(withId(schema.field("a", Builtin::Uint8), 1));
    // Makes the type a member of itself, so its length would be 8 bits plus its own length,
    // without end. The lookup has to notice that it came back to the same question and answer
    // unknown instead of recursing.
    type->addField(withId(schema.field("self", type), 2));
    const Rc::Pointer<ContextFrame> top = recordFrame(type, {1, 2, 3, 4});
    EXPECT_EQ(top->getLength(), unknown);
    EXPECT_EQ(member(top, "self")->getLength(), unknown);
    // The answers were not kept: the record still works out what it can.
    EXPECT_EQ(member(top, "a")->getLength(), 8u);
}

} // namespace

// Moving a view forgets what was worked out from the old bits, however
// often it moves and whichever quantities were asked for in between; a
// value that holds the old block lets it go.
TEST_F(ContextFrameLayoutTest, MovingTheViewForgetsWhatWasWorkedOut)
{
    // The four records have lengths of 88, 72, 40 and 56 bits. Since no two are alike, an answer
    // left over from the previous record cannot pass for the new one.
    const std::vector<std::vector<std::uint8_t>> records = {
        {4, 0xA0, 0xA1, 0xA2, 0xA3, 0, 0, 0, 0x7E, 0xB0, 0xB1},
        {7, 0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0x7E},
        {1, 0xC0, 0, 0, 0x11},
        {0, 0, 0, 0, 0x22, 0x33, 0x44},
    };
    const Rc::Pointer<Db::Type> type = counted();
    const Rc::Pointer<ContextFrame> moved = recordFrame(type, records[0]);
    // Taken once and kept through all moves, so that a child frame is tested for forgetting as
    // well as the top one.
    const Rc::Pointer<ContextFrame> tail = member(moved, "tail");
    // Sixteen steps take each record four times. As 3 and 4 have no common factor, the steps
    // skipped below fall on different records over the run, and each of the four is left unasked
    // at least once.
    for (std::size_t step = 0; step < 4 * records.size(); ++step) {
        const std::vector<std::uint8_t>& bytes = records[step % records.size()];
        const std::string where = "step " + std::to_string(step);
        moved->setBuffer(Testing::bytesBuffer(bytes));
        // The child gets a one-byte buffer of its own, so its value must be the record's last byte
        // whatever the layout of the record it came from.
        tail->setBuffer(Testing::bytesBuffer({bytes.back()}));
        // Every third step leaves the quantities unasked until the next move.
        if (step % 3 == 2)
            continue;
        // A frame without any history gives the expected answers for the same bytes.
        const Rc::Pointer<ContextFrame> fresh = recordFrame(type, bytes);
        std::uint32_t count = 0;
        EXPECT_EQ(moved->getLength(&count), fresh->getLength()) << where;
        EXPECT_EQ(moved->getCount(), fresh->getCount()) << where;
        EXPECT_EQ(shown(tail->getValue()), std::to_string(bytes.back())) << where;
        EXPECT_EQ(tail->getLength(), 8u) << where;
    }

    const Rc::Pointer<Db::Type> blobs = schema.type(Db::TYPE_CLASS_STRUCT, "Blobs");
    blobs->addField(withId(schema.field("b", Builtin::Blob, 16), 1));
    const Rc::Pointer<ContextFrame> blob = member(recordFrame(blobs, {1, 2}), "b");
    std::uint8_t outside[2] = {0x12, 0x34};
    // A block over memory the test owns, 16 bits long. The test holds one reference to it, which
    // makes it possible to count who else does.
    const Rc::Pointer<Bit::SharedBuffer> block = Bit::SharedBuffer::create(outside, 0, 16, false);
    blob->setBuffer(Bit::Buffer(block));
    EXPECT_EQ(blob->getValue().toBuffer().toString8(0), "12 34");
    // The test and the frame's buffer account for two references. More than two shows that the
    // value read just before is kept and holds the block too, which the check after the next move
    // needs in order to mean anything.
    EXPECT_GT(block->refCount(), 2);
    blob->setBuffer(Testing::bytesBuffer({5, 6}));
    // Only the test's own reference is left, so the frame has dropped both its buffer and the kept
    // value. Holding on to either would keep the old block alive after the move.
    EXPECT_EQ(block->refCount(), 1);
    EXPECT_EQ(blob->getValue().toBuffer().toString8(0), "05 06");
}

// What a member's frame worked out is kept for the next lookup of the same
// member only while the bits are as they were: a write through any view of
// the block, or outside memory its owner changed, is seen by the next child.
TEST_F(ContextFrameLayoutTest, AMemberLookedUpAgainSeesTheBitsAsTheyAreNow)
{
    const Rc::Pointer<Db::Type> type = counted();
    const std::vector<std::uint8_t> bytes = {4, 0xA0, 0xA1, 0xA2, 0xA3, 0, 0, 0, 0x7E, 0xB0, 0xB1};
    struct Layout {
        std::uint32_t dataLength;
        std::uint32_t tailOffset;
        std::string tail;
    };
    // Looks the members up by name each time instead of keeping their frames, because what is
    // tested is the reuse of earlier results on a repeated lookup.
    const auto layout = [](const Rc::Pointer<ContextFrame>& top) {
        return Layout{member(top, "data")->getLength(), member(top, "tail")->getOffset(),
                      shown(member(top, "tail")->getValue())};
    };
    const auto expect = [&](const Rc::Pointer<ContextFrame>& top, const Layout& want, const char* where) {
        // Twice: the second lookup starts from what the first one kept.
        for (int pass = 0; pass < 2; ++pass) {
            const Layout now = layout(top);
            EXPECT_EQ(now.dataLength, want.dataLength) << where << ", pass " << pass;
            EXPECT_EQ(now.tailOffset, want.tailOffset) << where << ", pass " << pass;
            EXPECT_EQ(now.tail, want.tail) << where << ", pass " << pass;
        }
    };

    const Rc::Pointer<ContextFrame> top = recordFrame(type, bytes);
    expect(top, {32, 64, "126"}, "as made");
    // With n = 1, data ends at 16 and pad runs to 32, so tail moves to byte 4 of the record, 0xA3
    // = 163.
    member(top, "n")->setValue(Lang::Atom(std::uint8_t{1}));
    expect(top, {8, 32, "163"}, "n written through a member");
    Bit::Buffer view = top->getBuffer();
    // Writes n = 7 through a buffer that shares the block with the record, without going through
    // any frame. The result is the number of bits written; the test ends if that is not 8, since
    // the next expectation depends on the write.
    ASSERT_EQ(view.setUint8(7, 0, 8, 0, Bit::Buffer::toEnd), 8u);
    // tail is back at 64 with 126, as in the first check, but data is now 56 bits long. An answer
    // kept from n = 4 would give 32 and be caught there.
    expect(top, {56, 64, "126"}, "n written through another view");

    // The block made from this vector points at its storage, so the vector must outlive the frame
    // and must not be resized while it is in use.
    std::vector<std::uint8_t> outside = bytes;
    const Rc::Pointer<ContextFrame> attached = Rc::Heap<Db::Record>::create(
        type, Bit::Buffer(Bit::SharedBuffer::create(outside.data(), 0, static_cast<std::uint32_t>(bytes.size() * 8),
                                                    false)))->getFrame();
    expect(attached, {32, 64, "126"}, "outside memory");
    // A plain store that no buffer or frame takes part in, so nothing can be told that the data
    // changed. The next lookup has to find out from the bits themselves.
    outside[0] = 1;
    expect(attached, {8, 32, "163"}, "outside memory changed by its owner");
}
