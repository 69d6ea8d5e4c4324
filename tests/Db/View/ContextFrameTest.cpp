// Navigation in record views, array elements, unions, values and paths.

#include "Db/View/Frames.h"

#include "Db/Schema/Format.h"
#include "Db/Storage/Ids.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Lang/Exception.h"
#include "Support/Thrown.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using Db::ContextFrame;
using Testing::constantFormula;
using Testing::member;
using Testing::nameOf;
using Testing::recordFrame;
using Testing::shown;
using Testing::textOf;
using Testing::throwingFormula;
using Testing::withId;
namespace Builtin = Testing::Builtin;

namespace {

// Checks how frames navigate a record: from a struct to its members, from an array to its
// elements, and from a field to its value, path, type and format. Most tests build a small type in
// memory, lay a few bytes under it with recordFrame, step down with member, and compare what the
// resulting frame reports. The fixture supplies the shared starting point: a database, a schema
// that draws on it, and a counted struct with matching bytes. Types are assembled before the
// record is made over them. Values are compared as text, so an Empty value reads as "<empty>", and
// offsets and lengths are in bits.
class ContextFrameTest : public testing::Test {
protected:
    // { n; data[n]; tail }, n of type countType.
    Rc::Pointer<Db::Type> counted(std::int32_t countType = Builtin::Uint8)
    {
        const Rc::Pointer<Db::Type> type = schema.type(Db::TYPE_CLASS_STRUCT, "Counted");
        // The ids are set by hand because lookups by id need them: getFieldById(3) finds tail, and
        // an element of data still reports id 2.
        const Rc::Pointer<Db::Field> n = withId(schema.field("n", countType), 1);
        const Rc::Pointer<Db::Field> data = withId(schema.field("data", Builtin::Uint8), 2);
        // Ties the length of data to the value read from n. With n = 4, data covers bytes 1 to 4
        // and tail falls on byte 5.
        data->setCountField(n);
        type->addField(n);
        type->addField(data);
        type->addField(withId(schema.field("tail", Builtin::Uint8), 3));
        return type;
    }

    // Matches counted() with its default count type: n = 4, the elements 0xA0 to 0xA3 (160 to 163
    // in decimal), then tail = 0x7E, which is 126.
    const std::vector<std::uint8_t> bytes = {4, 0xA0, 0xA1, 0xA2, 0xA3, 0x7E};
    // Must stay above schema: members are initialised in declaration order, and schema takes the
    // raw pointer from this one. Destruction runs the other way, so the database outlives the
    // schema.
    const Rc::Pointer<Db::Database> database = Rc::Heap<Db::Database>::create(4096u);
    Testing::Schema schema{database.get()};
};

// Reads the name from the frame's field, not from its type, so an indexed element gives "data[3]"
// rather than the name of its element type.
std::string nameIn(const Rc::Pointer<ContextFrame>& frame)
{
    return textOf(frame->getFieldPointer()->getName());
}

// Each case pairs a call with the message and the method name expected in the exception. The
// frames are built up front, outside the cases, so building them must not throw; only the call in
// the lambda may.
TEST_F(ContextFrameTest, MisuseThrows)
{
    const Rc::Pointer<Db::Type> type = counted();
    const Rc::Pointer<ContextFrame> top = recordFrame(type, bytes);
    const Rc::Pointer<ContextFrame> data = member(top, "data");
    // Added to no type, so the same field serves as the wrong argument for a scalar, a struct and
    // an array.
    const Rc::Pointer<Db::Field> stranger = withId(schema.field("stranger", Builtin::Uint8), 9);

    // { pairs: Pair[0] } with Pair { x }
    const Rc::Pointer<Db::Type> pair = schema.type(Db::TYPE_CLASS_STRUCT, "Pair");
    const Rc::Pointer<Db::Field> x = withId(schema.field("x", Builtin::Uint8), 11);
    pair->addField(x);
    const Rc::Pointer<Db::Type> holder = schema.type(Db::TYPE_CLASS_STRUCT, "Holder");
    const Rc::Pointer<Db::Field> pairs = withId(schema.field("pairs", pair), 12);
    // A fixed count of zero makes pairs an array without elements. Asking it for x, a member of
    // Pair, goes through element 0 by default, and that element does not exist.
    pairs->editRecord().count = 0;
    holder->addField(pairs);

    // { kind; u } with u's union choice missing
    const Rc::Pointer<Db::Type> choice = schema.type(Db::TYPE_CLASS_UNION, "U");
    choice->addField(withId(schema.field("a", Builtin::Uint8), 21));
    const Rc::Pointer<Db::Type> chooser = schema.type(Db::TYPE_CLASS_STRUCT, "Chooser");
    // Gets neither a discriminator field nor a formula here, so the union has nothing to choose
    // its active member by.
    const Rc::Pointer<Db::Field> u = withId(schema.field("u", choice), 20);
    chooser->addField(u);
    const Rc::Pointer<ContextFrame> union_ = member(recordFrame(chooser, {1, 2}), "u");

    // { items until a formula that is missing; s synthetic }
    const Rc::Pointer<Db::Type> until = schema.type(Db::TYPE_CLASS_STRUCT, "Until");
    // The flag says the elements run until a formula holds, but no formula is set. Looking up the
    // member already throws, and the exception names getNextArrayField because sizing the array
    // means walking its elements.
    const Rc::Pointer<Db::Field> items = withId(schema.field("items", Builtin::Uint8, 0, Db::FIELD_COUNT_UNTIL), 31);
    until->addField(items);
    until->addField(withId(schema.field("s", Builtin::Uint8, 0, Db::FIELD_SYNTHETIC), 32));
    const Rc::Pointer<ContextFrame> untilTop = recordFrame(until, {1, 2, 3});

    struct Case {
        const char* name;
        std::function<void()> call;
        Testing::Thrown expected;
    };
    const Case cases[] = {
        {"member of a scalar", [&] { member(top, "n")->getField(stranger); },
         {"No sub-fields available", "Db::ContextFrame::getField"}},
        {"not a member", [&] { top->getField(stranger); },
         {"Field stranger is not a member of Counted", "Db::ContextFrame::getField"}},
        {"not in the array", [&] { data->getField(stranger); }, {"Invalid array field", "Db::ContextFrame::getField"}},
        {"no element 0", [&] { member(recordFrame(holder, {1}), "pairs")->getField(x); },
         {"Default to array element 0 failed", "Db::ContextFrame::getField"}},
        {"active field of a struct", [&] { top->getActiveField(); },
         {"Can only get active field of Union", "Db::ContextFrame::getActiveField"}},
        {"discriminator of a struct", [&] { top->getDescriminator(); },
         {"Cannot calculate descriminator for non-union field", "Db::ContextFrame::getDescriminator"}},
        {"no discriminator field", [&] { union_->getDescriminator(); },
         {"Descriminator field is not set for u", "Db::ContextFrame::getDescriminator"}},
        {"no discriminator formula",
         [&] {
             // The flag is set inside the lambda, not during setup, because the case before it
             // needs u without the flag. The order of these two cases matters: with the flag on,
             // the complaint is about the formula instead of the field. A new frame is then made
             // over the changed field.
             u->setFlags(Db::FIELD_DESCRIMINATOR_FORMULA, 0, Db::FIELD_DESCRIMINATOR_FORMULA, 0);
             member(recordFrame(chooser, {1, 2}), "u")->getDescriminator();
         },
         {"Descriminator formula is not set for u", "Db::ContextFrame::getDescriminator"}},
        {"next of a struct", [&] { top->getNextArrayField(top, true, false); },
         {"Invalid call on non-array field", "Db::ContextFrame::getNextArrayField"}},
        {"next of another field", [&] { data->getNextArrayField(member(top, "tail"), true, false); },
         {"Invalid array element field", "Db::ContextFrame::getNextArrayField"}},
        {"no count-until formula", [&] { member(untilTop, "items"); },
         {"Count until formula could not be loaded", "Db::ContextFrame::getNextArrayField"}},
        {"set a synthetic field", [&] { member(untilTop, "s")->setValue(Lang::Atom(std::int32_t{1})); },
         {"Cannot set synthetic field s", "Db::ContextFrame::setValue"}},
    };
    // The cases run in table order, and the name is printed on a mismatch to tell which one
    // failed.
    for (const Case& c : cases)
        EXPECT_EQ(Testing::thrown<Lang::Exception>(c.call), c.expected) << c.name;
}

TEST_F(ContextFrameTest, EveryLookupMakesANewFrameOverTheSameBits)
{
    const Rc::Pointer<ContextFrame> top = recordFrame(counted(), bytes);
    const Rc::Pointer<ContextFrame> first = member(top, "tail");
    // Id 3 and position 2 both mean tail: ids are the ones given in counted(), while getFieldAt
    // counts members from 0. Position 3 is past the last member and gives a null frame, not an
    // exception.
    const Rc::Pointer<ContextFrame> second = top->getFieldById(3);
    EXPECT_NE(first.get(), second.get());
    // Equal data pointers show that the two frames look at one buffer and not at copies of it.
    EXPECT_EQ(first->getBuffer().data(), second->getBuffer().data());
    EXPECT_EQ(shown(second->getValue()), "126");
    EXPECT_EQ(shown(top->getFieldAt(2, true)->getValue()), "126");
    EXPECT_FALSE(top->getFieldAt(3, true));
}

TEST_F(ContextFrameTest, ElementsAreNamedByIndexUnlessTheCountIsAYesOrNo)
{
    const Rc::Pointer<ContextFrame> data = member(recordFrame(counted(), bytes), "data");
    // The index goes into the name and the path only; the id stays that of the array field. With
    // false as the second argument, the element keeps the plain name "data".
    const Rc::Pointer<ContextFrame> third = data->getFieldAt(3, true);
    EXPECT_EQ(nameIn(third), "data[3]");
    EXPECT_EQ(third->getPath(), "\"Counted\".\"data[3]\"");
    EXPECT_EQ(third->getIndexAttribute(), 3u);
    EXPECT_EQ(third->getCountAttribute(), 4u);
    EXPECT_EQ(third->getFieldPointer()->getId(), 2);
    EXPECT_EQ(nameIn(data->getFieldAt(3, false)), "data");
    EXPECT_FALSE(data->getFieldAt(4, true));
    // The array frame itself is not an element, so its index reads as all ones, while its count is
    // the same 4 that its elements report.
    EXPECT_EQ(data->getIndexAttribute(), 0xFFFFFFFFu);
    EXPECT_EQ(data->getCountAttribute(), 4u);

    // A Bool count says present or absent: one element, keeping the name.
    Testing::Schema local(database.get());
    const Rc::Pointer<Db::Type> type = local.type(Db::TYPE_CLASS_STRUCT, "Maybe");
    const Rc::Pointer<Db::Field> present = withId(local.field("present", Builtin::Bool), 1);
    const Rc::Pointer<Db::Field> value = withId(local.field("value", Builtin::Uint8), 2);
    // The count field's type makes the difference: with a Bool, the single element is called
    // "value" and not "value[0]". Its byte 0x42 shows as 66.
    value->setCountField(present);
    type->addField(present);
    type->addField(value);
    const Rc::Pointer<ContextFrame> maybe = member(recordFrame(type, {1, 0x42}), "value");
    const Rc::Pointer<ContextFrame> only = maybe->getFieldAt(0, true);
    EXPECT_EQ(nameIn(only), "value");
    EXPECT_EQ(shown(only->getValue()), "66");
    EXPECT_FALSE(maybe->getFieldAt(1, true));
    // With present = 0 the field has no bits, although the byte 0x42 is still in the buffer.
    EXPECT_EQ(member(recordFrame(type, {0, 0x42}), "value")->getLength(), 0u);
}

TEST_F(ContextFrameTest, NextElementMovesInPlaceOrMakesANewFrame)
{
    const Rc::Pointer<ContextFrame> data = member(recordFrame(counted(), bytes), "data");

    const Rc::Pointer<ContextFrame> moved = data->getFieldAt(0, true);
    // Held to show that stepping in place keeps the same field object too. That field is renamed
    // from "data[0]" to "data[1]", so whoever holds it sees the change.
    const Rc::Pointer<Db::Field> movedField = moved->getFieldPointer();
    const Rc::Pointer<ContextFrame> next = data->getNextArrayField(moved, true, false);
    EXPECT_EQ(next.get(), moved.get());
    EXPECT_EQ(next->getFieldPointer().get(), movedField.get());
    EXPECT_EQ(nameIn(next), "data[1]");
    // Counted in bits from the start of the record: 8 for n and 8 for element 0.
    EXPECT_EQ(next->getOffset(), 16u);
    EXPECT_EQ(shown(next->getValue()), "161");

    const Rc::Pointer<ContextFrame> kept = data->getFieldAt(0, true);
    // With true as the last argument the step leaves its starting frame alone, so kept still shows
    // element 0 (0xA0 = 160) beside the new frame on element 1.
    const Rc::Pointer<ContextFrame> made = data->getNextArrayField(kept, true, true);
    EXPECT_NE(made.get(), kept.get());
    EXPECT_EQ(nameIn(kept), "data[0]");
    EXPECT_EQ(shown(kept->getValue()), "160");
    EXPECT_EQ(nameIn(made), "data[1]");
    EXPECT_EQ(shown(made->getValue()), "161");

    // The walk ends after the count.
    Rc::Pointer<ContextFrame> walker = data->getFieldAt(0, true);
    std::vector<std::string> seen;
    // Text is gathered instead of frames because the step reuses the walker; stored pointers would
    // all lead to one frame. A null frame ends the loop, and stepping from null gives null again.
    for (; walker; walker = data->getNextArrayField(walker, true, false))
        seen.push_back(nameIn(walker) + "=" + shown(walker->getValue()));
    EXPECT_EQ(seen, (std::vector<std::string>{"data[0]=160", "data[1]=161", "data[2]=162", "data[3]=163"}));
    EXPECT_FALSE(data->getNextArrayField(nullptr, true, false));
}

TEST_F(ContextFrameTest, ElementsOfUnknownLengthAreWalkedTo)
{
    // { n; words[n] } of zero-terminated strings
    const Rc::Pointer<Db::Type> type = schema.type(Db::TYPE_CLASS_STRUCT, "Words");
    const Rc::Pointer<Db::Field> n = withId(schema.field("n", Builtin::Uint8), 1);
    const Rc::Pointer<Db::Field> words = withId(schema.field("words", Builtin::Char8Array), 2);
    words->setCountField(n);
    type->addField(n);
    type->addField(words);
    const Rc::Pointer<ContextFrame> frame = member(recordFrame(type, {3, 'a', 0, 'b', 'c', 0, 'd', 0, 'x'}), "words");
    // The strings take 2, 3 and 2 bytes with their terminators, so 7 bytes or 56 bits. The final
    // 'x' lies beyond the third string and is not counted.
    EXPECT_EQ(frame->getLength(), 56u);
    const Rc::Pointer<ContextFrame> second = frame->getFieldAt(1, true);
    ASSERT_TRUE(second);
    EXPECT_EQ(nameIn(second), "words[1]");
    // Element 1 starts after n (8 bits) and "a" with its terminator (16 bits). The position
    // depends on the contents of the earlier strings, so it cannot be computed from the index
    // alone.
    EXPECT_EQ(second->getOffset(), 24u);
    EXPECT_EQ(shown(second->getValue()), "bc");
    EXPECT_EQ(shown(frame->getFieldAt(2, true)->getValue()), "d");
    EXPECT_FALSE(frame->getFieldAt(3, true));
}

TEST_F(ContextFrameTest, WritesLandInTheSharedBits)
{
    const Rc::Pointer<Db::Record> record = Rc::Heap<Db::Record>::create(counted(), Testing::bytesBuffer(bytes));
    const Rc::Pointer<ContextFrame> tail = member(record->getFrame(), "tail");
    // This read matters beyond its own check: it makes the frame take its value before the write,
    // which the later comparison with 126 relies on.
    EXPECT_EQ(shown(tail->getValue()), "126");
    // Position 2 is tail. The 32-bit value is stored in the field's own width, so only byte 5
    // changes, to 0x55 or 85.
    record->setValueAt(2, Lang::Atom(std::int32_t{0x55}));
    EXPECT_EQ(record->getBuffer().data()[5], 0x55);
    EXPECT_EQ(shown(member(record->getFrame(), "tail")->getValue()), "85");
    // The old frame shows the data as they were when it first read them.
    EXPECT_EQ(shown(tail->getValue()), "126");

    // Element 1 of data is byte 2 of the record, after n and element 0. The dump below shows 07
    // there, with the neighbours unchanged and the earlier 55 still at the end.
    member(record->getFrame(), "data")->getFieldAt(1, true)->setValue(Lang::Atom(std::uint8_t{7}));
    EXPECT_EQ(record->getBuffer().toString8(0), "04 A0 07 A2 A3 55");
}

TEST_F(ContextFrameTest, RecordWithoutDataGrowsWhenWritten)
{
    const Rc::Pointer<Db::Type> type = schema.type(Db::TYPE_CLASS_STRUCT, "Stamped");
    type->addField(withId(schema.field("stamp", 17), 1));
    // Zero is tried as well as 5 because writing it must also create the 64 bits, even though the
    // bytes equal those of a blank buffer. The value 5 shows the low byte stored first.
    for (const std::int32_t value : {0, 5}) {
        const Rc::Pointer<Db::Record> record = Rc::Heap<Db::Record>::create(type);
        // Without a buffer the member can still be looked up; it reads as Empty and does not
        // throw.
        EXPECT_EQ(shown(member(record->getFrame(), "stamp")->getValue()), "<empty>");
        record->setValueAt(0, Lang::Atom(value));
        EXPECT_EQ(record->getBuffer().length(), 64u);
        EXPECT_EQ(record->getBuffer().toString8(0),
                  value == 0 ? "00 00 00 00 00 00 00 00" : "05 00 00 00 00 00 00 00");
    }
}

TEST_F(ContextFrameTest, SyntheticValuesComeFromTheirFormula)
{
    struct Case {
        const char* name;
        Rc::Pointer<Db::Formula> formula;
        const char* value;
    };
    const Case cases[] = {
        {"constant", constantFormula(7), "7"},
        {"throws", throwingFormula(), "<empty>"},
        {"missing", nullptr, "<empty>"},
    };
    for (const Case& c : cases) {
        // A separate schema for each case keeps the three types named "Computed" apart.
        Testing::Schema local(database.get());
        const Rc::Pointer<Db::Type> type = local.type(Db::TYPE_CLASS_STRUCT, "Computed");
        const Rc::Pointer<Db::Field> s = withId(local.field("s", Builtin::Uint8, 0, Db::FIELD_SYNTHETIC), 1);
        s->setSyntheticFormula(c.formula);
        type->addField(s);
        const Rc::Pointer<ContextFrame> frame = member(recordFrame(type, {9}), "s");
        const Lang::Atom value = frame->getValue();
        EXPECT_EQ(shown(value), c.value) << c.name;
        // Only the constant case gets past this condition. Its formula yields a 32-bit constant,
        // yet the value comes back as Uint8, the type of the field. The throwing formula ends as
        // Empty, with no exception reaching the caller.
        if (c.formula && value.kind() != Lang::Atom::Empty) {
            EXPECT_EQ(value.kind(), Lang::Atom::Uint8) << c.name;
        }
        // A synthetic field takes no bits from the record, so the byte 9 beneath it plays no part
        // in the value.
        EXPECT_EQ(frame->getLength(), 0u) << c.name;
    }
}

TEST_F(ContextFrameTest, SetTypeKeepsAFreeFieldAndReplacesAnOwnedOne)
{
    const Rc::Pointer<ContextFrame> top = recordFrame(counted(), bytes);
    const Rc::Pointer<ContextFrame> data = member(top, "data");
    const Rc::Pointer<Db::Field> topField = top->getFieldPointer();
    const Rc::Pointer<Db::Type> other = schema.builtin(Builtin::Uint16);
    // The top frame's field belongs to no type, so it is changed directly and stays the same
    // object.
    top->setType(other);
    EXPECT_EQ(top->getFieldPointer().get(), topField.get());
    EXPECT_EQ(top->getType().get(), other.get());

    // Holding the old field keeps it alive, so the new one cannot reuse its address and the
    // pointer comparison means something. This field belongs to Counted, and changing it there
    // would alter the type for other records; the frame gets a new field named after the new type.
    const Rc::Pointer<Db::Field> owned = data->getFieldPointer();
    data->setType(other);
    EXPECT_NE(data->getFieldPointer().get(), owned.get());
    EXPECT_EQ(nameIn(data), "Uint16");
    EXPECT_EQ(data->getType().get(), other.get());
    // The new field is free: it takes the next type itself.
    data->setType(nullptr);
    EXPECT_EQ(nameIn(data), "Uint16");
    EXPECT_FALSE(data->getType());

    const Rc::Pointer<ContextFrame> tail = member(recordFrame(counted(), bytes), "tail");
    // With no type to name the replacement after, the new field is called "void" and has type id
    // 33.
    tail->setType(nullptr);
    EXPECT_EQ(nameIn(tail), "void");
    EXPECT_EQ(tail->getFieldPointer()->getTypeId(), 33);
}

TEST_F(ContextFrameTest, PathsQuoteEveryName)
{
    const Rc::Pointer<ContextFrame> top = recordFrame(counted(), bytes);
    EXPECT_EQ(top->getPath(), "\"Counted\"");
    EXPECT_EQ(member(top, "tail")->getPath(), "\"Counted\".\"tail\"");
}

// A format held but not yet stored has no id for elements to find it by.
TEST_F(ContextFrameTest, ElementsShowTheFormatOfTheirArray)
{
    const Rc::Pointer<Db::Type> type = counted();
    const Rc::Pointer<Db::Format> format = Rc::Heap<Db::Format>::create(database);
    // Set on the type's own field before any frame is made, so the array frame, its first element
    // and the next element can each be checked for the same format object.
    type->findFieldByName(nameOf("data"))->setFormat(format);
    const Rc::Pointer<ContextFrame> top = recordFrame(type, bytes);
    const Rc::Pointer<ContextFrame> data = member(top, "data");
    EXPECT_EQ(data->getFormat(), format);
    const Rc::Pointer<ContextFrame> first = data->getFieldAt(0, true);
    EXPECT_EQ(first->getFormat(), format);
    EXPECT_EQ(data->getNextArrayField(first, true, true)->getFormat(), format);
    EXPECT_FALSE(member(top, "tail")->getFormat());
    // A frame built from null pointers and an empty buffer must answer with no format instead of
    // failing.
    EXPECT_FALSE(Rc::Heap<ContextFrame>::create(nullptr, Bit::Buffer(), nullptr)->getFormat());
}

} // namespace
