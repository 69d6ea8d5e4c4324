// Ids and commits of the small schema rows (enum values, formats,
// categories, units, field printers), formats made from number format
// records, and the description, format and unit references of types and
// fields.

#include "Db/Schema/Category.h"
#include "Db/Schema/Description.h"
#include "Db/Schema/EnumValue.h"
#include "Db/Schema/Field.h"
#include "Db/Schema/FieldPrinter.h"
#include "Db/Schema/Format.h"
#include "Db/Schema/Type.h"
#include "Db/Schema/Unit.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Tables/SystemTables.h"
#include "Lang/NullPointerException.h"
#include "Rc/Heap.h"
#include "Rc/Local.h"
#include "Xtl/FormatSpec.h"

#include "Db/Tables/DatabaseFixture.h"
#include "StoredDatabase.h"
#include "Support/ScratchDirectory.h"
#include "Support/StoredIds.h"
#include "Support/Thrown.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

using Testing::none;

// The rows a table holds, in storage order.
std::size_t rowCount(Db::Table& table)
{
    std::size_t count = 0;
    // Counts by iterating the table itself, so a row inserted twice under one id would be counted
    // twice.
    for (auto row = table.begin(); row != table.end(); ++row)
        ++count;
    return count;
}

Db::NameText name(const char* text)
{
    Db::NameText out;
    out.assign(text);
    return out;
}

// The test framework builds a new fixture for each test, so each one starts with its own directory
// and a new database. The exact ids and row counts expected below depend on that.
class SchemaRowsTest : public ::testing::Test {
protected:
    SchemaRowsTest() : m_database(Testing::newDatabase(System::Path(m_scratch.file("rows.db")))) {}

    // A committed enumeration type of that category.
    Rc::Pointer<Db::Type> enumType(std::int32_t category)
    {
        Rc::Pointer<Db::Type> type = Rc::Heap<Db::Type>::create(m_database);
        type->setKind(Db::TYPE_CLASS_ENUM);
        type->editRecord().categoryId = category;
        // The id is drawn for the same category that the record names, so the type's id and its
        // categoryId agree on the range.
        type->setId(m_database->getTypeTable()->nextId(category));
        return type;
    }

    // Must stay declared before m_database: the constructor asks it for the file path, and as
    // members are destroyed in reverse order, the database pointer is released before the
    // directory object goes.
    Testing::ScratchDirectory m_scratch;               // the database file
    Rc::Pointer<Testing::OpenableDatabase> m_database; // a new database
};

// setFromSpec over a default format (fill 32, separator 44, flags 0).
struct SpecCase {
    // Printed with each failed check, since all cases run in one loop.
    const char* what;
    std::uint32_t flags;   // the format spec's Xtl::FormatFlag bits
    // Binary and centre are members of the spec beside its flag bits, so a case can set them
    // against a flag and show which one wins.
    bool binary;           // m_binary
    bool centre;           // m_centre
    bool leadingZeros;     // m_keepLeadingZeros
    std::int32_t precision;
    Lang::Platform::CodePoint fill;
    std::int64_t expectedFlags;
    std::uint16_t expectedPrecision;
    std::uint16_t expectedFill;
};

TEST(FormatFromSpec, EachStep)
{
    // Precision depends on the base. With hex, octal or binary a negative precision gives the
    // digit count, so -8 becomes 8, while a positive one such as 3 is dropped to 0. Without a base
    // a positive value is taken as it is and -1 becomes 6. Hex and octal together count as no
    // base, which is why their precision 2 survives. INT32_MIN has the magnitude 2^31, whose low
    // 16 bits are 0, and 0 is expected. A fill of 0 leaves the default blank.
    const SpecCase cases[] = {
        {"hex, precision -8", Xtl::Hexadecimal, false, false, false, -8, ' ', Db::FORMAT_BASE_HEX, 8, 32},
        {"hex, precision 3", Xtl::Hexadecimal, false, false, false, 3, ' ', Db::FORMAT_BASE_HEX, 0, 32},
        {"decimal, precision -1", 0, false, false, false, -1, ' ', 0, 6, 32},
        {"decimal, precision 4", 0, false, false, false, 4, ' ', 0, 4, 32},
        {"octal, precision -5", Xtl::Octal, false, false, false, -5, ' ', Db::FORMAT_BASE_OCT, 5, 32},
        {"binary, precision -16", 0, true, false, false, -16, ' ', Db::FORMAT_BASE_BIN, 16, 32},
        {"hex wins over binary", Xtl::Hexadecimal, true, false, false, -2, ' ', Db::FORMAT_BASE_HEX, 2, 32},
        {"hex and octal at once is no base", Xtl::Hexadecimal | Xtl::Octal, false, false, false, 2, ' ', 0, 2, 32},
        {"smallest precision", Xtl::Hexadecimal, false, false, false, INT32_MIN, ' ', Db::FORMAT_BASE_HEX, 0, 32},
        {"fixed", Xtl::Fixed, false, false, false, 2, ' ', Db::FORMAT_POINT_FIXED, 2, 32},
        {"scientific", Xtl::Scientific, false, false, false, 2, ' ', Db::FORMAT_POINT_SCIENTIFIC, 2, 32},
        {"fixed wins over scientific", Xtl::Fixed | Xtl::Scientific, false, false, false, 2, ' ',
         Db::FORMAT_POINT_FIXED, 2, 32},
        {"left", Xtl::AlignLeft, false, false, false, 0, ' ', Db::FORMAT_ALIGN_LEFT, 0, 32},
        {"left wins over centre", Xtl::AlignLeft, false, true, false, 0, ' ', Db::FORMAT_ALIGN_LEFT, 0, 32},
        {"centre", 0, false, true, false, 0, ' ', Db::FORMAT_ALIGN_CENTER, 0, 32},
        {"right", Xtl::AlignRight, false, false, false, 0, ' ', Db::FORMAT_ALIGN_RIGHT, 0, 32},
        {"fill 0", 0, false, false, false, 0, 0, 0, 0, 32},
        {"fill 0x30", 0, false, false, false, 0, '0', 0, 0, 0x30},
        {"showbase", Xtl::Hexadecimal | Xtl::ShowBase, false, false, false, 0, ' ',
         Db::FORMAT_BASE_HEX | Db::FORMAT_SHOW_BASE, 0, 32},
        {"keep leading zeros", 0, false, false, true, 0, ' ', Db::FORMAT_SHOW_LEADING_0, 0, 32},
    };
    for (const SpecCase& c : cases) {
        // A new spec for each case, so no setting carries over from the one before.
        Xtl::FormatSpec<char> spec;
        spec.m_flags = c.flags;
        spec.m_binary = c.binary;
        spec.m_centre = c.centre;
        spec.m_keepLeadingZeros = c.leadingZeros;
        spec.m_precision = c.precision;
        spec.m_fill = c.fill;
        // The same width everywhere, to show that it is taken over whatever the flags say.
        spec.m_width = 12;
        // No database is needed, as the format is only filled in memory and never committed.
        const Rc::Pointer<Db::Format> format = Db::Format::create(spec, nullptr);
        const Db::FormatRecord& r = format->getRecord();
        EXPECT_EQ(r.flags, c.expectedFlags) << c.what;
        EXPECT_EQ(r.precision, c.expectedPrecision) << c.what;
        EXPECT_EQ(r.fill, c.expectedFill) << c.what;
        EXPECT_EQ(r.width, 12) << c.what;
        // Separator and id have no source in the spec and must keep the defaults of a new format.
        EXPECT_EQ(r.separator, 44) << c.what;
        EXPECT_EQ(r.id, none) << c.what;
    }
}

TEST(FormatFromSpec, ReplacesItsOwnGroupsAndKeepsOtherFlags)
{
    const Rc::Pointer<Db::Format> format = Rc::Heap<Db::Format>::create(nullptr);
    // Starts with one flag set in each group that a spec controls (base, point, alignment, show
    // base, leading zeros) and two flags outside those groups, FORMAT_TABLE and FORMAT_SHOW_POS.
    format->editRecord().flags = Db::FORMAT_TABLE | Db::FORMAT_SHOW_POS | Db::FORMAT_BASE_HEX |
                                 Db::FORMAT_POINT_SCIENTIFIC | Db::FORMAT_ALIGN_CENTER | Db::FORMAT_SHOW_BASE |
                                 Db::FORMAT_SHOW_LEADING_0;
    format->editRecord().labelWidth = 7;
    Xtl::FormatSpec<char> spec;
    // Names a new base and alignment but no point style, no base prefix and no leading zeros.
    spec.m_flags = Xtl::Octal | Xtl::AlignLeft;
    format->setFromSpec(spec);
    // Hex gives way to octal and centre to left. Scientific, show base and leading zeros are
    // cleared because the spec does not ask for them, so setFromSpec replaces whole groups and
    // does not just add bits. The two outside flags stay, as does labelWidth below.
    EXPECT_EQ(format->getRecord().flags,
              Db::FORMAT_TABLE | Db::FORMAT_SHOW_POS | Db::FORMAT_BASE_OCT | Db::FORMAT_ALIGN_LEFT);
    EXPECT_EQ(format->getRecord().labelWidth, 7);
}

TEST(FormatFlags, EachHalfTakesTheMaskedBits)
{
    const Rc::Pointer<Db::Format> format = Rc::Heap<Db::Format>::create(nullptr);
    format->editRecord().flags = static_cast<std::int64_t>(0xF0F0F0F0'0F0F0F0Full);
    // The arguments are low value, high value, low mask, high mask. In the low half only the last
    // byte may change: 0x0F0F0F0F takes 0xFF there and becomes 0x0F0F0FFF. In the high half only
    // the first byte may change: 0xF0F0F0F0 takes 0x00 there and becomes 0x00F0F0F0. Value bits
    // outside the mask are ignored, as the all-ones low value shows.
    format->setFlags(0xFFFFFFFFu, 0x00000000u, 0x000000FFu, 0xFF000000u);
    EXPECT_EQ(static_cast<std::uint64_t>(format->getRecord().flags), 0x00F0F0F0'0F0F0FFFull);
}

// Each lambda commits one new row and returns the id that the commit gave it; the table then
// compares these ids with the range expected. A category's range follows its parent, an enum
// value's range follows the category of its type, and formats, units and field printers take user
// ids.
TEST_F(SchemaRowsTest, NewIdsComeFromTheRangeEachRowSelects)
{
    struct Case {
        const char* what;
        std::int32_t id;
        std::int32_t expected;
    };
    auto category = [&](std::int32_t parent) {
        Rc::Local<Db::Category> row(m_database);
        row.editRecord().parent = parent;
        EXPECT_TRUE(row.commit());
        return row.getId();
    };
    auto enumValue = [&](std::int32_t typeCategory) {
        // Kept in a local so that the type outlives the commit, because setType is given a bare
        // pointer.
        const Rc::Pointer<Db::Type> type = enumType(typeCategory);
        const Rc::Pointer<Db::EnumValue> value = Db::EnumValue::create(1, name("v"), m_database);
        value->setType(type.get());
        EXPECT_TRUE(value->commit());
        // The commit also has to record the owner: parentId is the type's id afterwards.
        EXPECT_EQ(value->getRecord().parentId, type->getId());
        return value->getId();
    };
    auto format = [&] {
        const Rc::Pointer<Db::Format> row = Rc::Heap<Db::Format>::create(m_database);
        EXPECT_TRUE(row->commit());
        return row->getId();
    };
    auto unit = [&] {
        const Rc::Pointer<Db::Unit> row = Rc::Heap<Db::Unit>::create(m_database);
        EXPECT_TRUE(row->commit());
        return row->getId();
    };
    auto printer = [&] {
        const Rc::Pointer<Db::FieldPrinter> row = Rc::Heap<Db::FieldPrinter>::create(m_database);
        EXPECT_TRUE(row->commit());
        // Cast to the signed type of the case table; the ids expected here are far below the sign
        // bit.
        return static_cast<std::int32_t>(row->getId());
    };
    // The calls run in the order written, which a braced list guarantees, and the expected numbers
    // rely on it. The category under parent 7 gets 2000002 because the one under User has just
    // taken 2000001, and the second format follows the first in the same way. Ranges are counted
    // per table, so format, unit and printer can each begin at 2000001. Moving or adding an entry
    // shifts the numbers behind it.
    const Case cases[] = {
        {"category under System", category(1), 4},
        {"category under Application", category(2), 1000001},
        {"category under User", category(3), 2000001},
        {"category under another", category(7), 2000002},
        {"enum value of a system type", enumValue(1), 122},
        {"enum value of an application type", enumValue(2), 1000001},
        {"enum value of a user type", enumValue(3), 2000001},
        {"format", format(), 2000001},
        {"second format", format(), 2000002},
        {"unit", unit(), 2000001},
        {"field printer", printer(), 2000001},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.id, c.expected) << c.what;
}

TEST_F(SchemaRowsTest, SecondCommitRewritesTheRowUnderTheSameId)
{
    // A commit has two outcomes: a row whose id the table does not hold is inserted, and one whose
    // id it holds is rewritten. The first commit here also assigns the id, and the second must
    // keep it.
    const Rc::Pointer<Db::FormatTable> formats = m_database->getFormatTable();
    const Rc::Pointer<Db::Format> format = Rc::Heap<Db::Format>::create(m_database);
    ASSERT_TRUE(format->commit());
    const std::int32_t id = format->getId();
    format->editRecord().width = 9;
    ASSERT_TRUE(format->commit());
    EXPECT_EQ(format->getId(), id);
    // An absolute count works here because a new database has no formats; a second insert would
    // make it 2.
    EXPECT_EQ(rowCount(*formats), 1u);
    EXPECT_EQ(formats->getFormat(id)->getRecord().width, 9);

    const Rc::Pointer<Db::UnitTable> units = m_database->getUnitTable();
    // A new database already has units, so the count is taken first and the check below is
    // relative to it.
    const std::size_t builtinUnits = rowCount(*units);
    const Rc::Pointer<Db::Unit> unit = Rc::Heap<Db::Unit>::create(m_database);
    unit->editRecord().name.assign("kHz");
    ASSERT_TRUE(unit->commit());
    unit->editRecord().name.assign("MHz");
    ASSERT_TRUE(unit->commit());
    // The units present from the start do not move the first user id.
    EXPECT_EQ(unit->getId(), 2000001);
    EXPECT_EQ(rowCount(*units), builtinUnits + 1);
    EXPECT_STREQ(units->getUnit(2000001)->getRecord().name.data(), "MHz");
}

TEST_F(SchemaRowsTest, RowWithAnIdNotStoredIsInserted)
{
    const Rc::Pointer<Db::FieldPrinter> printer = Rc::Heap<Db::FieldPrinter>::create(m_database);
    // These bits equal none in the signed record, so a check against none would wrongly replace
    // the id. For printers only 0xFFFFFFFF means missing, and assignId must leave this one alone.
    printer->editRecord().id = static_cast<std::int32_t>(0x80000000u); // an ordinary printer id
    ASSERT_TRUE(printer->assignId());
    EXPECT_EQ(printer->getId(), 0x80000000u);
    ASSERT_TRUE(printer->commit());
    EXPECT_EQ(rowCount(*m_database->getFieldPrinterTable()), 1u);

    const Rc::Pointer<Db::EnumValue> value = Db::EnumValue::create(5, name("five"), m_database);
    // An id chosen by the caller is kept, and since the table has no such row the commit inserts
    // it. parentId is filled by hand because setType is not called; with an id present, the commit
    // does not need the owner object.
    value->editRecord().id = 3000000;
    value->editRecord().parentId = 2000005;
    ASSERT_TRUE(value->commit());
    EXPECT_EQ(m_database->getEnumValueTable()->objectOf(3000000)->getRecord().value, 5);
}

TEST_F(SchemaRowsTest, WithoutDatabaseNothingIsWritten)
{
    // Without a database there is no table to draw an id from or write to. Both steps report this
    // by returning false and do not throw, for each of the five row classes.
    const Rc::Pointer<Db::EnumValue> value = Db::EnumValue::create(1, name("v"));
    EXPECT_FALSE(value->ensureId());
    EXPECT_FALSE(value->commit());
    const Rc::Pointer<Db::Format> format = Rc::Heap<Db::Format>::create(nullptr);
    EXPECT_FALSE(format->ensureId());
    EXPECT_FALSE(format->commit());
    Rc::Local<Db::Category> category(nullptr);
    EXPECT_FALSE(category.commit());
    const Rc::Pointer<Db::Unit> unit = Rc::Heap<Db::Unit>::create(nullptr);
    EXPECT_FALSE(unit->assignId());
    EXPECT_FALSE(unit->commit());
    const Rc::Pointer<Db::FieldPrinter> printer = Rc::Heap<Db::FieldPrinter>::create(nullptr);
    EXPECT_FALSE(printer->assignId());
    EXPECT_FALSE(printer->commit());
    // The failed calls must leave no half-assigned id behind. The printer's missing id is again
    // 0xFFFFFFFF rather than none.
    EXPECT_EQ(value->getId(), none);
    EXPECT_EQ(format->getId(), none);
    EXPECT_EQ(unit->getId(), none);
    EXPECT_EQ(printer->getId(), 0xFFFFFFFFu);
}

TEST_F(SchemaRowsTest, EnumValueWithoutOwnerCannotTakeAnId)
{
    // Has a database but no type, so the range for a new id cannot be chosen.
    const Rc::Pointer<Db::EnumValue> value = Db::EnumValue::create(1, name("v"), m_database);
    const Testing::Thrown expected{"NULL class Db::Type pointer", "Rc::Pointer<class Db::Type>::operator ->"};
    // The commit throws instead of returning false: reaching for the owner's category goes through
    // a null counted pointer, whose operator -> raises the exception. The value's id must still be
    // none afterwards, so a caller can set the type and try again.
    EXPECT_EQ(Testing::thrown<Lang::NullPointerException>([&] { value->commit(); }), expected);
    EXPECT_EQ(value->getId(), none);
    // An id of its own needs no owner.
    value->editRecord().id = 2000100;
    // With an id already set, ensureId succeeds without looking at the owner, which is still null
    // here.
    EXPECT_TRUE(value->ensureId());
}

TEST_F(SchemaRowsTest, CategoryCommitsItsDescriptionAndKeepsItsId)
{
    Rc::Local<Db::Category> category(m_database);
    category.editRecord().parent = 3;
    category.editRecord().name.assign("Radio");
    Rc::Pointer<Db::Description> description;
    // Fills the null pointer with a description object for this database; it has no id until it is
    // committed.
    Db::Description::assign(description, m_database);
    description->setText("Radio layer records");
    category.setDescription(description);
    // One commit has to write both rows. The description must get its id before the category row
    // is written, as descId is part of that row.
    ASSERT_TRUE(category.commit());
    ASSERT_NE(description->getId(), none);
    EXPECT_EQ(category.getRecord().descId, description->getId());
    const Rc::Pointer<Db::Description> stored =
        m_database->getDescriptionTable()->getDescription(category.getRecord().descId);
    // Looks the text up by the id in the category's record, which shows that the reference leads
    // to the right row.
    EXPECT_EQ(stored->getText(), "Radio layer records");
}

TEST_F(SchemaRowsTest, TypeTextsAreMadeOnlyForText)
{
    const Rc::Pointer<Db::Type> type = Rc::Heap<Db::Type>::create(m_database);
    // An empty text on a type that has no description creates no object, so no empty description
    // row would come of it, yet the type is still marked modified.
    type->setDescription("");
    EXPECT_TRUE(type->isModified());
    EXPECT_FALSE(type->getDescription());

    type->setPrintFormat("%d of %d");
    const Rc::Pointer<Db::Description> format = type->getPrintFormat();
    ASSERT_TRUE(format);
    EXPECT_EQ(format->getText(), "%d of %d");
    EXPECT_EQ(format->getId(), none); // written by the type's commit
    // The three texts are independent: setting the print format creates neither a print argument
    // nor a description.
    EXPECT_FALSE(type->getPrintArg());
    EXPECT_FALSE(type->getDescription());
}

TEST_F(SchemaRowsTest, TypeTextOfAStoredIdIsLoadedOnceAndKept)
{
    Rc::Local<Db::Description> stored(m_database);
    stored.setText("old text");
    ASSERT_TRUE(stored.commit());

    const Rc::Pointer<Db::Type> type = Rc::Heap<Db::Type>::create(m_database);
    // Writes the id straight into the record, as a row read from the table would have it, without
    // giving the type a description object.
    type->editRecord().descId = stored.getId();
    const Rc::Pointer<Db::Description> loaded = type->getDescription();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->getText(), "old text");
    // Compares the pointers and not the texts: the first call loads the description and the type
    // then holds on to it. Otherwise an edit made through one pointer would be missing from the
    // next one returned.
    EXPECT_EQ(type->getDescription(), loaded);

    // An empty text on a stored description empties it, in the same object.
    type->setDescription("");
    // Unlike a type without a description, this one has an object to empty. It stays attached, so
    // committing it overwrites the stored text under the same id.
    EXPECT_EQ(type->getDescription(), loaded);
    EXPECT_EQ(loaded->getText(), "");
    ASSERT_TRUE(loaded->commit());
    EXPECT_EQ(m_database->getDescriptionTable()->getDescription(stored.getId())->getText(), "");
}

TEST_F(SchemaRowsTest, BuiltInTypeLoadsItsStoredPrintIds)
{
    const Rc::Pointer<Db::Type> type = m_database->getTypeTable()->getType(1);
    ASSERT_TRUE(type);
    // Both -1 and 0 are real description ids in a new database. Only none, the lowest 32-bit
    // value, means that there is no text, so a test such as id > 0 would lose both of these.
    ASSERT_EQ(type->getRecord().printFormatId, -1);
    ASSERT_EQ(type->getRecord().printArgId, 0);
    const Rc::Pointer<Db::Description> arg = type->getPrintArg();
    ASSERT_TRUE(arg);
    EXPECT_EQ(arg->getId(), 0);
    ASSERT_TRUE(type->getPrintFormat());
    EXPECT_EQ(type->getPrintFormat()->getId(), -1);
}

TEST_F(SchemaRowsTest, TextsWithoutDatabase)
{
    const Rc::Pointer<Db::Type> type = Rc::Heap<Db::Type>::create(nullptr);
    // The record names a description, but without a database it cannot be loaded. setDescription
    // then drops the new text rather than creating a second description beside the one named.
    type->editRecord().descId = 45;
    type->setDescription("lost"); // nothing to load it from
    EXPECT_FALSE(type->getDescription());

    // Here no id is recorded, so a new description is created in memory and holds the text, with a
    // null database like its field.
    const Rc::Pointer<Db::Field> field = Db::Field::create(name("f"), 1);
    field->setDescription("kept until a database commits it");
    ASSERT_TRUE(field->getDescription());
    EXPECT_EQ(field->getDescription()->getText(), "kept until a database commits it");
    EXPECT_EQ(field->getDescription()->getDatabase(), nullptr);
}

TEST_F(SchemaRowsTest, FieldDescriptionAndInvalidValueTag)
{
    const Rc::Pointer<Db::Field> field = Db::Field::create(name("f"), 1, m_database);
    field->setDescription("the frame number");
    const Rc::Pointer<Db::Description> description = field->getDescription();
    ASSERT_TRUE(description);
    // The same object must come back on each call, so that committing it later writes the text set
    // here.
    EXPECT_EQ(field->getDescription(), description);
    EXPECT_EQ(description->getText(), "the frame number");

    Rc::Local<Db::Description> stored(m_database);
    stored.setText("invalid");
    ASSERT_TRUE(stored.commit());
    const Rc::Pointer<Db::Field> loaded = Db::Field::create(name("g"), 1, m_database);
    // Set by id only, so the first getInvalidValueTag() has to load the row and the second must
    // return the object already held.
    loaded->editRecord().invalidValueTag = stored.getId();
    const Rc::Pointer<Db::Description> tag = loaded->getInvalidValueTag();
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->getText(), "invalid");
    EXPECT_EQ(loaded->getInvalidValueTag(), tag);

    Rc::Pointer<Db::Description> other;
    Db::Description::assign(other, m_database);
    // A tag object given directly takes the place of the loaded one, even though it has no id yet.
    loaded->setInvalidValueTag(other);
    EXPECT_EQ(loaded->getInvalidValueTag(), other);

    // Dropping the validation drops the tag with it, held or by id.
    loaded->setValidationField(nullptr);
    // Both places must be cleared. With the id left in the record the next getInvalidValueTag()
    // would load the tag again, and with the object left it would be returned without a lookup.
    EXPECT_EQ(loaded->getRecord().invalidValueTag, none);
    EXPECT_FALSE(loaded->getInvalidValueTag());
}

TEST_F(SchemaRowsTest, FieldFormatMarksModifiedOnlyWhenItsIdChanges)
{
    const Rc::Pointer<Db::Format> format = Rc::Heap<Db::Format>::create(m_database);
    format->editRecord().width = 5;
    ASSERT_TRUE(format->commit());

    Db::FieldRecord row = Db::FieldRecord{};
    row.formatId = format->getId();
    // Leaves the row with a format reference and no unit.
    row.unitId = none;
    // Built from a row, the field starts unmodified, which the isModified() checks below depend
    // on.
    const Rc::Pointer<Db::Field> field = Rc::Heap<Db::Field>::create(row, m_database);
    const Rc::Pointer<Db::Format> stored = field->getFormat();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->getRecord().width, 5);

    // The object held is replaced, but the record does not change because both formats have the
    // same id. There is nothing new to write, so the field stays unmodified.
    field->setFormat(format); // the same id
    EXPECT_FALSE(field->isModified());
    EXPECT_EQ(field->getFormat(), format);

    const Rc::Pointer<Db::Format> fresh = Rc::Heap<Db::Format>::create(m_database);
    field->setFormat(fresh);
    EXPECT_TRUE(field->isModified());
    // The new format has no id yet, so the record falls back to none while the field keeps the
    // object. The reference is therefore held only in memory until the format gets an id.
    EXPECT_EQ(field->getRecord().formatId, none);
    EXPECT_EQ(field->getFormat(), fresh);

    field->setFormat(nullptr);
    EXPECT_FALSE(field->getFormat());
    field->editRecord().formatId = 2000050; // not stored
    // An id that leads to no row gives a null format and not an exception, so callers have to test
    // the result.
    EXPECT_FALSE(field->getFormat());
}

TEST_F(SchemaRowsTest, FieldUnitByItsId)
{
    const Rc::Pointer<Db::Unit> unit = Rc::Heap<Db::Unit>::create(m_database);
    unit->editRecord().name.assign("dBm");
    ASSERT_TRUE(unit->commit());
    const Rc::Pointer<Db::Field> field = Db::Field::create(name("f"), 1, m_database);
    EXPECT_FALSE(field->getUnit());
    // The unit is named by id alone, and getUnit() finds the object through the database.
    field->editRecord().unitId = unit->getId();
    ASSERT_TRUE(field->getUnit());
    EXPECT_STREQ(field->getUnit()->getRecord().name.data(), "dBm");
    field->editRecord().unitId = 2000099;
    // The answer follows the current id: the unit found a moment ago must not be returned for an
    // id that has no row.
    EXPECT_FALSE(field->getUnit());
}

// Writes one row of each kind with its texts, closes and reopens the database, then follows every
// reference again. Type and field rows are stored raw, so their ids and references are filled in
// by hand; the other rows get their ids from their own commit.
TEST(SchemaRowsRoundTrip, RowsAndTextsReadBackAfterAReopen)
{
    Testing::StoredDatabase database;
    // Fixed ids for the three rows written raw. The ids below are not known until the commits, so
    // they are declared outside the block to outlive it.
    constexpr std::int32_t enumId = 2000001;
    constexpr std::int32_t structId = 2000002;
    constexpr std::int32_t fieldId = 2000003;
    std::int32_t valueId = none, formatId = none, categoryId = none, unitId = none;
    std::uint32_t printerId = 0xFFFFFFFF;
    {
        const Rc::Pointer<Db::Type> owner = Rc::Heap<Db::Type>::create(database.get());
        owner->setKind(Db::TYPE_CLASS_ENUM);
        owner->setId(enumId);
        // The owner's row has to be in the file, because after the reopen the value finds its type
        // through parentId.
        ASSERT_TRUE(database.store(owner->getRecord()));
        const Rc::Pointer<Db::EnumValue> value = Db::EnumValue::create(-7, name("minus seven"), database.get());
        value->setType(owner.get());
        ASSERT_TRUE(value->commit());
        valueId = value->getId();

        const Rc::Pointer<Db::Format> format = Rc::Heap<Db::Format>::create(database.get());
        format->editRecord().width = 12;
        // Both masks are all ones, so both halves are replaced: hex goes into the low 32 bits and
        // 5 into the high 32.
        format->setFlags(Db::FORMAT_BASE_HEX, 0x5, 0xFFFFFFFF, 0xFFFFFFFF);
        ASSERT_TRUE(format->commit());
        formatId = format->getId();

        Rc::Local<Db::Category> category(database.get());
        category.editRecord().parent = 2;
        category.editRecord().name.assign("Radio");
        ASSERT_TRUE(category.commit());
        categoryId = category.getId();

        const Rc::Pointer<Db::Unit> unit = Rc::Heap<Db::Unit>::create(database.get());
        unit->editRecord().name.assign("kHz");
        ASSERT_TRUE(unit->commit());
        unitId = unit->getId();

        const Rc::Pointer<Db::FieldPrinter> printer = Rc::Heap<Db::FieldPrinter>::create(database.get());
        printer->editRecord().name.assign("hex dump");
        ASSERT_TRUE(printer->commit());
        printerId = printer->getId();

        // The texts go through their description objects; the rows that
        // name them are written raw.
        const Rc::Pointer<Db::Type> type = Rc::Heap<Db::Type>::create(database.get());
        type->setKind(Db::TYPE_CLASS_STRUCT);
        type->setId(structId);
        type->setDescription("a radio frame");
        type->setPrintFormat("%u kHz");
        type->setPrintArg("frequency");
        // The setters have only created objects. The commits give them ids, which must happen
        // before the ids are copied into the type's row below.
        for (const Rc::Pointer<Db::Description>& text :
             {type->getDescription(), type->getPrintFormat(), type->getPrintArg()})
            ASSERT_TRUE(text->commit());
        // store() is given just the record, so the references to the three texts have to be in it
        // already.
        Db::TypeRecord& typeRow = type->editRecord();
        typeRow.descId = type->getDescription()->getId();
        typeRow.printFormatId = type->getPrintFormat()->getId();
        typeRow.printArgId = type->getPrintArg()->getId();
        ASSERT_TRUE(database.store(type->getRecord()));

        const Rc::Pointer<Db::Field> field = Db::Field::create(name("frequency"), 7, database.get());
        field->setDescription("the carrier");
        Rc::Pointer<Db::Description> invalid;
        Db::Description::assign(invalid, database.get());
        invalid->setText("no carrier");
        field->setInvalidValueTag(invalid);
        // As with the type, both texts are committed first so that their ids exist when the
        // field's row is filled.
        ASSERT_TRUE(field->getDescription()->commit());
        ASSERT_TRUE(invalid->commit());
        Db::FieldRecord& fieldRow = field->editRecord();
        fieldRow.id = fieldId;
        // Ties the field to the structure; without it the type could not find the field after the
        // reopen.
        fieldRow.parentId = structId;
        fieldRow.descId = field->getDescription()->getId();
        fieldRow.invalidValueTag = invalid->getId();
        fieldRow.formatId = formatId;
        fieldRow.unitId = unitId;
        ASSERT_TRUE(database.store(field->getRecord()));
    }
    // The block has ended and its local pointers are gone, so from here on every value is looked
    // up again by id.
    database.reopen();

    // find() gives an iterator, and the element it stands on is a counted pointer to the row's
    // object.
    const Rc::Pointer<Db::EnumValue> value = *database->getEnumValueTable()->find(valueId);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->getRecord().value, -7);
    EXPECT_STREQ(value->getRecord().name.data(), "minus seven");
    ASSERT_TRUE(value->getType());
    // The value was read without its type; getType() gets it from the stored parentId.
    EXPECT_EQ(value->getType()->getId(), enumId);

    const Rc::Pointer<Db::Format> format = database->getFormatTable()->getFormat(formatId);
    ASSERT_TRUE(format);
    EXPECT_EQ(format->getRecord().width, 12);
    // 5 shifted up by 32 bits plus the hex flag, so the high half of the flags has to survive
    // storage as well.
    EXPECT_EQ(format->getRecord().flags, (std::int64_t{5} << 32) | Db::FORMAT_BASE_HEX);

    const Rc::Pointer<Db::Category> category = *database->getCategoryTable()->find(categoryId);
    ASSERT_TRUE(category);
    EXPECT_EQ(category->getRecord().parent, 2);
    EXPECT_STREQ(category->getRecord().name.data(), "Radio");

    const Rc::Pointer<Db::Unit> unit = database->getUnitTable()->getUnit(unitId);
    ASSERT_TRUE(unit);
    EXPECT_STREQ(unit->getRecord().name.data(), "kHz");

    // Looked up with the unsigned id that getId() returned.
    const Rc::Pointer<Db::FieldPrinter> printer = *database->getFieldPrinterTable()->find(printerId);
    ASSERT_TRUE(printer);
    EXPECT_STREQ(printer->getRecord().name.data(), "hex dump");

    const Rc::Pointer<Db::Type> type = database->getTypeTable()->getType(structId);
    ASSERT_TRUE(type);
    EXPECT_EQ(type->getDescription()->getText(), "a radio frame");
    EXPECT_EQ(type->getPrintFormat()->getText(), "%u kHz");
    EXPECT_EQ(type->getPrintArg()->getText(), "frequency");

    // Reached through the type rather than the field table, so this also checks that the stored
    // type picks up its fields by parentId.
    const Rc::Pointer<Db::Field> field = type->findFieldById(fieldId);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->getDescription()->getText(), "the carrier");
    EXPECT_EQ(field->getInvalidValueTag()->getText(), "no carrier");
    // The last links of the chain: from the field's row to the format and the unit, each by the id
    // that its commit assigned.
    ASSERT_TRUE(field->getFormat());
    EXPECT_EQ(field->getFormat()->getRecord().width, 12);
    ASSERT_TRUE(field->getUnit());
    EXPECT_STREQ(field->getUnit()->getRecord().name.data(), "kHz");
}

} // namespace
