/*
 * Checks the layout of types in memory: where members land, the lengths and alignments that
 * follow, the storage types, and whether a type contains itself. Testing::Schema builds the types,
 * and addField lays a type out at once, so tests often edit a record afterwards and ask for the
 * layout again. Offsets and lengths count bits unless a flag says bytes, and -1 stands for a value
 * that cannot be worked out. Nothing is committed here; where a database object is made, no file
 * is opened for it.
 */
#include "Db/Tables/Database.h"
#include "Db/Schema/Field.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Schema/Type.h"
#include "Rc/Heap.h"
#include "Db/Schema/Schema.h"
#include "Support/StoredIds.h"
#include "Support/Thrown.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Testing::Schema;
namespace Builtin = Testing::Builtin;

using Testing::none;
// Field flag under which a fixed offset counts bytes. A Uint8 at offset 5 then ends at bit 5 * 8 +
// 8 = 48, which is where the next member goes.
constexpr std::int64_t offsetInBytes = 0x10000000;

// One member of a structure: built-in type, length (0: the type's), flags
// and the offset it holds before the layout.
struct Member {
    std::int32_t typeId;
    // A length below that of the type makes a bit field: Uint8 with 3 takes three bits of an 8-bit
    // unit.
    std::int32_t length = 0;
    std::int64_t flags = 0;
    // Matters for members with a fixed, formula or synthetic place, which keep it: the offset
    // formula case starts with 77 and ends with 77. For other members the layout overwrites it.
    std::int32_t offset = 0;
};

struct StructCase {
    const char* what;
    // Upper limit, in bits, for the alignment of members. After a Uint8, a Uint16 goes to bit 16
    // at packing 32, a Uint32 to bit 8 at packing 8, and at packing 1 members follow without a
    // gap.
    std::uint16_t packing;
    std::vector<Member> members;
    // One entry for each member, since the test indexes this list by member. Once a length or
    // place is unknown, ordinary members behind it get -1. A synthetic member takes no room, and
    // an overlay moves the next member only if it reaches past the end so far.
    std::vector<std::int32_t> offsets; // after the layout
    // Includes the padding at the end. In the case of wide then narrow bit fields the last member
    // ends at bit 24, and the alignment of 16 from Uint16 rounds that up to 32.
    std::int32_t length;
};

class StructLayout : public testing::TestWithParam<StructCase> {};

// Builds one structure for each case and compares all offsets, then the length. Two 5-bit fields
// of Uint8, for example, do not fit one 8-bit unit: the second starts at 8, ends at 13, and the
// length is rounded to 16.
TEST_P(StructLayout, PlacesMembersAndSetsTheLength)
{
    const StructCase& c = GetParam();
    Schema schema;
    const Rc::Pointer<Db::Type> type = schema.type(Db::TYPE_CLASS_STRUCT, "S", c.packing);
    std::vector<Rc::Pointer<Db::Field>> fields;
    for (const Member& m : c.members) {
        fields.push_back(schema.field("m", m.typeId, m.length, m.flags));
        // Set before addField, because adding the member already lays the structure out with the
        // offset it finds.
        fields.back()->editRecord().offset = m.offset;
        type->addField(fields.back());
    }
    type->calculateLength();
    for (std::size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ(fields[i]->getRecord().offset, c.offsets[i]) << c.what << ", member " << i;
    EXPECT_EQ(type->getRecord().length, c.length) << c.what;
    // The stored length is already rounded, so asking for the length in bits must not change it;
    // an unknown length stays -1.
    EXPECT_EQ(type->getLengthInBits(), c.length) << c.what;
}

// Bit fields follow the run rules, not a compiler's: a narrower bit field
// after a wider one starts a unit of its own.
INSTANTIATE_TEST_SUITE_P(
    Cases, StructLayout,
    testing::Values(
        StructCase{"bit by bit", 1, {{Builtin::Uint8}, {Builtin::Uint16}}, {0, 8}, 24},
        StructCase{"aligned", 32, {{Builtin::Uint8}, {Builtin::Uint16}}, {0, 16}, 32},
        StructCase{"aligned at 8", 8, {{Builtin::Uint8}, {Builtin::Uint32}}, {0, 8}, 40},
        StructCase{"bit fields share a unit", 32,
                   {{Builtin::Uint8, 3}, {Builtin::Uint8, 4}, {Builtin::Uint16}}, {0, 3, 16}, 32},
        StructCase{"bit fields share nothing at packing 1", 1,
                   {{Builtin::Uint8, 3}, {Builtin::Uint8, 4}, {Builtin::Uint16}}, {0, 3, 7}, 23},
        StructCase{"a full unit starts the next", 32, {{Builtin::Uint8, 5}, {Builtin::Uint8, 5}}, {0, 8}, 16},
        StructCase{"wide then narrow bit fields", 32,
                   {{Builtin::Uint16, 4}, {Builtin::Uint8, 3}, {Builtin::Uint8}}, {0, 8, 16}, 32},
        StructCase{"wide bit fields share", 32,
                   {{Builtin::Uint16, 5}, {Builtin::Uint16, 7}, {Builtin::Uint8}}, {0, 5, 16}, 32},
        StructCase{"offset formula", 1,
                   {{Builtin::Uint8}, {Builtin::Uint8, 0, Db::FIELD_OFFSET_FORMULA, 77}, {Builtin::Uint8}},
                   {0, 77, -1}, -1},
        StructCase{"synthetic member", 1,
                   {{Builtin::Uint8}, {Builtin::Uint32, 0, Db::FIELD_SYNTHETIC, 5}, {Builtin::Uint8}}, {0, 5, 8}, 16},
        StructCase{"overlay inside", 1,
                   {{Builtin::Uint16}, {Builtin::Uint8, 0, Db::FIELD_OFFSET_FIXED, 0}, {Builtin::Uint8}},
                   {0, 0, 16}, 24},
        StructCase{"overlay past the end, in bytes", 1,
                   {{Builtin::Uint8}, {Builtin::Uint8, 0, Db::FIELD_OFFSET_FIXED | offsetInBytes, 5}, {Builtin::Uint8}},
                   {0, 5, 48}, 56},
        StructCase{"overlay of unknown length", 1,
                   {{Builtin::Uint8}, {Builtin::Char8Array, 0, Db::FIELD_OFFSET_FIXED, 8}, {Builtin::Uint8}},
                   {0, 8, -1}, -1},
        StructCase{"overlay of unknown place", 1,
                   {{Builtin::Uint8}, {Builtin::Uint8, 0, Db::FIELD_OFFSET_FIXED, -1}, {Builtin::Uint8}},
                   {0, -1, -1}, -1},
        StructCase{"text of unknown length", 1, {{Builtin::Char8Array}, {Builtin::Uint8}}, {0, -1}, -1},
        StructCase{"empty", 32, {}, {}, 0}),
    [](const testing::TestParamInfo<StructCase>& info) {
        // Test names in GoogleTest cannot contain spaces or commas, so only letters and digits are
        // kept: "aligned at 8" becomes "alignedat8". Two cases must still differ after this, or
        // their names would clash.
        std::string name;
        for (const char* p = info.param.what; *p != '\0'; ++p)
            if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9'))
                name += *p;
        return name;
    });

// Compares a structure that holds itself as a value with one that holds a pointer to itself, then
// wraps each in another structure. The database supplies the pointer width, without which the
// second one could not be measured.
TEST(TypeLayout, RecursionByValueHasNoLengthThroughAPointerItIsLaidOut)
{
    const Rc::Pointer<Db::Database> database = Rc::Heap<Db::Database>::create(4096u);
    Schema schema(database.get());

    const Rc::Pointer<Db::Type> byValue = schema.type(Db::TYPE_CLASS_STRUCT, "Node");
    byValue->addField(schema.field("value", Builtin::Uint8));
    byValue->addField(schema.field("next", byValue));
    EXPECT_TRUE(byValue->isRecursive());
    EXPECT_EQ(byValue->getRecord().length, -1);

    // Read from a row with a length of its own, such a type still measures:
    // the walk over the members stops where it meets the type again.
    byValue->editRecord().packing = 32;
    // Overwrites the -1 left by addField, as if the row had come with this length.
    byValue->editRecord().length = 20;
    EXPECT_EQ(byValue->getAlignment(), 8);
    // The alignment of 8 comes from value alone, and the length of 20 is rounded up to a multiple
    // of it, 24.
    EXPECT_EQ(byValue->getLengthInBits(), 24);

    const Rc::Pointer<Db::Type> linked = schema.type(Db::TYPE_CLASS_STRUCT, "Link");
    linked->addField(schema.field("value", Builtin::Uint8));
    const Rc::Pointer<Db::Field> next = schema.field("next", linked);
    // Done before addField, whose layout would otherwise find the structure inside itself.
    next->editRecord().ptr = 1;
    linked->addField(next);
    EXPECT_FALSE(linked->isRecursive());
    EXPECT_EQ(next->getRecord().offset, 8);
    // 8 bits of value and a 32-bit pointer behind it, without a gap at the default packing.
    EXPECT_EQ(linked->getRecord().length, 40);

    // A member that contains itself makes its enclosing type recursive too;
    // two new types without ids are still two types.
    const Rc::Pointer<Db::Type> outer = schema.type(Db::TYPE_CLASS_STRUCT, "Outer");
    outer->addField(schema.field("node", byValue));
    EXPECT_TRUE(outer->isRecursive());
    const Rc::Pointer<Db::Type> plain = schema.type(Db::TYPE_CLASS_STRUCT, "Plain");
    plain->addField(schema.field("link", linked));
    // linked reaches itself only through a pointer, so a structure that holds it by value is not
    // recursive and simply takes over its 40 bits.
    EXPECT_FALSE(plain->isRecursive());
    EXPECT_EQ(plain->getRecord().length, 40);
}

// Each level holds the next twice: a walk of every path would take 2^40
// steps, and each addField lays its type out again.
TEST(TypeLayout, AStructSharedByManyMembersIsWalkedOnce)
{
    const Rc::Pointer<Db::Database> database = Rc::Heap<Db::Database>::create(4096u);
    Schema schema(database.get());
    // Filled from the bottom up: the front is L40, which holds a single Uint8, and the back ends
    // up as L0, which contains all the others.
    std::vector<Rc::Pointer<Db::Type>> levels{schema.type(Db::TYPE_CLASS_STRUCT, "L40")};
    levels.back()->addField(schema.field("value", Builtin::Uint8));
    for (int level = 39; level >= 0; --level) {
        const std::string name = std::string("L").append(std::to_string(level));
        const Rc::Pointer<Db::Type> type = schema.type(Db::TYPE_CLASS_STRUCT, name.c_str());
        type->addField(schema.field("first", levels.back()));
        type->addField(schema.field("second", levels.back()));
        levels.push_back(type);
    }
    EXPECT_FALSE(levels.back()->isRecursive());
    // levels[1] is L39 with two members of 8 bits. Lengths double at each level, and from
    // levels[28] on they would need 2^31 bits or more, too many for the 32-bit length, so only
    // this one is checked.
    EXPECT_EQ(levels[1]->getRecord().length, 16);

    // The bottom reaching back to the top is still met, on any path.
    levels.front()->addField(schema.field("back", levels.back()));
    // The new member closes a ring through every level, so the top and a level in the middle must
    // both change their answer from the one kept before.
    EXPECT_TRUE(levels.back()->isRecursive());
    EXPECT_TRUE(levels[20]->isRecursive());
    // Each level now holds the next and the last holds the first again. Emptying the member lists
    // takes this ring of references apart before the types are let go.
    for (const Rc::Pointer<Db::Type>& type : levels)
        type->clearFieldList();
}

// A layout and a containment answer are kept until the schema changes: every
// kind of edit below, made after both were worked out, shows at the next
// question.
TEST(TypeLayout, KeptAnswersFollowEveryEdit)
{
    const Rc::Pointer<Db::Database> database = Rc::Heap<Db::Database>::create(4096u);
    Schema schema(database.get());
    const Rc::Pointer<Db::Type> inner = schema.type(Db::TYPE_CLASS_STRUCT, "Inner");
    inner->addField(schema.field("a", Builtin::Uint8));
    const Rc::Pointer<Db::Type> outer = schema.type(Db::TYPE_CLASS_STRUCT, "Outer");
    const Rc::Pointer<Db::Field> first = schema.field("first", inner);
    const Rc::Pointer<Db::Field> second = schema.field("second", Builtin::Uint16);
    outer->addField(first);
    outer->addField(second);
    // Asking here matters: it makes the type work out and keep an answer, which the edits below
    // must then overturn.
    EXPECT_FALSE(outer->isRecursive());
    EXPECT_EQ(outer->getRecord().length, 24);
    EXPECT_EQ(second->getRecord().offset, 8);

    // A place written through the record is laid out again.
    second->editRecord().offset = 99;
    outer->calculateLength();
    EXPECT_EQ(second->getRecord().offset, 8);

    // A member type that grows through its record moves what follows it.
    inner->editRecord().length = 16;
    // The flag marks the 16 as a given length; worked out from its only member, inner would be 8
    // bits long. outer then measures 16 + 16 = 32.
    inner->editRecord().flags |= Db::TYPE_LENGTH_FIXED;
    outer->calculateLength();
    EXPECT_EQ(second->getRecord().offset, 16);
    EXPECT_EQ(outer->getRecord().length, 32);

    // A member given another type.
    first->setType(schema.builtin(Builtin::Uint32));
    outer->calculateLength();
    EXPECT_EQ(second->getRecord().offset, 32);

    // Containment: a member that makes the type hold itself, then a pointer.
    const Rc::Pointer<Db::Field> loop = schema.field("loop", outer);
    // No ring yet, because first is a Uint32 at this point. It closes on the next line, when outer
    // holds inner again.
    inner->addField(loop);
    first->setType(inner);
    EXPECT_TRUE(outer->isRecursive());
    EXPECT_TRUE(inner->isRecursive());
    // Only a record is edited and no layout is asked for, yet both types must answer anew.
    loop->editRecord().ptr = 1;
    EXPECT_FALSE(outer->isRecursive());
    EXPECT_FALSE(inner->isRecursive());
    // loop still refers to outer and first to inner, pointer or not, so the lists are emptied to
    // part the two types.
    inner->clearFieldList();
    outer->clearFieldList();
}

// A plain union has a length only if its members agree on one: 8 and 8 give 8, while 8 and 16 give
// -1. A C union takes the longest, 16, in whichever order the members come. A member of unknown
// length makes even that one -1.
TEST(TypeLayout, UnionLengths)
{
    struct Case {
        std::int32_t first;
        std::int32_t second;
        bool cUnion;
        std::int32_t length;
    } cases[] = {
        {Builtin::Uint8, Builtin::Int8, false, 8},
        {Builtin::Uint8, Builtin::Uint16, false, -1},
        {Builtin::Uint8, Builtin::Uint16, true, 16},
        {Builtin::Uint16, Builtin::Uint8, true, 16},
        {Builtin::Uint8, Builtin::Char8Array, true, -1},
    };
    // Members added one by one or all at once give the same layout.
    for (const bool atOnce : {false, true}) {
        for (const Case& c : cases) {
            Schema schema;
            const Rc::Pointer<Db::Type> type = schema.type(Db::TYPE_CLASS_UNION, "U");
            // The first argument holds the new bits and the third says which bits to change. The
            // flag is set before any member joins, so the layouts made while adding already follow
            // it.
            if (c.cUnion)
                type->setFlags(Db::TYPE_C_UNION, 0, Db::TYPE_C_UNION, 0);
            const Rc::Pointer<Db::Field> a = schema.field("a", c.first);
            const Rc::Pointer<Db::Field> b = schema.field("b", c.second);
            b->setCondition(1);
            if (atOnce) {
                type->addFields({a, b});
            } else {
                type->addField(a);
                type->addField(b);
            }
            EXPECT_EQ(type->getRecord().length, c.length)
                << c.first << "/" << c.second << " " << c.cUnion << " at once " << atOnce;
            // All members of a union share the same start, even where the union has no length.
            EXPECT_EQ(b->getRecord().offset, 0);
            // The lookup by condition has to work after both ways of adding, not just the layout.
            EXPECT_EQ(type->getUnionMember(1), b);
        }
    }
}

// A struct built with appendField and laid out once ends as one built with
// addField: also when a member makes it contain itself midway, which stops
// its layout, and when a type holding it reads its length before the end.
TEST(TypeLayout, AppendedMembersEndAsAddedOnes)
{
    // What one build leaves behind, copied out as plain numbers because the types are gone when
    // build returns.
    struct Built {
        std::vector<std::int32_t> offsets; // of every member of S, then of H
        std::int32_t length;               // of S
        std::int32_t holderLength;         // of H, laid out while S was half built
    };
    // Runs the same steps with either way of adding, so any difference in the results comes from
    // appendField.
    const auto build = [](bool append) {
        Schema schema;
        const Rc::Pointer<Db::Type> s = schema.type(Db::TYPE_CLASS_STRUCT, "S", 16);
        const Rc::Pointer<Db::Type> inner = schema.type(Db::TYPE_CLASS_STRUCT, "Inner");
        inner->addField(schema.field("x", Builtin::Uint16));
        const Rc::Pointer<Db::Type> h = schema.type(Db::TYPE_CLASS_STRUCT, "H");
        std::vector<Rc::Pointer<Db::Field>> members{
            schema.field("a", Builtin::Uint8),  schema.field("b", Builtin::Uint16),
            schema.field("c", inner),           schema.field("d", Builtin::Uint8, 3),
            schema.field("self", s),            schema.field("e", Builtin::Uint32),
        };
        for (std::size_t i = 0; i < members.size(); ++i) {
            // S holds a to d here. d starts at 48 and ends at 51, which the alignment of 16 rounds
            // up to 64, so after lands at 64 and H is 72 bits long. In the appending run nothing
            // has laid S out yet, so H's question has to bring the length up to date.
            if (members[i]->getType() == s) {
                // H reads S's length with the members so far.
                h->addField(schema.field("s", s));
                h->addField(schema.field("after", Builtin::Uint8));
            }
            if (append)
                s->appendField(members[i]);
            else
                s->addField(members[i]);
        }
        Built built;
        built.holderLength = h->getRecord().length;
        // Required after appendField, which leaves the layout to the caller. After addField it is
        // one more layout that must change nothing.
        s->calculateLength();
        for (const Rc::Pointer<Db::Field>& member : members)
            built.offsets.push_back(member->getRecord().offset);
        built.offsets.push_back(h->getFieldAt(1)->getRecord().offset);
        built.length = s->getRecord().length;
        // S refers to itself through self, and H refers to S, so both lists are emptied before the
        // schema goes.
        h->clearFieldList();
        s->clearFieldList();
        return built;
    };
    // The two runs are compared with each other first. The fixed numbers further down then catch a
    // mistake that both would share.
    const Built added = build(false);
    const Built appended = build(true);
    EXPECT_EQ(appended.offsets, added.offsets);
    EXPECT_EQ(appended.length, added.length);
    EXPECT_EQ(appended.holderLength, added.holderLength);
    // What the layout gave before S came to contain itself.
    EXPECT_EQ(added.offsets, (std::vector<std::int32_t>{0, 16, 32, 48, 0, 0, 64}));
    // S contains itself once self has joined, so it has no length. self and e were never placed
    // and keep the offset 0 they started with.
    EXPECT_EQ(added.length, -1);
    EXPECT_EQ(added.holderLength, 72);
}

// Members are taken in order up to the first refusal and are not taken back: a stays under
// condition 3, b is refused for the same condition, and c is never reached, so nothing is found
// under 4.
TEST(TypeLayout, MembersAddedAtOnceStopAtARefusedCondition)
{
    Schema schema;
    const Rc::Pointer<Db::Type> type = schema.type(Db::TYPE_CLASS_UNION, "U");
    const Rc::Pointer<Db::Field> a = schema.field("a", Builtin::Uint8);
    const Rc::Pointer<Db::Field> b = schema.field("b", Builtin::Uint8);
    const Rc::Pointer<Db::Field> c = schema.field("c", Builtin::Uint8);
    a->setCondition(3);
    b->setCondition(3);
    c->setCondition(4);
    EXPECT_EQ(Testing::thrown<Lang::Exception>([&] { type->addFields({a, b, c}); }),
              (Testing::Thrown{"Duplicate condition (3) in field \"b\" in union \"U\"", "Db::Type::insertCondition"}));
    EXPECT_EQ(type->getUnionMember(3), a);
    EXPECT_EQ(type->getUnionMember(4), nullptr);
}

TEST(TypeLayout, LengthSourcesKeepTheLengthAndOnlyChangesMarkModified)
{
    Schema schema;
    const Rc::Pointer<Db::Type> type = schema.type(Db::TYPE_CLASS_STRUCT, "S");
    // A length set this way counts as fixed, so the layout made by addField leaves the 100 alone
    // although the only member has 8 bits.
    type->setLength(100);
    type->addField(schema.field("a", Builtin::Uint8));
    EXPECT_EQ(type->getRecord().length, 100);

    // -1 clears the fixed length only; a field source still holds.
    type->setFlags(Db::TYPE_LENGTH_FIELD, 0, Db::TYPE_LENGTH_FIELD, 0);
    type->setLength(-1);
    EXPECT_EQ(type->getRecord().length, -1);
    EXPECT_EQ(type->getRecord().flags & 0x78, Db::TYPE_LENGTH_FIELD);

    // Zero new bits under this mask clear the flag. With no source left, the next layout works the
    // length out from the member a, which gives 8.
    type->setFlags(0, 0, Db::TYPE_LENGTH_FIELD, 0);
    type->calculateLength();
    EXPECT_EQ(type->getRecord().length, 8);

    // A type loaded from a row is unmarked; only a layout that changes the
    // length marks it.
    Db::TypeRecord row = type->getRecord();
    // The row carries no members and, since it was copied after the flags were cleared, no length
    // source. The layout therefore always arrives at 0: that equals the stored 0 and changes
    // nothing, but it replaces the 5 further down.
    row.length = 0;
    const Rc::Pointer<Db::Type> same = Rc::Heap<Db::Type>::create(row, nullptr);
    same->calculateLength();
    EXPECT_FALSE(same->isModified());
    row.length = 5;
    const Rc::Pointer<Db::Type> changed = Rc::Heap<Db::Type>::create(row, nullptr);
    changed->calculateLength();
    EXPECT_TRUE(changed->isModified());
    EXPECT_EQ(changed->getRecord().length, 0);
}

// The length is rounded up to the next of 8, 16, 32 and 64 bits, which give 5 to 8 unsigned and 1
// to 4 signed. So 12 bits give 6 or 2, and 17 give 7 or 3. Zero counts as 8 bits, while a negative
// length or one above 64 gives 15.
TEST(TypeStorage, StorageTypeOfEnumerationsAndBuiltins)
{
    struct Case {
        std::int32_t length;
        std::int32_t unsignedType;
        std::int32_t signedType;
    } cases[] = {{0, 5, 1}, {8, 5, 1}, {12, 6, 2}, {16, 6, 2}, {17, 7, 3}, {33, 8, 4}, {64, 8, 4}, {65, 15, 15},
                 {-1, 15, 15}, {-8, 15, 15}};
    Schema schema;
    for (const Case& c : cases) {
        const Rc::Pointer<Db::Type> type = schema.type(Db::TYPE_CLASS_ENUM, "E");
        type->editRecord().length = c.length;
        EXPECT_EQ(type->getStorageType(), c.unsignedType) << c.length;
        type->setFlags(Db::TYPE_SIGNED, 0, Db::TYPE_SIGNED, 0);
        EXPECT_EQ(type->getStorageType(), c.signedType) << c.length;
        // An array has no single integer to be stored in, so the result is 15 whatever the length
        // and sign. It is set last because it would hide the two checks above.
        type->editRecord().count = 3;
        EXPECT_EQ(type->getStorageType(), 15) << c.length;
    }
    // A bitmask follows the same rule as an unsigned enumeration: 32 bits give 7.
    const Rc::Pointer<Db::Type> bitmask = schema.type(Db::TYPE_CLASS_BITMASK, "B");
    bitmask->editRecord().length = 32;
    EXPECT_EQ(bitmask->getStorageType(), 7);

    // Pairs of a built-in id and its storage type. 0, 12 and 15 are expected to stand for
    // themselves, and the higher ids listed map to a number of at most 15.
    const std::pair<std::int32_t, std::int32_t> builtins[] = {{0, 0}, {12, 12}, {15, 15}, {16, 7}, {17, 8},
                                                              {38, 7}, {18, 3}, {22, 15}, {33, 15}};
    for (const auto& [id, storage] : builtins)
        EXPECT_EQ(schema.builtin(id)->getStorageType(), storage) << id;
}

TEST(TypeStorage, LengthInBits)
{
    const Rc::Pointer<Db::Database> database = Rc::Heap<Db::Database>::create(4096u);
    Schema schema(database.get());

    const Rc::Pointer<Db::Type> bytes = schema.type(Db::TYPE_CLASS_BLOB, "Bytes");
    bytes->setLength(4);
    bytes->setFlags(Db::TYPE_LENGTH_UNIT_BYTES, 0, Db::TYPE_LENGTH_UNIT_BYTES, 0);
    bytes->editRecord().count = 3;
    // 4 bytes of 8 bits, three times over: 4 * 8 * 3 = 96.
    EXPECT_EQ(bytes->getLengthInBits(), 96);

    const Rc::Pointer<Db::Type> pointer = schema.type(Db::TYPE_CLASS_INT, "P");
    pointer->editRecord().length = 16;
    // With -1 the result is a single pointer of 32 bits: neither the 16 bits of the type nor the
    // count of 5 plays a part. With 2 the count applies again, and 5 * 32 gives 160.
    pointer->editRecord().ptr = -1;
    pointer->editRecord().count = 5;
    EXPECT_EQ(pointer->getLengthInBits(), 32);
    pointer->editRecord().ptr = 2;
    EXPECT_EQ(pointer->getLengthInBits(), 160);
    EXPECT_EQ(pointer->getAlignment(), 32);

    struct Case {
        std::int32_t length;
        std::int64_t flags;
        std::uint16_t packing;
        std::int32_t count;
        // The last case wraps twice in 32 bits: 0x7FFFFFFF * 8 becomes -8, and that times
        // 0x7FFFFFFF becomes 8.
        std::int32_t bits;
    } cases[] = {
        {12, 0, 1, 1, 12},                       // alignment 12, packing 1
        {12, 0, 8, 1, 16},                       // rounded to the packing
        {12, 0, 0, 2, 24},                       // packing 0 restricts nothing
        {0, 0, 8, 1, 0},                         // alignment 0: no rounding
        {12, 0, 8, -1, -1},                      // count from the data
        {12, Db::TYPE_LENGTH_FIELD, 8, 1, -1},   // length from the data
        {12, Db::TYPE_LENGTH_INFERRED, 8, 1, -1},
        {-1, 0, 8, 1, -1},
        {12, Db::TYPE_LENGTH_FIXED, 8, 2, 24},   // fixed: not rounded
        {0x7FFFFFFF, Db::TYPE_LENGTH_FIXED | Db::TYPE_LENGTH_UNIT_BYTES, 8, 0x7FFFFFFF, 8}, // wraps like the word
    };
    for (const Case& c : cases) {
        const Rc::Pointer<Db::Type> type = schema.type(Db::TYPE_CLASS_INT, "I", c.packing);
        // The columns are written directly because setLength would mark the length as fixed, and a
        // fixed length is not rounded.
        Db::TypeRecord& record = type->editRecord();
        record.length = c.length;
        record.flags = c.flags;
        record.count = c.count;
        // The integer aligns at its own length unless the packing is smaller. A length of 12 at
        // packing 8 is rounded up to 16, and at packing 1 it stays 12. The count is multiplied in
        // after the rounding.
        EXPECT_EQ(type->getLengthInBits(), c.bits) << c.length << " " << c.flags << " " << c.packing;
    }

    // Built-in rows carry no fixed-length flag: their lengths are rounded to
    // their own alignment.
    EXPECT_EQ(schema.builtin(Builtin::Uint16)->getLengthInBits(), 16);
    EXPECT_EQ(schema.builtin(Builtin::Char8Array)->getLengthInBits(), -1);
    EXPECT_EQ(schema.builtin(Builtin::Void)->getLengthInBits(), 0);
}

// The width of a pointer comes from the database, so a type without one can answer neither for its
// length nor for its alignment. Both calls throw instead of assuming a width.
TEST(TypeStorage, PointerWithoutDatabaseThrows)
{
    Schema schema;
    const Rc::Pointer<Db::Type> pointer = schema.type(Db::TYPE_CLASS_INT, "P");
    pointer->editRecord().ptr = 1;
    const Testing::Thrown expected{"NULL class Db::Database * pointer",
                                   "Mem::CheckedPointer<class Db::Database>::operator ->"};
    EXPECT_EQ(Testing::thrown<Lang::NullPointerException>([&] { pointer->getLengthInBits(); }), expected);
    EXPECT_EQ(Testing::thrown<Lang::NullPointerException>([&] { pointer->getAlignment(); }), expected);
}

TEST(TypeStorage, Alignment)
{
    Schema schema;
    struct Case {
        std::int32_t kind;
        std::int32_t length;
        // Decides the alignment of a string, whose length is unknown here: 9 gives 8, 10 gives 16,
        // and none gives 32.
        std::int32_t listId;
        // The result has 16 bits, so an integer of 70000 bits wraps to 70000 - 65536 = 4464. An
        // enumeration aligns at its storage size, 16 for 12 bits; at 65 bits no integer holds it
        // and 65535 comes back.
        std::uint16_t alignment;
    } cases[] = {
        {Db::TYPE_CLASS_STRING, -1, 9, 8},     {Db::TYPE_CLASS_STRING, -1, 10, 16},
        {Db::TYPE_CLASS_STRING, -1, none, 32}, {Db::TYPE_CLASS_ENUM, 12, none, 16},
        {Db::TYPE_CLASS_ENUM, 65, none, 65535}, {Db::TYPE_CLASS_FLOAT, 64, none, 64},
        {Db::TYPE_CLASS_BLOB, -1, none, 1},    {Db::TYPE_CLASS_INT, 70000, none, 70000 - 65536},
    };
    for (const Case& c : cases) {
        const Rc::Pointer<Db::Type> type = schema.type(c.kind, "T");
        type->editRecord().length = c.length;
        type->editRecord().listId = c.listId;
        EXPECT_EQ(type->getAlignment(), c.alignment) << c.kind << " " << c.length;
    }

    const Rc::Pointer<Db::Type> packed = schema.type(Db::TYPE_CLASS_STRUCT, "S");
    packed->addField(schema.field("a", Builtin::Uint8));
    packed->addField(schema.field("b", Builtin::Uint32));
    // Packing 1 gives alignment 1 whatever the members are. With 16 the widest member decides, and
    // its 32 is not lowered to the packing.
    EXPECT_EQ(packed->getAlignment(), 1);
    packed->editRecord().packing = 16;
    EXPECT_EQ(packed->getAlignment(), 32);
    const Rc::Pointer<Db::Type> empty = schema.type(Db::TYPE_CLASS_UNION, "U", 16);
    // Without members nothing raises the alignment above 1, even at packing 16.
    EXPECT_EQ(empty->getAlignment(), 1);
}

} // namespace
