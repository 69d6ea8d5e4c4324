// Specifiers of legacy struct fragments as counts, count fields, count and
// length formulas, and struct lengths from fields: converted, stored,
// opened again, decoded and evaluated over small records.

#include "ImportVelkDb/ImportVelb.h"

#include "App/Message.h"
#include "Bit/Buffer.h"
#include "Db/Schema/Field.h"
#include "Db/Schema/Formula.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Tables/TypeTable.h"
#include "Db/View/ContextFrame.h"
#include "Db/View/Record.h"
#include "Db/Vm/Tree/Decompiler.h"
#include "Rc/Heap.h"
#include "Support/PublishedMessages.h"
#include "Support/StoredIds.h"
#include "Support/StreamCapture.h"

#include "ConversionFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ImportVelkDb::ImportVelb;
using Testing::LegacyDirectory;
using Testing::ScratchDirectory;
using Testing::textOf;

using Files = std::map<std::string, Testing::LegacyLines>;
using Bytes = std::vector<std::uint8_t>;
using TypePointer = Rc::Pointer<Db::Type>;
using FieldPointer = Rc::Pointer<Db::Field>;

using Testing::none;
constexpr std::int32_t topTypeId = 2000001;

// The count and length source bits and the length units of a field.
constexpr std::int64_t sourceFlags = 0x78000 | 0x1E00 | 0x6000;

std::string hex(std::int64_t value)
{
    std::ostringstream text;
    text << std::hex << value;
    return text.str();
}

std::string printed(const Rc::Pointer<Db::Vm::Expression>& expression)
{
    if (!expression)
        return "null";
    std::ostringstream text;
    expression->print(text);
    return text.str();
}

// The tree the stored words of formula decode to; "-" for no formula.
std::string decoded(const Rc::Pointer<Db::Formula>& formula, const Rc::Pointer<Db::Database>& database)
{
    if (!formula)
        return "-";
    Db::Vm::Decompiler decompiler(database);
    const Db::Formula::Instructions& words = formula->getInstructions();
    decompiler.execute(words.data(), words.data() + words.size());
    return printed(decompiler.pop());
}

// A record of type over bytes; bytes must outlive it.
Rc::Pointer<Db::ContextFrame> frameOf(const TypePointer& type, const Bytes& bytes)
{
    return Rc::Heap<Db::Record>::create(type,
                                        Bit::Buffer::fromBits(bytes.data(),
                                                              static_cast<std::uint32_t>(bytes.size() * 8), 0))
        ->getFrame();
}

Rc::Pointer<Db::ContextFrame> memberOf(const Rc::Pointer<Db::ContextFrame>& frame, std::size_t index)
{
    return frame->getField(frame->getType()->getFieldAt(index));
}

std::string value(const Lang::Atom& atom)
{
    return atom.kind() == Lang::Atom::Empty ? "<empty>" : atom.toString8();
}

const Testing::LegacyLines logCategories{"1^\"Root\"^-1^-1", "2^\"GPS\"^-1^1"};

// One log item 0x10 "Item" of struct 100: its type is the first type made.
Files withItem(Files files)
{
    files["LogCategory.txt"] = logCategories;
    files["LogItem.txt"] = {"0x10^\"Item\"^\"2\"^0"};
    files["Diag.txt"] = {"5^\"16\"^\"Item\"^100^-1^0"};
    return files;
}

// A legacy fixture converted by importAll and the output opened again.
struct Converted {
    explicit Converted(const Files& files)
    {
        const LegacyDirectory legacy(files);
        conversion = Testing::convert(legacy.path(), target.path() / "out.db");
        database = Testing::reopen(target.path() / "out.db");
    }

    TypePointer type(std::int32_t typeId) const { return database->getTypeTable()->getType(typeId); }

    ScratchDirectory target;
    Testing::Conversion conversion;
    Rc::Pointer<Diag::Db::Database> database;
};

// Uint8 fields len, a, b, x, y and data, and the string text.
const Testing::LegacyLines numberFields{
    "1^\"len\"^8^0^2^0^-1^0", "2^\"a\"^8^0^2^0^-1^0",  "3^\"b\"^8^0^2^0^-1^0", "4^\"x\"^8^0^2^0^-1^0",
    "5^\"y\"^8^0^2^0^-1^0",   "6^\"data\"^8^0^2^0^-1^0", "7^\"text\"^8^0^9^0^-1^0",
};

// -- Specifiers of a field ------------------------------------------------

TEST(ImportVelbSpecifiers, EachKindGivesItsCountOrLength)
{
    struct Evaluation {
        Bytes bytes; // len, a, b, x, y, then the field
        std::string value;
    };
    struct Case {
        const char* what;
        std::int32_t element;  // the legacy field of the last fragment
        std::int32_t kind;
        const char* text;
        std::int64_t flags;    // of sourceFlags
        std::int32_t count;    // the stored count
        std::string formula;   // the decoded count or length formula
        std::vector<Evaluation> evaluations;
    };
    const Case cases[] = {
        {"a fixed count", 6, 1, "4", 0, 4, "-", {}},
        {"a fixed count in hexadecimal", 6, 1, "0x10", 0, 16, "-", {}},
        {"a fixed count of nothing readable", 6, 1, "many", 0, 0, "-", {}},
        {"a count from len", 6, 2, "1", 0x10000, none, ".\"len\"", {{{3, 0, 0, 0, 0}, "3"}, {{0, 0, 0, 0, 0}, "0"}}},
        {"a count field id in hexadecimal", 6, 2, "0x1", 0x10000, none, ".\"len\"", {{{5, 0, 0, 0, 0}, "5"}}},
        {"a difference of a and b", 6, 6, "2 3", 0x10000, none, ".\"b\" - .\"a\"",
         {{{0, 4, 10, 0, 0}, "6"}, {{0, 1, 1, 0, 0}, "0"}}},
        {"len - 2", 6, 7, "1 - 2", 0x10000, none, ".\"len\" - 2I64", {{{7, 0, 0, 0, 0}, "5"}}},
        {"min (len, 4)", 6, 7, "1 min 4", 0x10000, none, "min(.\"len\", 4I64)",
         {{{7, 0, 0, 0, 0}, "4"}, {{3, 0, 0, 0, 0}, "3"}}},
        {"a lone x = 1 on a direct flag", 6, 5, "4 = 1", Db::FIELD_COUNT_FIELD, 2000004, "-", {}},
        {"a lone x = 2", 6, 5, "4 = 2", 0x10000, none, ".\"x\" == 2I64",
         {{{0, 0, 0, 2, 0}, "1"}, {{0, 0, 0, 1, 0}, "0"}}},
        {"a lone x > 7, not normalised", 6, 5, "4 > 7", 0x10000, none, ".\"x\" > 7I64",
         {{{0, 0, 0, 8, 0}, "1"}, {{0, 0, 0, 7, 0}, "0"}}},
        {"a lone x f= y", 6, 5, "4 f= 5", 0x10000, none, ".\"x\" == .\"y\"",
         {{{0, 0, 0, 3, 3}, "1"}, {{0, 0, 0, 3, 4}, "0"}, {{0, 0, 0, 1, 1}, "1"}}},
        {"a lone x % 2", 6, 5, "4 % 2", 0, 1, "-", {}},
        {"a length in bits", 7, 8, "1", 0x400, none, ".\"len\"", {{{24, 0, 0, 0, 0}, "24"}}},
        {"a length in bytes", 7, 9, "1", 0x400 | 0x2000, none, ".\"len\"", {{{3, 0, 0, 0, 0}, "3"}}},
        {"a length in characters", 7, 10, "1", 0x400 | 0x4000, none, ".\"len\"", {{{3, 0, 0, 0, 0}, "3"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Converted out(withItem(
            {{"Field.txt", numberFields},
             {"Struct.txt",
              {"100^0^0^1^\"\"^-1^0^\"\"", "100^1^0^2^\"\"^-1^0^\"\"", "100^2^0^3^\"\"^-1^0^\"\"",
               "100^3^0^4^\"\"^-1^0^\"\"", "100^4^0^5^\"\"^-1^0^\"\"",
               "100^5^0^" + std::to_string(c.element) + "^\"\"^-1^" + std::to_string(c.kind) + "^\"" + c.text + "\""}}}));
        ASSERT_EQ(out.conversion.errors, "");
        const TypePointer type = out.type(topTypeId);
        ASSERT_TRUE(type);
        const FieldPointer field = type->getFieldAt(5);
        ASSERT_TRUE(field);
        const Db::FieldRecord& record = field->getRecord();
        EXPECT_EQ(hex(record.flags & sourceFlags), hex(c.flags));
        if (c.count != none) {
            EXPECT_EQ(record.count, c.count);
        }
        const Rc::Pointer<Db::Formula> formula =
            (c.flags & 0x400) != 0 ? field->getLengthFormula() : field->getCountFormula();
        EXPECT_EQ(decoded(formula, out.database), c.formula);
        for (const Evaluation& e : c.evaluations) {
            Bytes bytes = e.bytes;
            bytes.resize(64);
            ASSERT_TRUE(formula);
            EXPECT_EQ(value(formula->evaluate(frameOf(type, bytes))), e.value);
        }
        if (c.flags == Db::FIELD_COUNT_FIELD) {
            ASSERT_TRUE(field->getCountField());
            EXPECT_EQ(textOf(field->getCountField()->getName()), "x");
        }
        type->clearFieldList();
    }
}

// -- References -----------------------------------------------------------

// A fragment of struct structId at index; element kind 0 by default.
std::string fragment(std::uint32_t structId, std::uint32_t index, std::uint32_t element, std::int32_t kind = 0,
                     const char* name = "", std::int32_t specifierKind = 0, const char* text = "")
{
    return std::to_string(structId) + "^" + std::to_string(index) + "^" + std::to_string(kind) + "^" +
           std::to_string(element) + "^\"" + name + "\"^-1^" + std::to_string(specifierKind) + "^\"" + text + "\"";
}

TEST(ImportVelbSpecifiers, ACountNamingAFieldOfAMemberReadsThroughTheMember)
{
    const Converted out(withItem({{"Field.txt", numberFields},
                                  {"Struct.txt",
                                   {fragment(100, 0, 200, 1, "m"), fragment(100, 1, 6, 0, "", 2, "1"),
                                    fragment(200, 0, 1)}}}));
    ASSERT_EQ(out.conversion.errors, "");
    const TypePointer type = out.type(topTypeId);
    ASSERT_TRUE(type);
    const FieldPointer data = type->getFieldAt(1);
    ASSERT_TRUE(data);
    EXPECT_EQ(decoded(data->getCountFormula(), out.database), ".\"m\".\"len\"");
    const Bytes bytes{3, 0, 0, 0, 0, 0};
    EXPECT_EQ(memberOf(frameOf(type, bytes), 1)->getCount(), 3u);
    // The member's type needed no parent.
    EXPECT_EQ(out.type(2000002)->getRecord().parentTypeId, none);
    type->clearFieldList();
}

TEST(ImportVelbSpecifiers, AStructLengthFromAFieldOfItsOwnOrOfTheEnclosingStruct)
{
    // { len; data; length len bits }
    const Converted own(withItem({{"Field.txt", numberFields},
                                  {"Struct.txt", {fragment(100, 0, 1), fragment(100, 1, 6), fragment(100, 2, 1, 3)}}}));
    ASSERT_EQ(own.conversion.errors, "");
    const TypePointer type = own.type(topTypeId);
    ASSERT_TRUE(type);
    EXPECT_EQ(hex(type->getRecord().flags & 0x1F8), hex(Db::TYPE_LENGTH_FIELD));
    EXPECT_EQ(type->getRecord().length, 2000001);
    const Bytes bytes{24, 0, 0, 0, 0, 0};
    EXPECT_EQ(frameOf(type, bytes)->getLength(), 24u);
    type->clearFieldList();

    // { len; inner { x; length len bytes }; data }
    const Converted enclosed(withItem({{"Field.txt", numberFields},
                                       {"Struct.txt",
                                        {fragment(100, 0, 1), fragment(100, 1, 200, 1, "inner"), fragment(100, 2, 6),
                                         fragment(200, 0, 4), fragment(200, 1, 1, 4)}}}));
    ASSERT_EQ(enclosed.conversion.errors, "");
    const TypePointer top = enclosed.type(topTypeId);
    const TypePointer inner = enclosed.type(2000002);
    ASSERT_TRUE(top && inner);
    EXPECT_EQ(hex(inner->getRecord().flags & 0x1F8), hex(Db::TYPE_LENGTH_FORMULA | Db::TYPE_LENGTH_UNIT_BYTES));
    EXPECT_EQ(inner->getRecord().parentTypeId, topTypeId);
    EXPECT_EQ(decoded(inner->getLengthFormula(), enclosed.database), ".^.\"len\"");
    const Bytes record{3, 1, 0, 0, 9, 0, 0, 0};
    const Rc::Pointer<Db::ContextFrame> frame = frameOf(top, record);
    EXPECT_EQ(memberOf(frame, 1)->getLength(), 24u);
    EXPECT_EQ(memberOf(frame, 2)->getOffset(), 32u);
    EXPECT_EQ(value(memberOf(frame, 2)->getValue()), "9");
    top->clearFieldList();
    inner->clearFieldList();
}

TEST(ImportVelbSpecifiers, ACountNamingAFieldOfAnEnclosingStructReadsThroughTheParentFrames)
{
    // { len; inner { x; data[len] } }
    const Converted one(withItem({{"Field.txt", numberFields},
                                  {"Struct.txt",
                                   {fragment(100, 0, 1), fragment(100, 1, 200, 1, "inner"), fragment(200, 0, 4),
                                    fragment(200, 1, 6, 0, "", 2, "1")}}}));
    ASSERT_EQ(one.conversion.errors, "");
    const TypePointer top = one.type(topTypeId);
    const TypePointer inner = one.type(2000002);
    ASSERT_TRUE(top && inner);
    EXPECT_EQ(inner->getRecord().parentTypeId, topTypeId);
    const FieldPointer data = inner->getFieldAt(1);
    ASSERT_TRUE(data);
    EXPECT_EQ(decoded(data->getCountFormula(), one.database), ".^.\"len\"");
    for (std::uint8_t count : {0, 2, 5}) {
        const Bytes bytes{count, 0, 1, 2, 3, 4, 5, 6};
        EXPECT_EQ(memberOf(memberOf(frameOf(top, bytes), 1), 1)->getCount(), count);
    }
    top->clearFieldList();
    inner->clearFieldList();

    // { m { len }; mid { inner { data[len] } } }
    const Converted two(withItem({{"Field.txt", numberFields},
                                  {"Struct.txt",
                                   {fragment(100, 0, 300, 1, "m"), fragment(100, 1, 200, 1, "mid"),
                                    fragment(300, 0, 1), fragment(200, 0, 400, 1, "inner"),
                                    fragment(400, 0, 6, 0, "", 2, "1")}}}));
    ASSERT_EQ(two.conversion.errors, "");
    const TypePointer outer = two.type(topTypeId);
    const TypePointer m = two.type(2000002);
    const TypePointer mid = two.type(2000003);
    const TypePointer deepest = two.type(2000004);
    ASSERT_TRUE(outer && m && mid && deepest);
    EXPECT_EQ(m->getRecord().parentTypeId, none);
    EXPECT_EQ(mid->getRecord().parentTypeId, topTypeId);
    EXPECT_EQ(deepest->getRecord().parentTypeId, 2000003);
    const FieldPointer counted = deepest->getFieldAt(0);
    ASSERT_TRUE(counted);
    EXPECT_EQ(decoded(counted->getCountFormula(), two.database), ".^.^.\"m\".\"len\"");
    for (std::uint8_t count : {1, 4}) {
        const Bytes bytes{count, 0, 1, 2, 3, 4, 5, 6};
        EXPECT_EQ(memberOf(memberOf(memberOf(frameOf(outer, bytes), 1), 0), 0)->getCount(), count);
    }
    for (const TypePointer& type : {outer, m, mid, deepest})
        type->clearFieldList();
}

// -- Fields not found -----------------------------------------------------

// The model is changed after the load: the legacy checks refuse fragments
// whose specifiers name fields not seen before them.
class ModelImporter : public ImportVelb {
public:
    explicit ModelImporter(const std::filesystem::path& output) : ImportVelb(Testing::created(output))
    {
        const LegacyDirectory legacy(
            Files{{"Field.txt", numberFields}, {"Description.txt", {}}});
        load(legacy.legacyPath().c_str(), false);
    }
    ~ModelImporter() override
    {
        for (const TypePointer& type : made)
            type->clearFieldList();
    }

    void add(std::uint32_t structId, std::uint32_t index, std::int32_t kind, std::uint32_t element,
             std::int32_t specifierKind = 0, const char* text = "", const char* name = "")
    {
        StructRow row;
        row.structId = structId;
        row.index = index;
        row.offsetBits = -1;
        row.elementKind = kind;
        row.elementId = element;
        row.specifierKind = specifierKind;
        row.specifierText = Lang::String(text);
        row.name = Lang::String(name);
        m_structRows[row.key()] = row;
    }

    // A struct type of its own id, filled with struct structId.
    TypePointer convert(std::uint32_t structId, std::deque<TypePointer>& enclosing, std::int32_t parent = none)
    {
        TypePointer type = Rc::Heap<Db::Type>::create(getDiagDatabase());
        type->setKind(Db::TYPE_CLASS_STRUCT);
        type->setId(getDiagDatabase()->getTypeTable()->nextId(3));
        type->setReferencedType(parent);
        importStruct(structId, type, enclosing, false);
        made.push_back(type);
        return type;
    }

    std::vector<TypePointer> made; // cleared when the importer goes
};

// "name flags count", flags of sourceFlags in hexadecimal.
std::vector<std::string> countsOf(const TypePointer& type)
{
    std::vector<std::string> lines;
    for (auto it = type->fieldsBegin(); it != type->fieldsEnd(); ++it)
        lines.push_back(textOf((*it)->getName()) + " " + hex((*it)->getRecord().flags & sourceFlags) + " " +
                        std::to_string((*it)->getRecord().count));
    return lines;
}

TEST(ImportVelbSpecifiers, ASpecifierWhoseFieldsAreNotFoundLeavesTheFieldUncounted)
{
    const ScratchDirectory target;
    ModelImporter importer(target.path() / "out.db");
    // { len; s { x }; data ...; y }
    importer.add(100, 0, 0, 1);
    importer.add(100, 1, 1, 200, 0, "", "s");
    importer.add(200, 0, 0, 4);
    std::uint32_t index = 2;
    const auto condition = [&](ParsedSpecifier specifier) {
        importer.m_conditionSpecifiers[{100, index}] = specifier;
        importer.add(100, index++, 0, 6, 5, "-");
    };
    const auto operation = [&](ParsedSpecifier specifier) {
        importer.m_operationSpecifiers[{100, index}] = specifier;
        importer.add(100, index++, 0, 6, 7, "-");
    };
    const auto difference = [&](std::uint32_t first, std::uint32_t second) {
        importer.m_specifierFieldPairs[{100, index}] = SpecifierFieldPair{first, second};
        importer.add(100, index++, 0, 6, 6, "-");
    };
    condition({7, 2, 1, false});    // the discriminator text is no member
    condition({1, 2, 7, true});     // nor is the comparand
    condition({1, 2, 99, true});    // a comparand no legacy field
    condition({99, 2, 1, false});   // a discriminator no legacy field
    operation({7, 0, 2, false});    // the operation's field is no member
    operation({1, 9, 2, false});    // no such operator
    difference(1, 4);               // x is a member of s, not of the struct
    difference(1, 99);
    importer.add(100, index++, 0, 6, 5, "-"); // no condition read
    importer.add(100, index++, 0, 6, 7, "-"); // no operation read
    importer.add(100, index++, 0, 6, 6, "-"); // no pair read
    importer.add(100, index++, 0, 6, 2, "7");
    importer.add(100, index++, 0, 6, 2, "99");
    importer.add(100, index++, 0, 7, 9, "7");
    importer.add(100, index++, 0, 5);

    std::deque<TypePointer> enclosing;
    const TypePointer type = importer.convert(100, enclosing);
    std::vector<std::string> expected{"len 0 1", "s 0 1"};
    for (std::uint32_t field = 2; field + 2 < index; ++field)
        expected.push_back("data 0 1");
    expected.push_back("text 0 1");
    expected.push_back("y 0 1");
    EXPECT_EQ(countsOf(type), expected);
    EXPECT_EQ(type->getRecord().parentTypeId, none);
    EXPECT_TRUE(enclosing.empty());
}

TEST(ImportVelbSpecifiers, ATypeWithAnotherParentReadsNoEnclosingField)
{
    const ScratchDirectory target;
    ModelImporter importer(target.path() / "out.db");
    importer.add(100, 0, 0, 1);                // { len }
    importer.add(300, 0, 0, 6, 2, "1");        // { data[len] }
    importer.add(300, 1, 0, 6, 5, "1 = 1");    // { data (len == 1) }
    importer.m_conditionSpecifiers[{300, 1}] = ParsedSpecifier{1, 2, 1, false};
    std::deque<TypePointer> enclosing;
    const TypePointer outer = importer.convert(100, enclosing);
    enclosing.push_back(outer);

    const TypePointer other = importer.convert(300, enclosing, 1234);
    EXPECT_EQ(countsOf(other), (std::vector<std::string>{"data 0 1", "data 0 1"}));
    EXPECT_EQ(other->getRecord().parentTypeId, 1234);
    EXPECT_EQ(enclosing, std::deque<TypePointer>{outer});

    // Its own parent it reads, and a lone condition on an enclosing field
    // is counted by its formula.
    const TypePointer child = importer.convert(300, enclosing, outer->getId());
    EXPECT_EQ(countsOf(child), (std::vector<std::string>{"data 10000 2147483648", "data 10000 2147483648"}));
    EXPECT_EQ(decoded(child->getFieldAt(0)->getCountFormula(), importer.getDiagDatabase()), ".^.{id:2000001}");
    EXPECT_EQ(decoded(child->getFieldAt(1)->getCountFormula(), importer.getDiagDatabase()),
              ".^.{id:2000001} == 1I64");
    EXPECT_EQ(enclosing, std::deque<TypePointer>{outer});
}

// Models the legacy checks refuse: a struct that holds itself, lengths
// from fields that are unknown or come later, an operator past the table.
TEST(ImportVelbSpecifiers, BentStructsConvertWithoutTheirCounts)
{
    const ScratchDirectory target;
    ModelImporter importer(target.path() / "out.db");
    importer.add(100, 0, 0, 1);                 // len
    importer.add(100, 1, 1, 100, 0, "", "self"); // the struct itself, shared
    importer.add(100, 2, 0, 6, 2, "1");         // data[len]
    importer.add(100, 3, 0, 6, 2, "3");         // data[b]: b comes later
    importer.add(100, 4, 0, 6, 5, "-");         // data (len ? 2), no such operator
    importer.m_conditionSpecifiers[{100, 4}] = ParsedSpecifier{1, 42, 2, false};
    importer.add(100, 5, 3, 99);                // length from no legacy field
    importer.add(100, 6, 4, 3);                 // length from b, not made yet
    importer.add(100, 7, 0, 3);                 // b
    std::deque<TypePointer> enclosing;
    const TypePointer type = importer.convert(100, enclosing);
    EXPECT_EQ(countsOf(type), (std::vector<std::string>{"len 0 1", "self 0 1", "data 10000 2147483648", "data 0 1",
                                                        "data 0 1", "b 0 1"}));
    EXPECT_EQ(hex(type->getRecord().flags & 0x1F8), hex(Db::TYPE_LENGTH_UNIT_BYTES));
    EXPECT_EQ(type->getRecord().parentTypeId, none);
    EXPECT_TRUE(enclosing.empty());

    // A reference from inside the struct that holds itself finds the field
    // of the outermost one, through the parent frames.
    importer.add(200, 0, 0, 1);                 // len
    importer.add(200, 1, 1, 300, 0, "", "inner");
    importer.add(300, 0, 1, 300, 0, "", "again"); // inner holds itself
    importer.add(300, 1, 0, 6, 2, "1");         // data[len]
    const TypePointer outer = importer.convert(200, enclosing);
    const FieldPointer inner = outer->getFieldAt(1);
    ASSERT_TRUE(inner && inner->getType());
    importer.made.push_back(inner->getType());
    EXPECT_EQ(inner->getType()->getRecord().parentTypeId, outer->getId());
    const FieldPointer data = inner->getType()->getFieldAt(1);
    ASSERT_TRUE(data);
    EXPECT_EQ(decoded(data->getCountFormula(), importer.getDiagDatabase()),
              ".^.{id:" + std::to_string(outer->getFieldAt(0)->getId()) + "}");
    EXPECT_TRUE(enclosing.empty());
}

// -- Bounds ---------------------------------------------------------------

// Struct 100 { len; first, second: 101 } and 31 levels of structs 101 to
// 131, each holding the next twice; 131 is { y; leafFragment }. Legacy
// checks pass it, and a search through every path would take 2^31 steps.
Files doublingDag(const std::string& leafFragment)
{
    Testing::LegacyLines structs{fragment(100, 0, 1), fragment(100, 1, 101, 1, "first"),
                                 fragment(100, 2, 101, 1, "second")};
    for (std::uint32_t level = 101; level < 131; ++level) {
        structs.push_back(fragment(level, 0, level + 1, 1, "first"));
        structs.push_back(fragment(level, 1, level + 1, 1, "second"));
    }
    structs.push_back(fragment(131, 0, 5));
    structs.push_back(leafFragment);
    return withItem({{"Field.txt", numberFields}, {"Struct.txt", structs}});
}

// The entities of the legacy directory imported, with what was published.
struct ImportedEntities {
    ImportedEntities(const Files& files, const std::function<void(ImportVelb&)>& change)
    {
        const LegacyDirectory legacy(files);
        importer.load(legacy.legacyPath().c_str(), false);
        change(importer);
        importer.importCategories();
        importer.populateTables();
        Testing::StreamCapture out(std::cout);
        importer.importEntities();
    }

    const ScratchDirectory target;
    ImportVelb importer{Testing::created(target.path() / "out.db")};
    Testing::PublishedMessages published;
};

TEST(ImportVelbSpecifiers, AnAbsentNameIsSearchedThroughASharedStructOnce)
{
    // The top struct counts its last field by a, which no struct holds.
    Files files = doublingDag(fragment(131, 1, 6));
    files["Struct.txt"].push_back(fragment(100, 3, 6, 0, "", 2, "5"));
    const ImportedEntities imported(files, [](ImportVelb& importer) {
        importer.m_structRows.at({100, 3}).specifierText = Lang::String("2");
    });
    EXPECT_TRUE(imported.published.messages.empty());
    const TypePointer top = imported.importer.getDiagDatabase()->getTypeTable()->getType(topTypeId);
    ASSERT_TRUE(top);
    const FieldPointer data = top->getFieldAt(3);
    ASSERT_TRUE(data);
    EXPECT_EQ(hex(data->getRecord().flags & sourceFlags), "0");
    // One type per level: the levels are shared.
    EXPECT_EQ(imported.importer.getDiagDatabase()->getTypeTable()->nextId(3), 2000002 + 2 * 31);
}

TEST(ImportVelbSpecifiers, ReferencesOutOfASharedStructStopAtTheTypeBound)
{
    // Each level's type gets a parent, so each use converts its struct
    // again: the tree would have 2^31 leaves.
    const ImportedEntities imported(doublingDag(fragment(131, 1, 6, 0, "", 2, "1")), [](ImportVelb&) {});
    EXPECT_EQ(imported.published.messages,
              (std::vector<Testing::Published>{{App::Message::Warning, "Diag Struct Import failed",
                                                "Could not import Item", "ImportVelkDb::ImportVelb::importEntities"}}));
}

} // namespace
