/*
 * Checks how a field answers for its type, offset, length, count and other properties from a flat
 * record of numbers and flag bits. The tests build a field, bare or through the Schema helper,
 * write its record with editRecord() or call a setter, then compare getters and raw record values.
 * Groups of flag bits tell where a value comes from: a plain number, another field or a formula.
 * Setters keep those bits, the stored id and the linked object in step, while a direct record edit
 * changes the numbers alone. Fixed sizes and offsets come back in bits, with -1 when the record
 * cannot settle them.
 */
#include "Db/Tables/Database.h"
#include "Db/Schema/Field.h"
#include "Db/Schema/Formula.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Schema/Type.h"
#include "Lang/NullPointerException.h"
#include "Rc/Heap.h"
#include "Db/Schema/Schema.h"
#include "Support/StoredIds.h"
#include "Support/Thrown.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using Testing::nameOf;
using Testing::Schema;
namespace Builtin = Testing::Builtin;

using Testing::none;
// The unsigned slots count, visibility and tti hold this value, the top bit alone, when a source
// is chosen but there is no id to store for it.
constexpr std::uint32_t noneUnsigned = 0x80000000u;
// With this flag set, the record's offset counts bytes, so the getter, which answers in bits,
// multiplies it by 8.
constexpr std::int64_t offsetInBytes = 0x10000000;
// Bits 15 to 18, the group that tells where the count comes from. Masking with it shows that a
// setter left just one source behind, whatever other flags the field carries.
constexpr std::int64_t countSources = 0x78000;
// Bits 9 to 12, the matching group for the length. When all four are clear, the length is a plain
// number, or the type's own if that number is 0.
constexpr std::int64_t lengthSources = 0x1E00;
// Bits 59 to 62, the group for the tti source. The mask stops below the sign bit, so it is a
// positive value in a signed 64-bit integer.
constexpr std::int64_t ttiBits = 0x7800000000000000;

TEST(Field, NewFieldDefaults)
{
    const Rc::Pointer<Db::Field> field = Rc::Heap<Db::Field>::create(nullptr);
    const Db::FieldRecord& r = field->getRecord();
    for (std::int32_t id : {r.id, r.parentId, r.typeId, r.validCount, r.validValue, r.descId, r.tableRef, r.fieldRef,
                            r.unitId, r.formatId, r.descriminator, r.invalidValueTag, r.ttiFrame, r.ttiSubframe})
        EXPECT_EQ(id, none);
    EXPECT_EQ(r.position, 0u);
    EXPECT_EQ(r.offset, 0);
    EXPECT_EQ(r.length, 0);
    // A new field stands for one element. A count of 0 would mean an empty array, which has a
    // fixed length of 0 even when the type has a size.
    EXPECT_EQ(r.count, 1u);
    EXPECT_EQ(r.condition, -1);
    EXPECT_EQ(std::int64_t{r.flags}, 0);
    EXPECT_EQ(r.extractorId, 0xFFFFFFFFu);
    EXPECT_EQ(r.printerId, 0xFFFFFFFFu);
    EXPECT_EQ(r.validation, 0u);
    EXPECT_EQ(r.visibility, 0u);
    EXPECT_EQ(r.tti, 0u);
    EXPECT_EQ(field->getElementIndex(), -1);
    EXPECT_EQ(field->getElementCount(), -1);
    // Constructing a field directly leaves it unmodified; the create() functions, in contrast,
    // return one that is already marked.
    EXPECT_FALSE(field->isModified());
    EXPECT_EQ(field->getTypeKind(), Db::TYPE_CLASS_INT);
    EXPECT_EQ(field->getStorageType(), 15);
    // With no type the size getters fall back to neutral answers instead of throwing: 0 bits long,
    // aligned to 1.
    EXPECT_EQ(field->getFixedLength(), 0);
    EXPECT_EQ(field->getAlignment(), 1);
}

TEST(Field, CreationAndValueType)
{
    const Rc::Pointer<Db::Database> database = Rc::Heap<Db::Database>::create(4096u);
    // Creating by id stores the number and the database but attaches no type object. The class and
    // the kind can therefore differ: the class follows from the built-in id, while the kind stays
    // at its INT default.
    const Rc::Pointer<Db::Field> byId = Db::Field::create(nameOf("n"), 21, database);
    EXPECT_TRUE(byId->isModified());
    EXPECT_EQ(byId->getDatabase(), database.get());
    EXPECT_EQ(byId->getTypeId(), 21);
    // Built-in classes are known without a type object.
    EXPECT_EQ(byId->getTypeClass(), Db::TYPE_CLASS_BITMASK);
    EXPECT_EQ(byId->getTypeKind(), Db::TYPE_CLASS_INT);
    // An id that is not built in has no known class without its type object, so the answer falls
    // back to INT. The database argument may be left out.
    EXPECT_EQ(Db::Field::create(nameOf("x"), 1000)->getTypeClass(), Db::TYPE_CLASS_INT);

    // A null type yields no field at all rather than an untyped one, so callers must check the
    // result before using it.
    EXPECT_EQ(Db::Field::create(nameOf("n"), Rc::Pointer<Db::Type>()), nullptr);
    const Rc::Pointer<Db::Type> type = Rc::Heap<Db::Type>::create(database);
    type->setKind(Db::TYPE_CLASS_UNION);
    type->setId(2000001);
    // Creating from a type takes both the database and the type id from that type, and the type
    // must have its id by then for the field to record it.
    const Rc::Pointer<Db::Field> typed = Db::Field::create(nameOf("u"), type);
    EXPECT_EQ(typed->getDatabase(), database.get());
    EXPECT_EQ(typed->getType(), type);
    EXPECT_EQ(typed->getTypeId(), 2000001);
    EXPECT_EQ(typed->getTypeClass(), Db::TYPE_CLASS_UNION);
    EXPECT_TRUE(typed->isModified());

    // Setting the id the field already has keeps the attached type object. A different id drops
    // it, since the object would describe another type, and removing the type object also resets
    // the id to none.
    typed->setTypeId(2000001);
    EXPECT_EQ(typed->getType(), type);
    typed->setTypeId(5);
    EXPECT_EQ(typed->getType(), nullptr);
    typed->setType(nullptr);
    EXPECT_EQ(typed->getTypeId(), none);
}

TEST(Field, FixedOffset)
{
    // The raw offset and flags go in, the offset in bits comes out. A plain 12 stays 12, and 5
    // bytes become 40. An offset taken from a field or formula is not fixed, so the stored 12 is
    // ignored and -1 returned. A synthetic field occupies no place in the data and answers 0 even
    // with a formula flag. An offset of -1 is passed on as it is, not scaled to -8.
    struct Case {
        std::int64_t flags;
        std::int32_t offset;
        std::int32_t bits;
    } cases[] = {
        {0, 12, 12},
        {offsetInBytes, 5, 40},
        {Db::FIELD_SYNTHETIC | Db::FIELD_OFFSET_FORMULA, 12, 0},
        {Db::FIELD_OFFSET_FIELD, 12, -1},
        {Db::FIELD_OFFSET_FORMULA, 12, -1},
        {offsetInBytes, -1, -1},
    };
    for (const Case& c : cases) {
        const Rc::Pointer<Db::Field> field = Rc::Heap<Db::Field>::create(nullptr);
        // The record is written directly so that a source flag can be set without a source field
        // or formula; getFixedOffset() must decide from the flags alone.
        field->editRecord().flags = c.flags;
        field->editRecord().offset = c.offset;
        EXPECT_EQ(field->getFixedOffset(), c.bits) << c.flags << " " << c.offset;
    }
}

TEST(Field, FixedLengthAndElements)
{
    const Rc::Pointer<Db::Database> database = Rc::Heap<Db::Database>::create(4096u);
    Schema schema(database.get());
    // The columns bits, elements and elementLength are the expected results. Usually bits is the
    // product of the other two: four Uint8 give 4 * 8 = 32. Overlaid elements share one place, so
    // the same array takes 8. A length of 0 falls back to the type's size; otherwise it is scaled
    // by its unit, so 3 characters of Char16Array give 3 * 16 = 48. A count or length formula
    // makes the total -1, but a count formula still leaves the element length known.
    struct Case {
        const char* what;
        std::int32_t typeId; // -1: no type
        std::uint32_t count;
        std::int32_t length;
        std::int64_t flags;
        std::uint32_t ptr;
        std::int32_t offset;
        std::int32_t bits;
        std::int32_t elements;
        std::int32_t elementLength;
    } cases[] = {
        {"from the type", Builtin::Uint16, 1, 0, 0, 0, 0, 16, 1, 16},
        {"array", Builtin::Uint8, 4, 0, 0, 0, 0, 32, 4, 8},
        {"overlaid array", Builtin::Uint8, 4, 0, Db::FIELD_ARRAY_OVERLAY_ELEMENTS, 0, 0, 8, 4, 8},
        {"count formula", Builtin::Uint8, 4, 0, Db::FIELD_COUNT_FORMULA, 0, 0, -1, -1, 8},
        {"no elements", Builtin::Uint8, 0, 0, 0, 0, 0, 0, 0, 8},
        {"bytes", Builtin::Uint8, 1, 3, Db::FIELD_LENGTH_UNIT_BYTES, 0, 0, 24, 1, 24},
        {"bits", Builtin::Uint8, 2, 3, 0, 0, 0, 6, 2, 3},
        {"characters", Builtin::Char16Array, 1, 3, Db::FIELD_LENGTH_UNIT_CHARS, 0, 0, 48, 1, 48},
        {"text from the data", Builtin::Char8Array, 1, 0, 0, 0, 0, -1, 1, -1},
        {"length formula", Builtin::Uint8, 1, 9, Db::FIELD_LENGTH_FORMULA, 0, 0, -1, 1, -1},
        {"void", Builtin::Void, 5, 0, 0, 0, 0, 0, 5, 0},
        {"no type", -1, 5, 7, 0, 0, 0, 0, 5, 7},
        {"synthetic", Builtin::Uint8, 1, 0, Db::FIELD_SYNTHETIC, 0, 0, 0, 1, 0},
        {"pointer", Builtin::Uint8, 3, 0, 0, 1, 0, 32, 1, 32},
        {"wrapping product", Builtin::Char16Array, 0x7FFFFFFF, 0x7FFFFFFF, Db::FIELD_LENGTH_UNIT_CHARS, 0, 0, 16,
         0x7FFFFFFF, -16},
        {"padding to 64", Builtin::Blob, 1, 4, Db::FIELD_LENGTH_PADDING | Db::FIELD_LENGTH_UNIT_BYTES, 0, 40, 24, 1,
         -1},
        {"padding at 64", Builtin::Blob, 1, 4, Db::FIELD_LENGTH_PADDING | Db::FIELD_LENGTH_UNIT_BYTES, 0, 64, 0, 1, -1},
        {"padding at no offset", Builtin::Blob, 1, 4, Db::FIELD_LENGTH_PADDING, 0, -1, -1, 1, -1},
        {"padding of nothing", Builtin::Blob, 1, 0, Db::FIELD_LENGTH_PADDING, 0, 40, 0, 1, -1},
    };
    // Padding rows treat the length as an alignment. With 4 bytes, or 32 bits, at offset 40, the
    // remainder is 40 % 32 = 8, so 32 - 8 = 24 bits reach 64; at offset 64 nothing is needed. An
    // unknown offset makes the padding unknown, and an alignment of 0 must give 0 instead of
    // dividing by it. The element length of padding is -1 throughout, as it depends on the
    // position.
    for (const Case& c : cases) {
        const Rc::Pointer<Db::Field> field = c.typeId == -1 ? Rc::Heap<Db::Field>::create(database)
                                                            : schema.field("f", c.typeId, c.length, c.flags);
        // The case's values are assigned after creation, so whatever the helper derived from the
        // type cannot disturb them. The flags are replaced as a whole, not merged.
        Db::FieldRecord& r = field->editRecord();
        r.length = c.length;
        r.flags = c.flags;
        r.count = c.count;
        r.ptr = c.ptr;
        r.offset = c.offset;
        // A start value that no case expects, so a getFixedLength() that forgot to write its
        // output would fail the comparison.
        std::int32_t elements = 99;
        // Products wrap to 32 bits without an error. In the wrapping case the element length is
        // 0x7FFFFFFF * 16, whose low 32 bits read as -16, and -16 * 0x7FFFFFFF wraps again to 16.
        // A negative element length is therefore not always the -1 that means unknown.
        EXPECT_EQ(field->getFixedLength(&elements), c.bits) << c.what;
        EXPECT_EQ(elements, c.elements) << c.what;
        EXPECT_EQ(field->getElementLength(), c.elementLength) << c.what;
    }

    // A value type that is a pointer counts pointers.
    const Rc::Pointer<Db::Type> pointer = schema.type(Db::TYPE_CLASS_INT, "P");
    // Here the pointer mark sits on the type, not on the field. In the table's pointer case the
    // field's own ptr hides its count of 3 and gives one 32-bit element; here the count still
    // applies, so two pointers take 2 * 32 = 64 bits.
    pointer->editRecord().length = 8;
    pointer->editRecord().ptr = -1;
    const Rc::Pointer<Db::Field> field = schema.field("p", pointer);
    field->editRecord().count = 2;
    EXPECT_EQ(field->getFixedLength(), 64);
    EXPECT_TRUE(field->isPointer());
    EXPECT_FALSE(field->isPointerField());
    EXPECT_EQ(field->getAlignment(), 32); // the value type aligns as a pointer
}

TEST(Field, LengthUnit)
{
    Schema schema;
    // The unit is the number of bits that one step of the record's length stands for. Bytes win
    // when both unit flags are set. The character unit is 8 or 16 by the type's character width,
    // and a type that is not text ignores the flag and stays at 1 bit.
    struct Case {
        std::int32_t typeId;
        std::int64_t flags;
        std::int32_t unit;
    } cases[] = {
        {Builtin::Uint8, 0, 1},
        {Builtin::Uint8, Db::FIELD_LENGTH_UNIT_BYTES, 8},
        {Builtin::Char16Array, Db::FIELD_LENGTH_UNIT_BYTES | Db::FIELD_LENGTH_UNIT_CHARS, 8},
        {Builtin::Char8Array, Db::FIELD_LENGTH_UNIT_CHARS, 8},
        {Builtin::Char16Array, Db::FIELD_LENGTH_UNIT_CHARS, 16},
        {Builtin::Uint16, Db::FIELD_LENGTH_UNIT_CHARS, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(schema.field("f", c.typeId, 0, c.flags)->getLengthUnit(), c.unit) << c.typeId << " " << c.flags;
}

TEST(Field, BitFields)
{
    Schema schema;
    const Rc::Pointer<Db::Type> enumeration = schema.type(Db::TYPE_CLASS_ENUM, "E");
    const Rc::Pointer<Db::Type> array = schema.type(Db::TYPE_CLASS_INT, "A");
    // A type that is itself an array of three has no single storage width to compare a field
    // length with, so a field of it is not a bit field even at 3 bits.
    array->editRecord().length = 8;
    array->editRecord().count = 3;
    // A field counts as a bit field when its fixed length cuts into the storage of an integer,
    // character or enumeration type: 3 of 8 bits does, 8 of 8 does not. A length of 0 means the
    // whole type. Float and bool are excluded whatever the length, and so is a length read from
    // the data.
    struct Case {
        const char* what;
        Rc::Pointer<Db::Type> type;
        std::int32_t length;
        std::int64_t flags;
        bool bitField;
    } cases[] = {
        {"3 of 8", schema.builtin(Builtin::Uint8), 3, 0, true},
        {"8 of 8", schema.builtin(Builtin::Uint8), 8, 0, false},
        {"from the data", schema.builtin(Builtin::Uint8), 3, Db::FIELD_LENGTH_FORMULA, false},
        {"character", schema.builtin(Builtin::Char8), 7, 0, true},
        {"float", schema.builtin(Builtin::Float32), 3, 0, false},
        {"bool", schema.builtin(Builtin::Bool), 1, 0, false},
        {"enumeration", enumeration, 12, 0, true},
        {"enumeration whole", enumeration, 0, 0, false},
        {"no storage width", array, 3, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(schema.field("f", c.type, c.length, c.flags)->isBitField(), c.bitField) << c.what;
}

TEST(Field, ComparisonTypes)
{
    Schema schema;
    // Indexed by built-in type id. Ids 5 to 8 and 9 to 12 give the same run of results, 3 to 6, so
    // the two groups compare alike; inserting an id among the first sixteen would shift this
    // table.
    const std::int32_t expected[16] = {7, 7, 8, 9, 10, 3, 4, 5, 6, 3, 4, 5, 6, 0, 11, 1};
    for (std::int32_t id = 0; id < 16; ++id)
        EXPECT_EQ(schema.field("f", id)->getComparisonType(), expected[id]) << id;
    // The signed flag on the type's record is enough to get a signed comparison, even though the
    // type's class is a struct.
    const Rc::Pointer<Db::Type> signedRecord = schema.type(Db::TYPE_CLASS_STRUCT, "S");
    signedRecord->setFlags(Db::TYPE_SIGNED, 0, Db::TYPE_SIGNED, 0);
    EXPECT_EQ(schema.field("f", signedRecord)->getComparisonType(), Db::SIGNED_COMPARE);

    const Rc::Pointer<Db::Field> untyped = Rc::Heap<Db::Field>::create(nullptr);
    // The expected message and origin of the null pointer error. Getters that cannot answer
    // without a type throw it, while the two sub-field lookups below treat a missing type as
    // having no sub-fields and return null.
    const Testing::Thrown noType{"NULL class Db::Type pointer", "Rc::Pointer<class Db::Type>::operator ->"};
    EXPECT_EQ(Testing::thrown<Lang::NullPointerException>([&] { untyped->getComparisonType(); }), noType);
    EXPECT_EQ(Testing::thrown<Lang::NullPointerException>([&] { untyped->getUnionMember(1); }), noType);
    EXPECT_EQ(untyped->getSubField(1), nullptr);
    EXPECT_EQ(untyped->getSubFieldAt(0), nullptr);
}

TEST(Field, CountSources)
{
    Schema schema;
    const Rc::Pointer<Db::Field> field = schema.field("f", Builtin::Uint8);
    const Rc::Pointer<Db::Field> flag = schema.field("present", Builtin::Bool);
    flag->editRecord().id = 17;
    const Rc::Pointer<Db::Formula> formula = Rc::Heap<Db::Formula>::create(nullptr);

    // Starts with two count sources at once plus an unrelated key flag. Setting a new source must
    // clear the whole group and leave the key flag alone, which is checked after the last source
    // is removed.
    field->editRecord().flags = Db::FIELD_COUNT_INFERRED | Db::FIELD_COUNT_UNTIL | Db::FIELD_KEY_PRIMARY;
    field->setCountField(flag);
    EXPECT_EQ(field->getRecord().flags & countSources, Db::FIELD_COUNT_FIELD);
    // For a count field the record's count slot holds that field's id, 17 here, not a number of
    // elements. That is why the fixed count is -1.
    EXPECT_EQ(field->getRecord().count, 17u);
    EXPECT_EQ(field->getFixedCount(), -1);
    EXPECT_TRUE(field->isCountBoolean());
    // The count field is shared, not copied: changing its type afterwards changes the answer of
    // the field that refers to it.
    flag->setTypeId(Builtin::Uint8);
    EXPECT_FALSE(field->isCountBoolean());

    // Switching to a formula also releases the count field, so two source objects are never held
    // together here. The same formula is what getCountUntilFormula() returns.
    field->setCountFormula(formula);
    EXPECT_EQ(field->getRecord().flags & countSources, Db::FIELD_COUNT_FORMULA);
    EXPECT_EQ(field->getRecord().count, noneUnsigned);
    EXPECT_EQ(field->getCountField(), nullptr);
    EXPECT_EQ(field->getCountUntilFormula(), formula);
    EXPECT_FALSE(field->isCountBoolean()); // no words to end in a comparison

    // A null source means no source at all: the group is cleared and the count goes back to 1.
    // Leaving the none marker in place would make it look like a huge array.
    field->setCountFormula(nullptr);
    EXPECT_EQ(field->getRecord().flags & countSources, 0);
    EXPECT_EQ(std::int64_t{field->getRecord().flags}, Db::FIELD_KEY_PRIMARY);
    EXPECT_EQ(field->getRecord().count, 1u);
    EXPECT_FALSE(field->isCountBoolean());

    field->setCountField(flag);
    field->setCountField(nullptr);
    EXPECT_EQ(field->getRecord().flags & countSources, 0);
    EXPECT_EQ(field->getRecord().count, 1u);

    // A source flag without its object cannot be answered.
    field->editRecord().flags = Db::FIELD_COUNT_FIELD;
    // The missing object is reported by an exception, not by false. Comparing .first checks the
    // message alone and leaves the origin open.
    EXPECT_EQ(Testing::thrown<Lang::NullPointerException>([&] { field->isCountBoolean(); }).first,
              "NULL class Db::Field pointer");
    field->editRecord().flags = Db::FIELD_COUNT_FORMULA;
    EXPECT_EQ(Testing::thrown<Lang::NullPointerException>([&] { field->isCountBoolean(); }).first,
              "NULL class Db::Formula pointer");
}

TEST(Field, LengthSyntheticValidationAndVisibilitySources)
{
    Schema schema;
    // Begins with an inferred length of 5, so setting a formula has both an old source flag and an
    // old number to replace.
    const Rc::Pointer<Db::Field> field = schema.field("f", Builtin::Uint8, 5, Db::FIELD_LENGTH_INFERRED);
    const Rc::Pointer<Db::Field> source = schema.field("s", Builtin::Uint8);
    source->editRecord().id = 30;
    const Rc::Pointer<Db::Formula> formula = Rc::Heap<Db::Formula>::create(nullptr);

    field->setLengthFormula(formula);
    EXPECT_EQ(field->getRecord().flags & lengthSources, Db::FIELD_LENGTH_FORMULA);
    EXPECT_EQ(field->getRecord().length, none);
    EXPECT_EQ(field->getLengthFormula(), formula);
    // Removing the formula resets the length to 0, which hands it back to the type; the earlier 5
    // is not restored.
    field->setLengthFormula(nullptr);
    EXPECT_EQ(field->getRecord().flags & lengthSources, 0);
    EXPECT_EQ(field->getRecord().length, 0);
    EXPECT_TRUE(field->isLengthFromType());

    // A null formula on a field that is not synthetic must not turn it into one.
    field->setSyntheticFormula(nullptr);
    EXPECT_FALSE(field->isSynthetic());
    field->setSyntheticFormula(formula);
    EXPECT_TRUE(field->isSynthetic());
    EXPECT_EQ(field->getRecord().length, 0); // written at commit

    // The tag for invalid values belongs to the validation as a whole. It survives a switch from a
    // field to a formula, and is reset to none when the validation is removed.
    field->editRecord().invalidValueTag = 4;
    field->setValidationField(source);
    EXPECT_TRUE(field->isValidationField());
    EXPECT_EQ(field->getRecord().validation, 30u);
    field->setValidationFormula(formula);
    EXPECT_TRUE(field->isValidationFormula());
    EXPECT_EQ(field->getValidationField(), nullptr);
    EXPECT_EQ(field->getRecord().invalidValueTag, 4);
    field->setValidationFormula(nullptr);
    EXPECT_FALSE(field->hasValidation());
    EXPECT_EQ(field->getRecord().validation, 0u);
    EXPECT_EQ(field->getRecord().invalidValueTag, none);

    field->setVisibilityFormula(formula);
    field->setVisibilityField(source);
    EXPECT_TRUE(field->isVisibilityField());
    EXPECT_EQ(field->getVisibilityFormula(), nullptr);
    EXPECT_EQ(field->getRecord().visibility, 30u);
    // Unlike the count and length setters, a null visibility field keeps the source flag and
    // stores the none marker. Visibility is then still said to come from a field, although there
    // is none.
    field->setVisibilityField(nullptr);
    EXPECT_TRUE(field->isVisibilityField());
    EXPECT_EQ(field->getRecord().visibility, noneUnsigned);
}

TEST(Field, DescriminatorSourcesOnlyForUnionFields)
{
    Schema schema;
    const Rc::Pointer<Db::Field> source = schema.field("s", Builtin::Uint8);
    source->editRecord().id = 8;
    const Rc::Pointer<Db::Formula> formula = Rc::Heap<Db::Formula>::create(nullptr);

    const Rc::Pointer<Db::Field> plain = schema.field("p", Builtin::Uint8);
    // Copying the record of the plain field gives a fresh object that is not marked modified, so
    // any change made by the two setters would show. On a field that is no union both must return
    // without touching the record.
    const Rc::Pointer<Db::Field> unmarked = Rc::Heap<Db::Field>::create(plain->getRecord(), nullptr);
    unmarked->setDescriminatorField(source);
    unmarked->setDescriminatorFormula(formula);
    EXPECT_FALSE(unmarked->isModified());
    EXPECT_EQ(unmarked->getRecord().descriminator, none);

    const Rc::Pointer<Db::Type> choice = schema.type(Db::TYPE_CLASS_UNION, "U");
    const Rc::Pointer<Db::Field> field = schema.field("u", choice);
    // Starts from a table source to show that a formula replaces it. From then on the formula and
    // the field push each other out, so at most one of the two getters returns an object.
    field->editRecord().flags = Db::FIELD_DESCRIMINATOR_TABLE;
    field->setDescriminatorFormula(formula);
    EXPECT_TRUE(field->isDescriminatorFormula());
    EXPECT_EQ(field->getDescriminatorFormula(), formula);
    field->setDescriminatorField(source);
    EXPECT_TRUE(field->isDescriminatorField());
    EXPECT_EQ(field->getRecord().descriminator, 8);
    EXPECT_EQ(field->getDescriminatorFormula(), nullptr);
    EXPECT_EQ(field->getDescriminatorField(), source);
    // Clearing the field writes none over the stored id 8, so the record keeps no reference to a
    // field that is no longer linked.
    field->setDescriminatorField(nullptr);
    EXPECT_EQ(field->getRecord().descriminator, none);
}

TEST(Field, TtiSources)
{
    Schema schema;
    const Rc::Pointer<Db::Field> frame = schema.field("frame", Builtin::Uint16);
    const Rc::Pointer<Db::Field> subframe = schema.field("subframe", Builtin::Uint8);
    frame->editRecord().id = 1;
    subframe->editRecord().id = 2;
    const Rc::Pointer<Db::Formula> formula = Rc::Heap<Db::Formula>::create(nullptr);
    const Rc::Pointer<Db::Field> field = schema.field("f", Builtin::Uint8);
    // Reads the record anew on each call, so it can be used after every setter without keeping a
    // stale copy of the flags.
    auto ttiFlags = [&] { return field->getRecord().flags & ttiBits; };

    field->setTtiFrameField(frame);
    EXPECT_EQ(ttiFlags(), Db::FIELD_TTI_FRAME_NUMBER);
    EXPECT_EQ(field->getRecord().ttiFrame, 1);
    // The frame and subframe fields can be linked together, but the flag group names one source.
    // The subframe takes it over from the frame, and setting the frame again does not take it
    // back.
    field->setTtiSubframeField(subframe);
    EXPECT_EQ(ttiFlags(), Db::FIELD_TTI_SUBFRAME_NUMBER);
    field->setTtiFrameField(frame); // keeps the subframe source
    EXPECT_EQ(ttiFlags(), Db::FIELD_TTI_SUBFRAME_NUMBER);
    EXPECT_EQ(field->getTtiSubframeField(), subframe);

    field->setTti(6); // only a formula source becomes fixed
    EXPECT_EQ(ttiFlags(), Db::FIELD_TTI_SUBFRAME_NUMBER);
    EXPECT_EQ(field->getTti(), 6u);

    // A formula excludes both field links and drops them. The record's tti slot then holds the
    // none marker, which getTti() hides by answering 0.
    field->setTtiFormula(formula);
    EXPECT_EQ(ttiFlags(), Db::FIELD_TTI_FORMULA);
    EXPECT_EQ(field->getTtiFrameField(), nullptr);
    EXPECT_EQ(field->getTtiSubframeField(), nullptr);
    EXPECT_EQ(field->getRecord().tti, noneUnsigned);
    EXPECT_EQ(field->getTti(), 0u);
    // Setting a number while a formula is the source makes the value fixed. With a field as the
    // source, as above, the number is stored but the source stays.
    field->setTti(9);
    EXPECT_EQ(ttiFlags(), Db::FIELD_TTI_FIXED);
    EXPECT_TRUE(field->isTtiFixed());
    EXPECT_EQ(field->getTti(), 9u);

    field->setTtiFormula(formula);
    field->setTtiFrameField(frame);
    EXPECT_EQ(ttiFlags(), Db::FIELD_TTI_FRAME_NUMBER);
    EXPECT_EQ(field->getTtiFormula(), nullptr);

    // Two bits of the group set choose no source.
    field->editRecord().flags = Db::FIELD_TTI_FIXED | Db::FIELD_TTI_FORMULA;
    // hasTti() asks whether any bit of the group is set, while the specific tests compare the
    // whole group with one value, so they can all be false at once.
    EXPECT_TRUE(field->hasTti());
    EXPECT_FALSE(field->isTtiFixed());
    EXPECT_FALSE(field->isTtiFormula());
}

TEST(Field, SettersMarkModifiedPlainValuesDoNot)
{
    const Rc::Pointer<Db::Field> field = Rc::Heap<Db::Field>::create(nullptr);
    // These values are kept without marking the field modified, so changing them alone gives a
    // commit no reason to write the field.
    field->setMaxTtiFrame(3);
    field->setMaxTtiSubframe(4);
    field->setElement(1, 2);
    field->setTtiTime(System::Time::Span::fromMilliseconds(5));
    EXPECT_FALSE(field->isModified());
    EXPECT_EQ(field->getMaxTtiFrame(), 3);
    EXPECT_EQ(field->getMaxTtiSubframe(), 4u);
    EXPECT_EQ(field->getElementIndex(), 1);
    EXPECT_EQ(field->getElementCount(), 2);
    EXPECT_EQ(field->getTtiTime(), System::Time::Span::fromMilliseconds(5));

    // The lambdas capture nothing and so convert to plain function pointers. Several pass null,
    // zero or a value that changes little: the call itself marks the field, whether or not the
    // record ends up different.
    const struct {
        const char* what;
        void (*set)(Db::Field&);
    } setters[] = {
        {"setFlags", [](Db::Field& f) { f.setFlags(0, 0, 0, 0); }},
        {"setParentType", [](Db::Field& f) { f.setParentType(nullptr); }},
        {"setTypeId", [](Db::Field& f) { f.setTypeId(3); }},
        {"setTti", [](Db::Field& f) { f.setTti(3); }},
        {"setCondition", [](Db::Field& f) { f.setCondition(3); }},
        {"setCountField", [](Db::Field& f) { f.setCountField(nullptr); }},
        {"setSyntheticFormula", [](Db::Field& f) { f.setSyntheticFormula(nullptr); }},
        {"setTtiFormula", [](Db::Field& f) { f.setTtiFormula(nullptr); }},
        {"invalidate", [](Db::Field& f) { f.invalidate(); }},
    };
    for (const auto& s : setters) {
        // A fresh field for each setter, because the mark would otherwise carry over and hide a
        // setter that fails to set it.
        const Rc::Pointer<Db::Field> f = Rc::Heap<Db::Field>::create(nullptr);
        s.set(*f);
        EXPECT_TRUE(f->isModified()) << s.what;
    }

    // A condition outside a union is not taken.
    Schema schema;
    const Rc::Pointer<Db::Type> structure = schema.type(Db::TYPE_CLASS_STRUCT, "S");
    const Rc::Pointer<Db::Field> member = schema.field("m", Builtin::Uint8);
    // Adding the member to a struct gives it a parent that is no union, which is what makes the
    // condition refused. It stays at the default of -1 and nothing is thrown.
    structure->addField(member);
    member->setCondition(4);
    EXPECT_EQ(member->getCondition(), -1);
}

} // namespace
