/*
 * Checks how a Db::Type built in memory keeps its record, its members and its enum values
 * consistent; no test here stores rows or reopens a database. The kind comes first, because it
 * decides whether members, enum values, references and a default member are accepted or silently
 * ignored. Adding a member hands it the owner, position and offset and lays the type out, and in a
 * union it also enters the member in a map from condition to member. A change leaves the modified
 * mark set, so tests that need an unmarked type build one from a copied record. The last test
 * follows that mark from a member to the type that owns it.
 */
#include "Db/Schema/EnumValue.h"
#include "Db/Schema/Field.h"
#include "Db/Schema/Formula.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Schema/Type.h"
#include "Lang/Exception.h"
#include "Rc/Heap.h"
#include "Db/Schema/Schema.h"
#include "Support/StoredIds.h"
#include "Support/Thrown.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Testing::nameOf;
using Testing::Schema;
namespace Builtin = Testing::Builtin;

using Testing::none;

TEST(Type, NewTypeDefaults)
{
    const Rc::Pointer<Db::Type> type = Rc::Heap<Db::Type>::create(nullptr);
    // This is a reference into the type's own record, valid only while the type is alive.
    const Db::TypeRecord& r = type->getRecord();
    EXPECT_EQ(r.id, none);
    EXPECT_EQ(r.parentTypeId, none);
    EXPECT_EQ(r.typeClass, -1);
    EXPECT_EQ(r.name.length(), 0u);
    EXPECT_EQ(r.length, 0);
    EXPECT_EQ(r.listId, none);
    EXPECT_EQ(r.descId, none);
    EXPECT_EQ(r.categoryId, 3);
    EXPECT_EQ(std::int64_t{r.flags}, 0);
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(r.minCount, 1);
    EXPECT_EQ(r.maxCount, 1);
    EXPECT_EQ(r.ptr, 0);
    EXPECT_EQ(r.packing, 1);
    EXPECT_EQ(r.formatId, none);
    EXPECT_EQ(r.extractorId, 0xFFFFFFFFu);
    EXPECT_EQ(r.printFormatId, none);
    EXPECT_EQ(r.printArgId, none);
    EXPECT_FALSE(type->isModified());
    EXPECT_EQ(type->getDatabase(), nullptr);
}

TEST(Type, SettersMarkModified)
{
    // The lambdas capture nothing, so they convert to plain function pointers and fit in one
    // table. Some of them change no value, such as setFlags with empty masks, and still have to
    // mark the type. editRecord marks it as soon as it is called, since it cannot see what the
    // caller writes afterwards.
    const struct {
        const char* what;
        void (*set)(Db::Type&);
    } setters[] = {
        {"setId", [](Db::Type& t) { t.setId(7); }},
        {"setName", [](Db::Type& t) { t.setName(nameOf("T")); }},
        {"setKind", [](Db::Type& t) { t.setKind(Db::TYPE_CLASS_INT); }},
        {"setFlags", [](Db::Type& t) { t.setFlags(0, 0, 0, 0); }},
        {"setLength", [](Db::Type& t) { t.setLength(8); }},
        {"setLengthField", [](Db::Type& t) { t.setLengthField(nullptr); }},
        {"setLengthFormula", [](Db::Type& t) { t.setLengthFormula(nullptr); }},
        {"editRecord", [](Db::Type& t) { t.editRecord(); }},
    };
    for (const auto& s : setters) {
        // Each setter gets a new type. The mark stays once set, so on a shared type the first
        // setter would hide a later one that fails to mark.
        const Rc::Pointer<Db::Type> type = Rc::Heap<Db::Type>::create(nullptr);
        s.set(*type);
        EXPECT_TRUE(type->isModified()) << s.what;
    }
}

TEST(Type, KindFlagsAndReferences)
{
    const Rc::Pointer<Db::Type> type = Rc::Heap<Db::Type>::create(nullptr);
    // A new type already has the class -1, so this call changes nothing and must not mark it.
    type->setKind(-1);
    EXPECT_FALSE(type->isModified());
    // Choosing the enum kind also sets a length of 64 bits and the fixed length flag. The mask
    // 0x78 picks out the flag bits that tell how the length is given.
    type->setKind(Db::TYPE_CLASS_ENUM);
    EXPECT_EQ(type->getRecord().length, 64);
    EXPECT_EQ(type->getRecord().flags & 0x78, Db::TYPE_LENGTH_FIXED);
    EXPECT_EQ(type->getLengthInBits(), 64);

    // Each half takes the value's bits under its own mask.
    type->editRecord().flags = 0x0000000F000000F0;
    // The arguments are the low and the high value, then the low and the high mask. In the low
    // half the mask 0xFF clears 0xF0 and lets in 0x0C; in the high half the mask 0x0F clears 0x0F
    // and lets in 0x03.
    type->setFlags(0x0000000C, 0x00000003, 0x000000FF, 0x0000000F);
    EXPECT_EQ(std::int64_t{type->getRecord().flags}, 0x000000030000000C);

    struct Case {
        std::int32_t kind;
        bool references;
        bool defaultField;
    } cases[] = {
        {Db::TYPE_CLASS_ENUM, true, false},  {Db::TYPE_CLASS_STRUCT, true, false},
        {Db::TYPE_CLASS_UNION, true, true},  {Db::TYPE_CLASS_BITMASK, false, false},
        {Db::TYPE_CLASS_INT, false, false},  {Db::TYPE_CLASS_STRING, false, false},
    };
    for (const Case& c : cases) {
        const Rc::Pointer<Db::Type> t = Rc::Heap<Db::Type>::create(nullptr);
        t->setKind(c.kind);
        // Both setters are called for every kind, and a kind that has no use for the value leaves
        // its column at none without an error. A bitmask takes no referenced type although an enum
        // does.
        t->setReferencedType(12);
        t->setDefaultField(34);
        EXPECT_EQ(t->getRecord().parentTypeId, c.references ? 12 : none) << c.kind;
        EXPECT_EQ(t->getRecord().listId, c.defaultField ? 34 : none) << c.kind;
        EXPECT_EQ(t->getDefaultField(), c.defaultField ? 34 : none) << c.kind;
    }

    const Rc::Pointer<Db::Type> text = Rc::Heap<Db::Type>::create(nullptr);
    text->setKind(Db::TYPE_CLASS_STRING);
    // The same column, listId, holds the character type of a string and the default member of a
    // union. The getters therefore check the kind, so a string's 10 must not be answered as a
    // default member.
    text->editRecord().listId = 10;
    EXPECT_EQ(text->getCharType(), 10);
    EXPECT_EQ(text->getDefaultField(), none);

    // A union's default member marks the type only when it changes.
    Db::TypeRecord row = Rc::Heap<Db::Type>::create(nullptr)->getRecord();
    row.typeClass = Db::TYPE_CLASS_UNION;
    row.listId = 5;
    const Rc::Pointer<Db::Type> loaded = Rc::Heap<Db::Type>::create(row, nullptr);
    loaded->setDefaultField(5);
    EXPECT_FALSE(loaded->isModified());
    loaded->setDefaultField(6);
    EXPECT_TRUE(loaded->isModified());
}

TEST(Type, LengthFieldAndFormula)
{
    Schema schema;
    const Rc::Pointer<Db::Type> type = schema.type(Db::TYPE_CLASS_STRUCT, "S");
    const Rc::Pointer<Db::Field> size = schema.field("size", Builtin::Uint8);
    size->editRecord().id = 41;
    type->addField(size);
    // A length that does not fit the members shows below that it is not restored later: the layout
    // gives 8, not 99.
    type->setLength(99);

    // From here the length column holds the id of the size member, 41, and no longer a number of
    // bits. getLengthInBits answers -1 because the length now depends on that member's value.
    type->setLengthField(size);
    EXPECT_EQ(type->getRecord().flags & 0x78, Db::TYPE_LENGTH_FIELD);
    EXPECT_EQ(type->getRecord().length, 41);
    EXPECT_EQ(type->getLengthInBits(), -1);
    EXPECT_EQ(type->getLengthField(), size);

    // Null lays the type out again.
    type->setLengthField(nullptr);
    EXPECT_EQ(type->getRecord().flags & 0x78, 0);
    // The single 8-bit member gives the length, so the id 41 does not stay behind as if it were a
    // size.
    EXPECT_EQ(type->getRecord().length, 8);
    EXPECT_EQ(type->getLengthField(), nullptr);

    // Without a kept field, the flag names the member by id.
    type->setFlags(Db::TYPE_LENGTH_FIELD, 0, 0x78, 0);
    type->editRecord().length = 41;
    EXPECT_EQ(type->getLengthField(), size);

    const Rc::Pointer<Db::Formula> formula = Rc::Heap<Db::Formula>::create(nullptr);
    // The switch to a formula also has to take the 41 out of the length column, which would
    // otherwise still hold a member's id.
    type->setLengthFormula(formula);
    EXPECT_EQ(type->getRecord().flags & 0x78, Db::TYPE_LENGTH_FORMULA);
    EXPECT_EQ(type->getRecord().length, none);
    EXPECT_EQ(type->getLengthFormula(), formula);
}

TEST(Type, MembersOfStructures)
{
    Schema schema;
    const Rc::Pointer<Db::Type> type = schema.type(Db::TYPE_CLASS_STRUCT, "S");
    const Rc::Pointer<Db::Field> a = schema.field("a", Builtin::Uint8);
    const Rc::Pointer<Db::Field> b = schema.field("b", Builtin::Uint16);
    a->editRecord().id = 10;
    b->editRecord().id = 11;
    // The id is set before the members are added, since addField writes it into their parentId.
    type->setId(3);
    type->addField(a);
    type->addField(b);

    EXPECT_EQ(a->getRecord().position, 0u);
    EXPECT_EQ(b->getRecord().position, 1u);
    EXPECT_EQ(b->getRecord().parentId, 3);
    EXPECT_EQ(b->getParentType(), type);
    // The 8 bits of a put b at offset 8, and the 16 bits of b bring the length to 24.
    EXPECT_EQ(b->getRecord().offset, 8);
    EXPECT_EQ(type->getRecord().length, 24);
    EXPECT_EQ(type->fieldsEnd() - type->fieldsBegin(), 2);
    EXPECT_EQ(*type->fieldsBegin(), a);

    EXPECT_EQ(type->findFieldById(11), b);
    EXPECT_EQ(type->findFieldById(12), nullptr);
    EXPECT_EQ(type->findFieldByName(nameOf("b")), b);
    EXPECT_EQ(type->findFieldByName(nameOf("B")), nullptr);
    EXPECT_EQ(type->getFieldAt(0), a);
    // An index past the end answers null and raises nothing.
    EXPECT_EQ(type->getFieldAt(2), nullptr);

    // Another class takes no members and answers null.
    const Rc::Pointer<Db::Type> scalar = schema.type(Db::TYPE_CLASS_INT, "I");
    // The member is dropped without an error, and no list is created for it.
    scalar->addField(schema.field("c", Builtin::Uint8));
    EXPECT_EQ(scalar->getFieldList().get(), nullptr);
    EXPECT_EQ(scalar->getFieldAt(0), nullptr);
    EXPECT_EQ(scalar->findFieldByName(nameOf("c")), nullptr);
    // Unlike the lookups above, fieldsBegin goes straight through the list pointer. On a kind
    // without members it raises an exception, so callers have to check the kind first.
    EXPECT_EQ(Testing::thrown<Lang::NullPointerException>([&] { scalar->fieldsBegin(); }),
              (Testing::Thrown{"NULL class Db::FieldList pointer",
                               "Mem::SharedPointer<class Db::FieldList>::operator ->"}));
}

TEST(Type, ClearingAndDestructionUnbindMembers)
{
    // The temporary Schema ends with this statement, and the field lives on through this pointer.
    const Rc::Pointer<Db::Field> kept = Testing::Schema().field("kept", Builtin::Uint8);
    {
        const Rc::Pointer<Db::Type> type = Rc::Heap<Db::Type>::create(nullptr);
        type->setKind(Db::TYPE_CLASS_UNION);
        type->addField(kept);
        EXPECT_EQ(kept->getParentType(), type);
        type->clearFieldList();
        EXPECT_EQ(kept->getParentType(), nullptr);
        EXPECT_EQ(type->getFieldAt(0), nullptr);
        // A new member has the condition -1, so this shows that clearing empties the condition map
        // as well as the list.
        EXPECT_EQ(type->getUnionMember(-1), nullptr);
        // The member is added again so that the type still holds it at the end of the block, which
        // leaves the unbinding to the destructor.
        type->addField(kept);
    }
    // The type died holding the member; the member no longer points at it.
    EXPECT_EQ(kept->getParentType(), nullptr);

    const Rc::Pointer<Db::EnumValue> value = Db::EnumValue::create(1, nameOf("one"));
    {
        const Rc::Pointer<Db::Type> type = Rc::Heap<Db::Type>::create(nullptr);
        type->setKind(Db::TYPE_CLASS_ENUM);
        type->addEnumValue(value);
        // The value gets a bare pointer to its type. The type has to reset it when it is
        // destroyed, or getType would return a dangling pointer.
        value->setType(type.get());
    }
    EXPECT_EQ(value->getType(), nullptr);
}

TEST(Type, UnionMembersAndConditions)
{
    Schema schema;
    const Rc::Pointer<Db::Type> type = schema.type(Db::TYPE_CLASS_UNION, "U");
    const Rc::Pointer<Db::Field> a = schema.field("a", Builtin::Uint8, 0,
                                                  Db::FIELD_OFFSET_FIELD | Db::FIELD_OFFSET_FORMULA |
                                                      Db::FIELD_OFFSET_REVERSE | Db::FIELD_LENGTH_UNIT_BYTES);
    // Union members all start at offset 0. addField therefore drops the offset 12 and replaces the
    // three offset flags with the fixed one, while the flag for the length unit has to survive.
    a->editRecord().offset = 12;
    a->setCondition(3);
    type->addField(a);
    EXPECT_EQ(a->getRecord().offset, 0);
    EXPECT_EQ(std::int64_t{a->getRecord().flags}, Db::FIELD_OFFSET_FIXED | Db::FIELD_LENGTH_UNIT_BYTES);
    EXPECT_EQ(type->getUnionMember(3), a);

    // The member already there is no error.
    EXPECT_NO_THROW(type->insertCondition(a));

    // Two new members without ids are two members.
    const Rc::Pointer<Db::Field> b = schema.field("b", Builtin::Uint8);
    b->setCondition(3);
    EXPECT_EQ(Testing::thrown<Lang::Exception>([&] { type->addField(b); }),
              (Testing::Thrown{"Duplicate condition (3) in field \"b\" in union \"U\"", "Db::Type::insertCondition"}));
    EXPECT_EQ(type->getUnionMember(3), a);

    // Setting a condition moves the member, also from -1.
    const Rc::Pointer<Db::Field> c = schema.field("c", Builtin::Uint8);
    type->addField(c);
    EXPECT_EQ(type->getUnionMember(-1), c);
    // The member knows its union, so setting the condition also updates the union's map: the entry
    // under 4 is added and the one under -1 is removed.
    c->setCondition(4);
    EXPECT_EQ(type->getUnionMember(4), c);
    EXPECT_EQ(type->getUnionMember(-1), nullptr);
    a->setCondition(5);
    EXPECT_EQ(type->getUnionMember(3), nullptr);
    EXPECT_EQ(type->getUnionMember(5), a);
    EXPECT_EQ(Testing::thrown<Lang::Exception>([&] { c->setCondition(5); }),
              (Testing::Thrown{"Duplicate condition (5) in field \"c\" in union \"U\"", "Db::Type::insertCondition"}));

    // Members with equal ids are the same member.
    a->editRecord().id = 20;
    // This field never goes through addField. It shares only the id 20 with a, which is enough for
    // insertCondition to accept it quietly and keep a under condition 5.
    const Rc::Pointer<Db::Field> again = schema.field("again", Builtin::Uint8);
    again->editRecord().id = 20;
    again->setCondition(5);
    EXPECT_NO_THROW(type->insertCondition(again));
    EXPECT_EQ(type->getUnionMember(5), a);

    // Without an entry the default member answers; the default member never
    // enters the map.
    EXPECT_EQ(type->getUnionMember(9), nullptr);
    // The default member is named by id and found among the members, so 20 leads to a. Condition 9
    // still has no entry of its own.
    type->setDefaultField(20);
    EXPECT_EQ(type->getUnionMember(9), a);
    const Rc::Pointer<Db::Field> other = schema.field("other", Builtin::Uint8);
    other->editRecord().id = 20;
    other->setCondition(9);
    // The id of this field is that of the default member, so insertCondition skips it. Had it been
    // entered under 9, the lookup would give this field instead of a.
    type->insertCondition(other);
    EXPECT_EQ(type->getUnionMember(9), a);
}

TEST(Type, EnumValues)
{
    const Rc::Pointer<Db::Database> database = Rc::Heap<Db::Database>::create(4096u);
    const Rc::Pointer<Db::Type> type = Rc::Heap<Db::Type>::create(database);
    // A bitmask takes enum values just as an enum does.
    type->setKind(Db::TYPE_CLASS_BITMASK);
    const Rc::Pointer<Db::EnumValue> one = Db::EnumValue::create(1, nameOf("ONE"));
    const Rc::Pointer<Db::EnumValue> two = Db::EnumValue::create(2, nameOf("TWO"));
    type->addEnumValue(one);
    type->addEnumValue(two);
    // A null value is ignored, so the list below has two entries and no gap.
    type->addEnumValue(nullptr);
    EXPECT_TRUE(type->isModified());
    // Adding a value also gives it the database of its type.
    EXPECT_EQ(one->getDatabase(), database.get());
    EXPECT_EQ(type->getEnumValueList()->entries().size(), 2u);
    EXPECT_EQ(type->findEnumValueByName(nameOf("TWO")), two);
    EXPECT_EQ(type->findEnumValueByName(nameOf("THREE")), nullptr);

    const Rc::Pointer<Db::Type> structure = Rc::Heap<Db::Type>::create(nullptr);
    structure->setKind(Db::TYPE_CLASS_STRUCT);
    // A structure ignores the value and creates no list, and the lookup by name answers null
    // instead of failing on the absent list.
    structure->addEnumValue(one);
    EXPECT_EQ(structure->getEnumValueList().get(), nullptr);
    EXPECT_EQ(structure->findEnumValueByName(nameOf("ONE")), nullptr);
}

TEST(Type, InvalidateReachesEmbeddingAndEmbeddedTypes)
{
    Schema schema;
    const Rc::Pointer<Db::Type> inner = schema.type(Db::TYPE_CLASS_STRUCT, "Inner");
    const Rc::Pointer<Db::Type> outer = schema.type(Db::TYPE_CLASS_STRUCT, "Outer");
    const Rc::Pointer<Db::Field> x = schema.field("x", Builtin::Uint8);
    inner->addField(x);
    outer->addField(schema.field("inner", inner));

    // Rows read back unmarked: only invalidate marks them.
    const Rc::Pointer<Db::Type> loadedInner = Rc::Heap<Db::Type>::create(inner->getRecord(), nullptr);
    const Rc::Pointer<Db::Type> loadedOuter = Rc::Heap<Db::Type>::create(outer->getRecord(), nullptr);
    const Rc::Pointer<Db::Field> member = Rc::Heap<Db::Field>::create(x->getRecord(), nullptr);
    const Rc::Pointer<Db::Field> embedded = Rc::Heap<Db::Field>::create(x->getRecord(), nullptr);
    // The members are tied to their types by hand, because addField would mark the types and hide
    // what invalidate does. The chain is member in loadedInner, and embedded, whose type is
    // loadedInner, in loadedOuter.
    member->setType(schema.builtin(Builtin::Uint8));
    embedded->setType(loadedInner);
    member->setParentType(loadedInner.get());
    embedded->setParentType(loadedOuter.get());

    member->invalidate();
    EXPECT_TRUE(member->isModified());
    EXPECT_TRUE(loadedInner->isModified());
    // The mark goes from a member to its owner and stops there. loadedInner has no link to the
    // field that embeds it, so loadedOuter is reached only when embedded is invalidated itself.
    EXPECT_FALSE(loadedOuter->isModified());
    embedded->invalidate();
    EXPECT_TRUE(loadedOuter->isModified());

    // Through a pointer nothing further is marked.
    const Rc::Pointer<Db::Type> third = Rc::Heap<Db::Type>::create(outer->getRecord(), nullptr);
    const Rc::Pointer<Db::Field> pointer = Rc::Heap<Db::Field>::create(x->getRecord(), nullptr);
    // Setting ptr to 1 turns the member into a pointer. Calling invalidate on it then leaves its
    // owner unmarked, where a plain member would have marked it.
    pointer->editRecord().ptr = 1;
    pointer->setParentType(third.get());
    pointer->invalidate();
    EXPECT_FALSE(third->isModified());
}

} // namespace
