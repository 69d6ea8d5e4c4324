/*
 * Checks how legacy structs, fields and enums become stored types, mostly by comparing the text
 * lines that shown(), fieldsOf() and typeLines() make of them. Some tests run a whole conversion
 * through Converted, which opens the output again, so they see what was stored. Others use
 * StructImporter, fill the legacy model by a load or by hand, and call convertField() or
 * importStruct() directly. Expected ids depend on the order of calls: field ids and type ids count
 * separately, and both begin at 2000001 in these fixtures. A Field.txt row starts with the id,
 * name, size in bits, kind and type code.
 */
#include "ImportVelkDb/ImportVelb.h"

#include "Db/Schema/Field.h"
#include "Db/Schema/Format.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Tables/FieldTable.h"
#include "Db/Tables/Table.h"
#include "Db/Tables/TypeTable.h"
#include "Db/View/Record.h"
#include "Diag/Db/EntityRecord.h"
#include "Lang/BufferCast.h"
#include "Rc/Heap.h"
#include "Support/StoredIds.h"

#include "ConversionFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ImportVelkDb::ImportVelb;
using Testing::LegacyDirectory;
using Testing::ScratchDirectory;
using Testing::textOf;

using Files = std::map<std::string, Testing::LegacyLines>;
using Lines = std::vector<std::string>;

using Testing::none;

// The flag bits the struct conversion sets on fields.
constexpr std::int64_t shownFieldFlags = 0x1E0 | 0x1E00 | 0x180000 | 0x20000000 | 0x40000000;

// The cast to unsigned fits the value to %llx and prints a negative one as its two's complement.
// At most sixteen digits and the terminating null are written, so 24 characters are enough.
std::string hex(std::int64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}

// The dash keeps a missing id apart from id 0, which is a real type id here: type code 0 gives
// type 0.
std::string id(std::int32_t value)
{
    return value == none ? std::string("-") : std::to_string(value);
}

// A field as "id name type length flags", flags those of shownFieldFlags in
// hexadecimal, an offset fixed by its fragment as "@offset".
std::string shown(const Db::Field& field)
{
    const Db::FieldRecord& record = field.getRecord();
    // Bits outside the mask are dropped before printing, so they cannot make an expected line
    // differ. The 40001000 of a padding field, for example, is 0x40000000 together with 0x1000,
    // one of the 0x1E00 bits.
    std::string text = id(record.id) + " " + textOf(record.name) + " " + id(record.typeId) + " " +
                       std::to_string(record.length) + " " + hex(record.flags & shownFieldFlags);
    if ((record.flags & Db::FIELD_OFFSET_FIXED) != 0)
        text += " @" + std::to_string(record.offset);
    return text;
}

// A type without a field list gives a line of its own, which keeps it apart from a type whose list
// is empty and gives no lines. A null entry shows as "gap", so the lines after it keep their
// positions.
Lines fieldsOf(Db::Type& type)
{
    Lines lines;
    if (type.getFieldList().get() == nullptr)
        return {"no field list"};
    for (auto it = type.fieldsBegin(); it != type.fieldsEnd(); ++it)
        lines.push_back(*it ? shown(**it) : "gap");
    return lines;
}

// The entity record of id in table, else a default one with id 0.
Diag::Db::EntityRecord recordOf(const Rc::Pointer<Db::Table>& table, std::int32_t recordId)
{
    // The records are walked from the start and the first match is returned. A caller can tell a
    // missing record by its id of 0.
    for (auto it = table->begin(); !(it == table->end()); ++it) {
        const auto record = Lang::buffer_load<Diag::Db::EntityRecord>(it.getReadOnly(),
                                                                      it.getListIterator().getEntryLength());
        if (record.id == recordId)
            return record;
    }
    return Diag::Db::EntityRecord{};
}

// A legacy fixture converted by importAll and the output opened again.
struct Converted {
    explicit Converted(const Files& files)
    {
        // The legacy folder is needed only while convert() runs, so it is local here; the output
        // must outlast the constructor and lives in target. Opening the file again means that the
        // tests read what was written to it and not what the importer held in memory.
        const LegacyDirectory legacy(files);
        conversion = Testing::convert(legacy.path(), target.path() / "out.db");
        database = Testing::reopen(target.path() / "out.db");
    }

    // The stored type of that id; null when there is none.
    Rc::Pointer<Db::Type> type(std::int32_t typeId) const { return database->getTypeTable()->getType(typeId); }

    // "name class" and the fields of the stored type, or "missing".
    Lines typeLines(std::int32_t typeId) const
    {
        // Returning "missing" as an ordinary line lets a test expect the absence of a type with
        // the same comparison it uses for the contents of one.
        const Rc::Pointer<Db::Type> found = type(typeId);
        if (!found)
            return {"missing"};
        // The number after the name is the type's kind; a struct shows as 9, as in "Item 9".
        Lines lines{textOf(found->getName()) + " " + std::to_string(found->getKind())};
        for (const std::string& line : fieldsOf(*found))
            lines.push_back(line);
        return lines;
    }

    // Members are destroyed in reverse order, so the database pointer goes before the directory
    // that holds its file. Keep target first.
    ScratchDirectory target;
    Testing::Conversion conversion;
    Rc::Pointer<Diag::Db::Database> database;
};

// Log items in one category, for fixtures that need only a log item or two.
const Testing::LegacyLines logCategories{"1^\"Root\"^-1^-1", "2^\"GPS\"^-1^1"};

// The map comes by value, so the caller's fixture stays as it was and can be used again. The two
// tables write log item ids differently, hexadecimal in LogItem.txt and decimal in Diag.txt: 0x10
// in the one goes with "16" in the other. The fourth column of a Diag row names the struct, with
// -1 for none.
Files withLogs(Files files, const Testing::LegacyLines& logItems, const Testing::LegacyLines& diags)
{
    files["LogCategory.txt"] = logCategories;
    files["LogItem.txt"] = logItems;
    files["Diag.txt"] = diags;
    return files;
}

// -- The worked example ---------------------------------------------------

TEST(ImportVelbStructs, ALogItemGetsItsStructWithAnEnumAndANumber)
{
    // Enum 1 is stored first and takes type id 2000001, so the struct gets 2000002. Field 10 has
    // kind 1 and refers to enum 1 with 8 bits, which gives type 2000001 and length 8. Field 11 has
    // kind 0 and code 5 with 32 bits, which gives type 3 and length 0, meaning the type's own. The
    // log item's 0x1234 is the 4660 of the Diag row.
    const Converted out(withLogs({{"Enum.txt", {"1^\"OnOff\"^-1^0"}},
                                  {"EnumEntry.txt", {"1^0^\"Off\"", "1^1^\"On\""}},
                                  {"Field.txt", {"10^\"Flag\"^8^1^1^0^-1^0", "11^\"Lat\"^32^0^5^0^-1^0"}},
                                  {"Struct.txt", {"100^0^0^10^\"flag\"^-1^0^\"\"", "100^1^0^11^\"lat\"^-1^0^\"\""}}},
                                 {"0x1234^\"Internal - Pos\"^\"2\"^0"}, {"5^\"4660\"^\"Pos\"^100^-1^0"}));
    ASSERT_EQ(out.conversion.result, 0);
    EXPECT_EQ(out.conversion.errors, "");
    EXPECT_EQ(out.typeLines(2000002), (Lines{"Internal - Pos 9", "2000001 Flag 2000001 8 0", "2000002 Lat 3 0 0"}));
    EXPECT_EQ(recordOf(out.database->getLogsTable(), 4660).typeId, 2000002);

    // The trace line comes after the enums' and before the finish.
    const std::size_t trace = out.conversion.out.find("ImportVelb(3072) : ImportVelkDb::ImportVelb::importEntities\n");
    // std::string::npos is the largest size_t, so without this check a missing trace line would
    // pass the comparison below. If the enums' line were missing, that comparison would fail by
    // itself, since nothing is greater than npos.
    ASSERT_NE(trace, std::string::npos);
    EXPECT_GT(trace, out.conversion.out.find("ImportVelkDb::ImportVelb::importEnums"));
}

TEST(ImportVelbStructs, EveryEntityOfTheSampleWithAStructNamesAStoredStruct)
{
    const Testing::SampleCopy sample;
    const ScratchDirectory target;
    const Testing::Conversion conversion = Testing::convert(sample.path(), target.path() / "sample.db");
    ASSERT_EQ(conversion.result, 0);
    EXPECT_EQ(conversion.errors, "");
    const Rc::Pointer<Diag::Db::Database> database = Testing::reopen(target.path() / "sample.db");
    // Counting the entities that were looked at keeps the test from passing when the tables come
    // out empty, as the loops would then check nothing.
    std::size_t named = 0;
    for (const Rc::Pointer<Db::Table>& table :
         {database->getLogsTable(), database->getEventsTable(), database->getRequestsTable(),
          database->getResponsesTable(), database->getSubsystemRequestsTable(),
          database->getSubsystemResponsesTable(), database->getNvItemsTable()}) {
        for (auto it = table->begin(); !(it == table->end()); ++it) {
            const auto record = Lang::buffer_load<Diag::Db::EntityRecord>(it.getReadOnly(),
                                                                          it.getListIterator().getEntryLength());
            // An entity without a struct holds none in its record, so there is no type to look up.
            if (record.typeId == none)
                continue;
            SCOPED_TRACE(textOf(record.name));
            ++named;
            const Rc::Pointer<Db::Type> type = database->getTypeTable()->getType(record.typeId);
            ASSERT_TRUE(type);
            EXPECT_EQ(type->getKind(), Db::TYPE_CLASS_STRUCT);
            EXPECT_FALSE(fieldsOf(*type).empty());
        }
    }
    // Version Query is the one entity of the sample without a struct.
    EXPECT_EQ(named, 15u);
}

// -- Fields ---------------------------------------------------------------

// An importer on a fresh database, its legacy model open to the test.
class StructImporter : public ImportVelb {
public:
    using ImportVelb::ImportVelb;
    using ImportVelb::m_byteOrderStack;
    using ImportVelb::m_fieldRows;
    using ImportVelb::m_structRows;
    using ImportVelb::m_structTypes;
};

// Kind 0 makes the code stand for a base type. The enum test changes the kind to 1 or 2, and the
// code is then a legacy enum id. Members not set here keep FieldRow's defaults.
FieldRow plainField(std::uint32_t fieldId, std::uint32_t code, std::uint32_t sizeBits, const char* name = "Value")
{
    FieldRow row;
    row.id = fieldId;
    row.kind = 0;
    row.type = code;
    row.sizeBits = sizeBits;
    row.name = Lang::String(name);
    return row;
}

TEST(ImportVelbStructs, TypeCodesGiveTheirBaseTypesAndLengths)
{
    const ScratchDirectory target;
    StructImporter importer(Testing::created(target.path() / "out.db"));
    // A size equal to the type's own gives length 0, and a different size is stored as the field's
    // length: code 2 with 8 bits gives type 5 and length 0, with 3 bits type 5 and length 3. Codes
    // 9, 10 and 15 store the size they are given here, so type 14 has length 64 from code 10 but
    // length 0 from the unsized code 12.
    const struct {
        std::uint32_t code;
        std::uint32_t sizeBits;
        std::int32_t typeId;
        std::int32_t length;       // 0: the type's
        bool ownLength;            // the length-source bits are clear
    } cases[] = {
        {0, FieldRow::unsized, 0, 0, false},  {1, 8, 1, 0, false},   {2, 8, 5, 0, false},  {2, 3, 5, 3, true},
        {3, 16, 2, 0, false},  {4, 16, 6, 0, false},  {5, 32, 3, 0, false},  {5, 24, 3, 24, true},
        {6, 32, 7, 0, false},  {7, 64, 4, 0, false},  {8, 64, 8, 0, false},  {9, 80, 13, 80, true},
        {10, 64, 14, 64, true}, {11, FieldRow::unsized, 13, 0, false}, {12, FieldRow::unsized, 14, 0, false},
        {13, 32, 11, 0, false}, {14, 64, 12, 0, false}, {15, 16, 13, 16, true},
        {16, FieldRow::unsized, 13, 0, false}, {17, 64, 12, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code) + " size " + std::to_string(c.sizeBits));
        const FieldRow row = plainField(1, c.code, c.sizeBits);
        EXPECT_EQ(importer.getFieldTypeId(row), c.typeId);
        // load() is not called in this test, so converting a plain field needs nothing but its
        // row.
        const Rc::Pointer<Db::Field> field = importer.convertField(row);
        EXPECT_EQ(field->getTypeId(), c.typeId);
        EXPECT_EQ(field->getRecord().length, c.length);
        if (c.ownLength) {
            EXPECT_EQ(field->getRecord().flags & 0x1E00, 0);
        }
    }
    // Code 17 is the last one in the table above; 18 gives none, even with a common size such as 8
    // bits.
    EXPECT_EQ(importer.getFieldTypeId(plainField(1, 18, 8)), none);
}

TEST(ImportVelbStructs, FieldsTakeIdsNamesFlagsDescriptionsAndFormats)
{
    const ScratchDirectory target;
    const LegacyDirectory legacy(Files{{"Description.txt", {"4^\"How far.\""}}});
    StructImporter importer(Testing::created(target.path() / "out.db"));
    // Descriptions are read even with false as the second argument, and the check of "How far."
    // below depends on that.
    importer.load(legacy.legacyPath().c_str(), false);

    // "Reserved Bits" is expected to set 0x40000000, while "reserved" in lower case is an ordinary
    // name and sets nothing.
    FieldRow reserved = plainField(1, 2, 8, "Reserved Bits");
    FieldRow lowerCase = plainField(2, 2, 8, "reserved");
    FieldRow described = plainField(3, 2, 8, "Range");
    described.descriptionId = 4;
    described.internalFlag = true;
    FieldRow shownHex = plainField(4, 4, 16, "Mask");
    shownHex.hexDisplay = true;

    // A conversion draws the next field id, so the order of these calls fixes the ids 2000001,
    // 2000002 and 2000003. Another conversion put between them would shift the later ones.
    EXPECT_EQ(shown(*importer.convertField(reserved)), "2000001 Reserved Bits 5 0 40000000");
    EXPECT_EQ(shown(*importer.convertField(lowerCase)), "2000002 reserved 5 0 0");
    const Rc::Pointer<Db::Field> internal = importer.convertField(described);
    EXPECT_EQ(shown(*internal), "2000003 Range 5 0 20000000");
    ASSERT_TRUE(internal->getDescription());
    EXPECT_EQ(internal->getDescription()->getText(), "How far.");

    const Rc::Pointer<Db::Field> mask = importer.convertField(shownHex);
    const Rc::Pointer<Db::Format> format = mask->getFormat();
    ASSERT_TRUE(format);
    const Db::FormatRecord& record = format->getRecord();
    EXPECT_NE(record.flags & Db::FORMAT_BASE_HEX, 0);
    EXPECT_NE(record.flags & Db::FORMAT_SHOW_BASE, 0);
    EXPECT_EQ(record.precision, 16);
}

TEST(ImportVelbStructs, EnumFieldsTakeTheirLegacySize)
{
    const LegacyDirectory legacy({{"Enum.txt", {"1^\"OnOff\"^-1^0"}}, {"EnumEntry.txt", {"1^0^\"Off\""}}});
    const ScratchDirectory target;
    StructImporter importer(Testing::created(target.path() / "out.db"));
    importer.load(legacy.legacyPath().c_str(), false);

    // For kinds 1 and 2 the type member holds the legacy enum id. Both fields name enum 1 but have
    // sizes of their own, so they share one type while the length stays with the field: 8 bits and
    // 4 bits.
    FieldRow first = plainField(1, 1, 8, "First");
    first.kind = 1;
    FieldRow second = plainField(2, 1, 4, "Second");
    second.kind = 2;
    // Enum 77 is not in the fixture. getFieldTypeId() answers none for it, while convertField()
    // falls back to type 7 with the row's 12 bits as length, so code that needs a usable type has
    // to go through convertField().
    FieldRow unknown = plainField(3, 77, 12, "Unknown");
    unknown.kind = 1;

    // Without the bulk import the enum is imported on first need, once.
    const Rc::Pointer<Db::Field> a = importer.convertField(first);
    const Rc::Pointer<Db::Field> b = importer.convertField(second);
    EXPECT_EQ(importer.getEnumTypeIds(), (std::map<std::int32_t, std::int32_t>{{1, a->getTypeId()}}));
    EXPECT_EQ(b->getTypeId(), a->getTypeId());
    EXPECT_EQ(a->getRecord().length, 8);
    EXPECT_EQ(b->getRecord().length, 4);
    const Rc::Pointer<Db::Type> enumType = importer.getDiagDatabase()->getTypeTable()->getType(a->getTypeId());
    ASSERT_TRUE(enumType);
    // A type imported on demand goes into category 2, while the bulk import gives its enums
    // category 3.
    EXPECT_EQ(enumType->getRecord().categoryId, 2);

    // An enum the legacy database lacks: an unsigned number of its size.
    EXPECT_EQ(importer.getFieldTypeId(unknown), none);
    const Rc::Pointer<Db::Field> c = importer.convertField(unknown);
    EXPECT_EQ(c->getTypeId(), 7);
    EXPECT_EQ(c->getRecord().length, 12);
    EXPECT_EQ(c->getRecord().flags & 0x1E00, 0);
}

// -- Fragments ------------------------------------------------------------

TEST(ImportVelbStructs, FragmentsBecomeFieldsPaddingAndLengths)
{
    // By the code table tested above, A (code 2, 8 bits) gets type 5, B (code 4, 16 bits) type 6
    // and C (code 6, 32 bits) type 7. Their sizes are the types' own, so their lengths are 0.
    const Files fields{{"Field.txt",
                        {"1^\"A\"^8^0^2^0^-1^0", "2^\"B\"^16^0^4^0^-1^0", "3^\"C\"^32^0^6^0^-1^0"}}};
    // A Struct.txt row holds the struct id, the index, the element kind, the element, the name and
    // the offset, with -1 for no fixed offset. Kind 2 with 64 sets the type's length when it
    // stands last, but becomes a padding field of length 64 when another field follows. Kind 5
    // becomes a padding field too, here of length 8. The two spaces in the padding lines surround
    // an empty name.
    const struct {
        const char* what;
        Testing::LegacyLines fragments;
        Lines type;
        std::int32_t length; // the type's stored length, -2 not looked at
    } cases[] = {
        {"fragments after a missing index are not taken",
         {"100^0^0^1^\"\"^-1^0^\"\"", "100^1^0^2^\"\"^-1^0^\"\"", "100^3^0^3^\"\"^-1^0^\"\""},
         {"Item 9", "2000001 A 5 0 0", "2000002 B 6 0 0"},
         -2},
        {"a fixed offset",
         {"100^0^0^1^\"\"^-1^0^\"\"", "100^1^0^2^\"\"^16^0^\"\""},
         {"Item 9", "2000001 A 5 0 0", "2000002 B 6 0 20 @16"},
         -2},
        {"a fixed length at the end",
         {"100^0^0^1^\"\"^-1^0^\"\"", "100^1^2^64^\"\"^-1^0^\"\""},
         {"Item 9", "2000001 A 5 0 0"},
         64},
        {"padding in the middle and to the byte",
         {"100^0^0^1^\"\"^-1^0^\"\"", "100^1^2^64^\"\"^-1^0^\"\"", "100^2^0^2^\"\"^-1^0^\"\"",
          "100^3^5^0^\"\"^-1^0^\"\"", "100^4^0^3^\"\"^-1^0^\"\""},
         // Padding fields take their ids when they are stored.
         {"Item 9", "2000001 A 5 0 0", "2000004  15 64 40001000", "2000002 B 6 0 0", "2000005  15 8 40001000",
          "2000003 C 7 0 0"},
         -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Files files = fields;
        files["Struct.txt"] = c.fragments;
        const Converted out(withLogs(files, {"0x10^\"Item\"^\"2\"^0"}, {"5^\"16\"^\"Item\"^100^-1^0"}));
        EXPECT_EQ(out.conversion.errors, "");
        // The fixture has no enums, so the struct of Item is the first stored type and takes
        // 2000001.
        EXPECT_EQ(out.typeLines(2000001), c.type);
        if (c.length != -2) {
            const Rc::Pointer<Db::Type> type = out.type(2000001);
            ASSERT_TRUE(type);
            EXPECT_EQ(type->getRecord().length, c.length);
            EXPECT_NE(type->getRecord().flags & Db::TYPE_LENGTH_FIXED, 0);
        }
    }
}

// The model is changed after the load: byte-order switches stand only at
// fragment 0 in a legacy file.
TEST(ImportVelbStructs, ByteOrderSwitchesHoldToTheEndOfTheirStruct)
{
    const ScratchDirectory target;
    StructImporter importer(Testing::created(target.path() / "out.db"));
    const LegacyDirectory legacy(Files{{"Field.txt", {"1^\"A\"^8^0^2^0^-1^0", "2^\"B\"^8^0^2^0^-1^0",
                                                 "3^\"C\"^8^0^2^0^-1^0", "4^\"D\"^8^0^2^0^-1^0"}}});
    // The struct rows are put in after this call, so the load sees fields and no structs.
    importer.load(legacy.legacyPath().c_str(), false);
    const auto fragment = [](std::uint32_t structId, std::uint32_t index, std::int32_t kind, std::uint32_t element,
                             const char* name = "") {
        StructRow row;
        row.structId = structId;
        row.index = index;
        row.offsetBits = -1;
        row.elementKind = kind;
        row.elementId = element;
        row.specifierKind = 0;
        row.specifierText = Lang::String();
        row.name = Lang::String(name);
        return row;
    };
    // Struct 100 holds A, a switch of kind 6, B, the nested struct 200, a switch back of kind 7,
    // and D. B and the nested C therefore show 180000, though struct 200 has no switch of its own,
    // and D shows 0. Struct 300 switches, takes A and stops at element 99, which no Field.txt row
    // defines, so its last fragment is not reached.
    for (const StructRow& row : {fragment(100, 0, 0, 1), fragment(100, 1, 6, 0), fragment(100, 2, 0, 2),
                                 fragment(100, 3, 1, 200, "S"), fragment(100, 4, 7, 0), fragment(100, 5, 0, 4),
                                 fragment(200, 0, 0, 3), fragment(300, 0, 6, 0), fragment(300, 1, 0, 1),
                                 fragment(300, 2, 0, 99), fragment(300, 3, 0, 2)})
        importer.m_structRows[row.key()] = row;
    // The stack is not empty at the start, so its later size is compared with this one and not
    // with 0.
    const std::size_t before = importer.getByteOrderStack().size();

    Rc::Pointer<Db::Type> type = Rc::Heap<Db::Type>::create(importer.getDiagDatabase());
    type->setKind(Db::TYPE_CLASS_STRUCT);
    std::deque<Rc::Pointer<Db::Type>> enclosing;
    // The nested struct is converted before the field that holds it draws an id, so C takes
    // 2000003 and S takes 2000004. No id was set on type, which leaves the first type id, 2000001,
    // to the nested struct.
    EXPECT_EQ(importer.importStruct(100, type, enclosing, false), type);
    EXPECT_EQ(fieldsOf(*type), (Lines{"2000001 A 5 0 0", "2000002 B 5 0 180000", "2000004 S 2000001 0 0",
                                      "2000005 D 5 0 0"}));
    // The index is 2 because the switches leave no field behind: the list is A, B, S, D.
    const Rc::Pointer<Db::Field> nested = type->getFieldAt(2);
    ASSERT_TRUE(nested && nested->getType());
    EXPECT_EQ(fieldsOf(*nested->getType()), Lines{"2000003 C 5 0 180000"});
    EXPECT_EQ(importer.getByteOrderStack().size(), before);
    EXPECT_TRUE(enclosing.empty());

    // A field fragment naming no field stops the struct, and the switch
    // before it ends with it.
    Rc::Pointer<Db::Type> cut = Rc::Heap<Db::Type>::create(importer.getDiagDatabase());
    cut->setKind(Db::TYPE_CLASS_STRUCT);
    // A struct cut short still comes back as the type passed in, with the fields converted before
    // the stop.
    EXPECT_EQ(importer.importStruct(300, cut, enclosing, false), cut);
    EXPECT_EQ(fieldsOf(*cut), Lines{"2000006 A 5 0 180000"});
    EXPECT_EQ(importer.getByteOrderStack().size(), before);
    // finish() is not called in this test, so the fields are released by hand. The local pointer
    // nested keeps its field alive after the first call, which is how the inner type can still be
    // reached.
    type->clearFieldList();
    nested->getType()->clearFieldList();
    cut->clearFieldList();
}

// -- Nested and shared structs --------------------------------------------

const Files nestedFields{{"Field.txt", {"1^\"A\"^8^0^2^0^-1^0", "2^\"B\"^16^0^4^0^-1^0"}}};

// Item is type 2000001. The first use of struct 200 draws 2000002, and the type takes that use's
// name, Inner. The second use draws 2000003, finds the struct already converted and refers to type
// 2000002, so nothing is stored under 2000003. Inner's field A is converted before the field that
// holds Inner and so has field id 2000001.
TEST(ImportVelbStructs, NestedStructsBecomeTypesOfTheirOwn)
{
    Files files = nestedFields;
    files["Struct.txt"] = {"100^0^1^200^\"Inner\"^-1^0^\"\"", "100^1^1^200^\"\"^-1^0^\"\"",
                           "200^0^0^1^\"\"^-1^0^\"\""};
    const Converted out(withLogs(files, {"0x10^\"Item\"^\"2\"^0"}, {"5^\"16\"^\"Item\"^100^-1^0"}));
    EXPECT_EQ(out.conversion.errors, "");
    // One struct used twice gives one type; the second use's id stays unused.
    EXPECT_EQ(out.typeLines(2000001), (Lines{"Item 9", "2000002 Inner 2000002 0 0",
                                             "2000003 id: 2000003 2000002 0 0"}));
    EXPECT_EQ(out.typeLines(2000002), (Lines{"Inner 9", "2000001 A 5 0 0"}));
    EXPECT_EQ(out.typeLines(2000003), Lines{"missing"});

    const Rc::Pointer<Db::Type> item = out.type(2000001);
    ASSERT_TRUE(item);
    const Rc::Pointer<Db::Field> named = item->getFieldAt(0);
    const Rc::Pointer<Db::Field> nameless = item->getFieldAt(1);
    ASSERT_TRUE(named && nameless);
    EXPECT_FALSE(named->getFormat());
    const Rc::Pointer<Db::Format> format = nameless->getFormat();
    ASSERT_TRUE(format);
    EXPECT_EQ(format->getId(), 2000001);
    // Comparing with both bits, rather than testing for non-zero, makes the check fail if either
    // one is missing. The use with a name gets no format at all.
    EXPECT_EQ(format->getRecord().flags & (Db::FORMAT_HIDE_BRACKET | Db::FORMAT_INLINE),
              Db::FORMAT_HIDE_BRACKET | Db::FORMAT_INLINE);
}

// Both Diag rows name struct 100. The first item's conversion makes type 2000001 and gives it the
// name First; the second item finds it and puts the same id in its record, so type 2000002 is not
// stored.
TEST(ImportVelbStructs, ItemsThatShareAStructShareItsType)
{
    Files files = nestedFields;
    files["Struct.txt"] = {"100^0^0^1^\"\"^-1^0^\"\"", "100^1^0^2^\"\"^-1^0^\"\""};
    const Converted out(withLogs(files, {"0x10^\"First\"^\"2\"^0", "0x11^\"Second\"^\"2\"^0"},
                                 {"5^\"16\"^\"First\"^100^-1^0", "5^\"17\"^\"Second\"^100^-1^0"}));
    EXPECT_EQ(out.conversion.errors, "");
    EXPECT_EQ(out.typeLines(2000001), (Lines{"First 9", "2000001 A 5 0 0", "2000002 B 6 0 0"}));
    EXPECT_EQ(out.typeLines(2000002), Lines{"missing"});
    EXPECT_EQ(recordOf(out.database->getLogsTable(), 16).typeId, 2000001);
    EXPECT_EQ(recordOf(out.database->getLogsTable(), 17).typeId, 2000001);
}

// The second item's own type has the shared id but was never cached: its
// release leaves the shared type in the cache.
TEST(ImportVelbStructs, TheTypeCacheKeepsASharedTypeAfterTheConversion)
{
    Files files = nestedFields;
    files["Struct.txt"] = {"100^0^0^1^\"\"^-1^0^\"\""};
    const LegacyDirectory legacy(withLogs(files, {"0x10^\"First\"^\"2\"^0", "0x11^\"Second\"^\"2\"^0"},
                                          {"5^\"16\"^\"First\"^100^-1^0", "5^\"17\"^\"Second\"^100^-1^0"}));
    const ScratchDirectory target;
    StructImporter importer(Testing::created(target.path() / "out.db"));
    importer.load(legacy.legacyPath().c_str(), false);
    // The steps are run one by one in this order and without finish(), so that the struct map and
    // the type cache can be looked at while the importer still holds them.
    importer.importCategories();
    importer.populateTables();
    // importEntities() writes its trace line to std::cout, and the capture keeps that out of the
    // test's own output.
    Testing::StreamCapture out(std::cout);
    importer.importEntities();
    const Rc::Pointer<Db::Type> shared = importer.m_structTypes.at(100);
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->getId(), 2000001);
    EXPECT_EQ(importer.getDiagDatabase()->getTypeTable()->findCachedType(2000001), shared);
}

TEST(ImportVelbStructs, ASharedTypeGivenAParentIsConvertedAgain)
{
    const ScratchDirectory target;
    Files files = nestedFields;
    files["Struct.txt"] = {"100^0^0^1^\"\"^-1^0^\"\""};
    const LegacyDirectory legacy(files);
    StructImporter importer(Testing::created(target.path() / "out.db"));
    importer.load(legacy.legacyPath().c_str(), false);
    // A new type and an empty enclosing list go in on each call, so the type that comes back shows
    // whether the struct was converted into the new one or an earlier result was used again.
    const auto convertOnce = [&] {
        Rc::Pointer<Db::Type> type = Rc::Heap<Db::Type>::create(importer.getDiagDatabase());
        type->setKind(Db::TYPE_CLASS_STRUCT);
        std::deque<Rc::Pointer<Db::Type>> enclosing;
        return importer.importStruct(100, type, enclosing, false);
    };
    const Rc::Pointer<Db::Type> first = convertOnce();
    EXPECT_EQ(convertOnce(), first);
    // With a referenced type set, the stored result no longer serves for sharing. The next call
    // converts into its own new type, whose field A draws 2000002 because the first conversion
    // took 2000001.
    first->setReferencedType(1234);
    const Rc::Pointer<Db::Type> again = convertOnce();
    EXPECT_NE(again, first);
    EXPECT_EQ(fieldsOf(*again), Lines{"2000002 A 5 0 0"});
    // The first conversion keeps its entry.
    EXPECT_EQ(importer.m_structTypes.at(100), first);
    first->clearFieldList();
    again->clearFieldList();
}

// The legacy checks refuse such a struct at load, so the model is changed
// after it. Run under the leak checker: the type holds itself through its
// field until the importer lets go of it.
TEST(ImportVelbStructs, AStructThatNestsItselfHoldsItsOwnType)
{
    const ScratchDirectory target;
    const LegacyDirectory legacy(nestedFields);
    StructImporter importer(Testing::created(target.path() / "out.db"));
    importer.load(legacy.legacyPath().c_str(), false);
    // The one fragment of struct 100 is struct 100 again, so the importer meets the struct while
    // it is still converting it.
    StructRow self;
    self.structId = 100;
    self.index = 0;
    self.offsetBits = -1;
    self.elementKind = StructRow::structElement;
    self.elementId = 100;
    self.specifierKind = 0;
    self.name = Lang::String("Self");
    importer.m_structRows[self.key()] = self;

    Rc::Pointer<Db::Type> type = Rc::Heap<Db::Type>::create(importer.getDiagDatabase());
    type->setKind(Db::TYPE_CLASS_STRUCT);
    // The type gets its id, 2000001, before the conversion, since its own field will refer to it
    // by that id. nextId(3) hands out a new number on each call, so this one is used up.
    type->setId(importer.getDiagDatabase()->getTypeTable()->nextId(3));
    std::deque<Rc::Pointer<Db::Type>> enclosing;
    EXPECT_EQ(importer.importStruct(100, type, enclosing, false), type);
    EXPECT_EQ(fieldsOf(*type), Lines{"2000001 Self 2000001 0 0"});
    // The nested id was drawn before the struct was found converted.
    EXPECT_EQ(importer.getDiagDatabase()->getTypeTable()->nextId(3), 2000003);
    // finish() breaks the circle between the type and its field, which is why no field list is
    // cleared by hand here.
    EXPECT_TRUE(importer.finish());
}

// -- Entities -------------------------------------------------------------

TEST(ImportVelbStructs, EntitiesOfEachSortGetTheirTypes)
{
    Files files = nestedFields;
    // Structs 100 to 105 all hold just field A, so the entities differ in their Diag rows and not
    // in their contents. After the struct id, a Diag row gives the format specifier and a flag:
    // item 0x12 names specifier 3, which exists, and 0x13 names 9, which does not.
    for (int structId = 100; structId <= 105; ++structId)
        files["Struct.txt"].push_back(std::to_string(structId) + "^0^0^1^\"\"^-1^0^\"\"");
    files["FormatSpecifier.txt"] = {"3^\"A=%d\"^\"A\""};
    files["SubsysRspCategory.txt"] = {"1^\"Sub\"^-1^-1"};
    files["SubsysResponse.txt"] = {"18^4^\"Read Reply\"^\"1\""};
    const Converted out(withLogs(files, {"0x10^\"Plain\"^\"2\"^0", "0x11^\"Internal - Own\"^\"2\"^0",
                                         "0x12^\"Shown\"^\"2\"^0", "0x13^\"Unshown\"^\"2\"^0",
                                         "0x14^\"Bare\"^\"2\"^0"},
                                 {"5^\"16\"^\"Plain\"^100^-1^0", "5^\"17\"^\"Own\"^101^-1^1",
                                  "5^\"18\"^\"Shown\"^102^3^0", "5^\"19\"^\"Unshown\"^103^9^0",
                                  "5^\"20\"^\"Bare\"^-1^-1^0", "5^\"99\"^\"Lost\"^104^-1^0",
                                  "11^\"18,4\"^\"Read\"^105^-1^0", "9^\"16\"^\"Other\"^100^-1^0"}));
    ASSERT_EQ(out.conversion.result, 0);
    // Key 99 has no log item, so Lost is reported. The result is still 0 and the entities in the
    // rows after it are converted.
    EXPECT_EQ(out.conversion.errors, "Lost import failed.\n");

    const auto typeOf = [&](const Rc::Pointer<Db::Table>& table, std::int32_t recordId) {
        return out.type(recordOf(table, recordId).typeId);
    };
    const Rc::Pointer<Db::Table> logs = out.database->getLogsTable();
    const Rc::Pointer<Db::Type> plain = typeOf(logs, 16);
    const Rc::Pointer<Db::Type> own = typeOf(logs, 17);
    const Rc::Pointer<Db::Type> shownType = typeOf(logs, 18);
    const Rc::Pointer<Db::Type> unshown = typeOf(logs, 19);
    // The key "18,4" of the Diag row becomes one id, with 18 in the upper half and 4 in the lower:
    // 18 * 65536 + 4 = 1179652.
    const Rc::Pointer<Db::Type> read = typeOf(out.database->getSubsystemResponsesTable(), 18 << 16 | 4);
    ASSERT_TRUE(plain && own && shownType && unshown && read);

    // The payload type keeps the item's prefix; only the record drops it.
    EXPECT_EQ(textOf(own->getName()), "Internal - Own");
    // Own has the prefix in its item name and a 1 in the last column of its Diag row; Plain has
    // neither.
    EXPECT_EQ(own->getRecord().flags & Db::TYPE_INTERNAL, Db::TYPE_INTERNAL);
    EXPECT_EQ(plain->getRecord().flags & Db::TYPE_INTERNAL, 0);
    ASSERT_TRUE(shownType->getPrintFormat() && shownType->getPrintArg());
    EXPECT_EQ(shownType->getPrintFormat()->getText(), "A=%d");
    EXPECT_EQ(shownType->getPrintArg()->getText(), "A");
    // The unknown specifier 9 does not stop the import: Unshown gets its type without a print
    // format, and the error text above does not mention it.
    EXPECT_FALSE(unshown->getPrintFormat());
    EXPECT_FALSE(plain->getPrintFormat());
    // The name comes from SubsysResponse.txt and not from the Diag row, which says Read.
    EXPECT_EQ(textOf(read->getName()), "Read Reply");
    EXPECT_EQ(fieldsOf(*read).size(), 1u);
    // No struct, no type; the record is still there.
    EXPECT_EQ(recordOf(logs, 20).id, 20);
    // This needs the id check before it: recordOf() returns a default record when it finds
    // nothing, and that would say nothing about item 20.
    EXPECT_EQ(recordOf(logs, 20).typeId, none);
}

} // namespace
