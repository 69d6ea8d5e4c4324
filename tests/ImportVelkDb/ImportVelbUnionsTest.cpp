/*
 * Converts small legacy fixtures with the importer and checks when a run of conditional fragments
 * becomes one union field and when the fragments stay single optional fields. Fragment lines are
 * built as text, Converted turns them into a database and opens it again, and the helpers print
 * field lists, members, defaults and discriminators as short strings that can be compared whole.
 * Probe records then lay bytes over the converted struct, so a union is judged by the member it
 * selects as well as by its stored shape. The two table tests feed their cases through check(),
 * while the later tests look at parents, flags, counts and the length of a case chain directly.
 * TheEarlyStopClosesTheOpenUnion goes round Converted and calls the importer itself, because it
 * has to alter the loaded rows before the struct is built.
 */
#include "ImportVelkDb/ImportVelb.h"
#include "ImportVelkDb/StoredName.h"

#include "Bit/Buffer.h"
#include "Db/Schema/Field.h"
#include "Db/Schema/Format.h"
#include "Db/Schema/Formula.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Tables/Table.h"
#include "Db/Tables/TypeTable.h"
#include "Db/View/ContextFrame.h"
#include "Db/View/Record.h"
#include "Db/Vm/Tree/Decompiler.h"
#include "Diag/Db/EntityRecord.h"
#include "Lang/BufferCast.h"
#include "Rc/Heap.h"
#include "Support/StoredIds.h"

#include "ConversionFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <iterator>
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
using Lines = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

using Testing::none;

// The legacy fields of every fixture: Uint8 fields but for X32, an Int32.
const Testing::LegacyLines legacyFields{
    "1^\"x\"^8^0^2^0^-1^0", "2^\"A\"^8^0^2^0^-1^0",       "3^\"B\"^8^0^2^0^-1^0", "4^\"C\"^8^0^2^0^-1^0",
    "5^\"y\"^8^0^2^0^-1^0", "6^\"Version\"^8^0^2^0^-1^0", "7^\"n\"^8^0^2^0^-1^0", "8^\"z\"^8^0^2^0^-1^0",
    "9^\"w\"^8^0^2^0^-1^0", "10^\"X32\"^32^0^5^0^-1^0",
};

// One fragment line of Struct.txt.
std::string fragment(std::uint32_t structId, std::uint32_t index, std::int32_t kind, std::uint32_t element,
                     const std::string& name = "", std::int32_t specifierKind = 0, const std::string& text = "")
{
    // The columns are joined by ^ in a fixed order, and the constant -1 stands between the name
    // and the specifier kind. For example field(1, 2, "1 = 1") gives 100^1^0^2^""^-1^5^"1 = 1".
    // Nothing is escaped, so a name or text holding a quote or ^ would break the line.
    return std::to_string(structId) + "^" + std::to_string(index) + "^" + std::to_string(kind) + "^" +
           std::to_string(element) + "^\"" + name + "\"^-1^" + std::to_string(specifierKind) + "^\"" + text + "\"";
}

// A field fragment of struct 100, with a condition when text is given.
std::string field(std::uint32_t index, std::uint32_t fieldId, const std::string& condition = "")
{
    // Specifier kind 5 goes with a condition text and 0 with none. Both fieldId and the first
    // number in a condition are ids from legacyFields, so field(2, 3, "1 = 2") is B, present when
    // x is 2.
    return fragment(100, index, 0, fieldId, "", condition.empty() ? 0 : 5, condition);
}

// The top frame of a record of type over bytes, and a member's frame.
Rc::Pointer<Db::ContextFrame> recordFrame(const Rc::Pointer<Db::Type>& type, const Bytes& bytes)
{
    // The buffer length is given in bits, hence the factor of 8: the three bytes {2, 7, 9} make 24
    // bits.
    const Bit::Buffer buffer =
        Bit::Buffer::fromBits(bytes.data(), static_cast<std::uint32_t>(bytes.size() * 8), 0);
    return Rc::Heap<Db::Record>::create(type, buffer)->getFrame();
}

// Looks the name up in the type of the frame, after passing it through storedNameUtf8 because the
// names are compared in their stored form. A frame without a type or a name that is not found
// gives null, but frame itself must not be null.
Rc::Pointer<Db::ContextFrame> member(const Rc::Pointer<Db::ContextFrame>& frame, const std::string& name)
{
    const Rc::Pointer<Db::Type> type = frame->getType();
    const Rc::Pointer<Db::Field> found = type ? type->findFieldByName(ImportVelkDb::storedNameUtf8(name)) : nullptr;
    return found ? frame->getField(found) : nullptr;
}

// The decoded tree of a stored formula, printed with the database's names.
std::string decodedText(const Rc::Pointer<Db::Database>& database, const Rc::Pointer<Db::Formula>& formula)
{
    // A null formula and a formula that leaves no tree each return a word of their own, so that a
    // failed comparison shows which of the two happened.
    if (!formula)
        return "no formula";
    Db::Vm::Decompiler decompiler(database);
    const Db::Formula::Instructions& words = formula->getInstructions();
    decompiler.execute(words.data(), words.data() + words.size());
    std::ostringstream text;
    const Db::Vm::ExpressionPointer tree = decompiler.pop();
    if (!tree)
        return "empty";
    tree->print(text);
    return text.str();
}

// A field by name, and what counts it: " #name" for a count field, " #{tree}"
// for a count formula.
std::string countedName(const Rc::Pointer<Db::Database>& database, const Db::Field& member)
{
    std::string text = textOf(member.getName());
    // The count field is tested before the count formula. A condition x = 1 is expected as "A #x",
    // where the field itself serves as the count, while x != 5 needs a formula and prints as "A
    // #{.\"x\" != 5I64}". A field with neither prints as its bare name.
    if (member.isCountField()) {
        const Rc::Pointer<Db::Field> count = member.getCountField();
        // A count field that cannot be found prints as "?", which matches no expected text, so the
        // comparison fails without a null access.
        text += " #" + (count ? textOf(count->getName()) : std::string("?"));
    } else if (member.isCountFormula()) {
        text += " #{" + decodedText(database, member.getCountFormula()) + "}";
    }
    return text;
}

// A legacy fixture of one log item of struct 100, converted by importAll and
// the output opened again.
struct Converted {
    explicit Converted(const Testing::LegacyLines& fragments)
    {
        // The Diag.txt row ties the item to struct 100, which is why field() writes that id and
        // why fragments of other structs, such as 200, count only when struct 100 reaches them.
        // The legacy directory is a local and lasts only for the conversion; what follows reads
        // the output database.
        const LegacyDirectory legacy(Files{{"Field.txt", legacyFields},
                                           {"Struct.txt", fragments},
                                           {"LogCategory.txt", {"1^\"Root\"^-1^-1", "2^\"GPS\"^-1^1"}},
                                           {"LogItem.txt", {"0x10^\"Item\"^\"2\"^0"}},
                                           {"Diag.txt", {"5^\"16\"^\"Item\"^100^-1^0"}}});
        conversion = Testing::convert(legacy.path(), target.path() / "out.db");
        database = Testing::reopen(target.path() / "out.db");
        // The item's struct is fetched by a fixed type id. If that gives null, fields() returns
        // "missing" and the tests stop at their check of top.
        top = database->getTypeTable()->getType(2000001);
    }

    // The top struct's fields as countedName gives them.
    Lines fields() const
    {
        if (!top)
            return {"missing"};
        return fieldsOf(top);
    }

    // The type must not be null. A null entry in the list becomes "gap" instead of being skipped,
    // so the positions of the other fields still show in a comparison.
    Lines fieldsOf(const Rc::Pointer<Db::Type>& type) const
    {
        Lines lines;
        for (auto it = type->fieldsBegin(); it != type->fieldsEnd(); ++it)
            lines.push_back(*it ? countedName(database, **it) : "gap");
        return lines;
    }

    // The field at the end of path, the names of the members leading to it.
    Rc::Pointer<Db::Field> fieldAt(const Lines& path) const
    {
        // Each step searches the type of the field found before it: {"inner", "x_union"} finds
        // inner in top, then x_union in the type of inner. A missing step returns null, and so
        // does an empty path, since found is then never set.
        Rc::Pointer<Db::Type> type = top;
        Rc::Pointer<Db::Field> found;
        for (const std::string& name : path) {
            found = type ? type->findFieldByName(ImportVelkDb::storedNameUtf8(name)) : nullptr;
            if (!found)
                return nullptr;
            type = found->getType();
        }
        return found;
    }

    // Declared first, so it is constructed before the constructor body writes into it and
    // destroyed last, after the database and type pointers have been released.
    ScratchDirectory target;
    Testing::Conversion conversion;
    Rc::Pointer<Diag::Db::Database> database;
    Rc::Pointer<Db::Type> top; // the item's struct
};

// The members of a union type as "name condition".
Lines membersOf(Db::Type& unionType)
{
    // The condition is the case value that the discriminator is matched against. A nameless member
    // keeps the separating space, so a padding with case value 2 prints as " 2".
    Lines lines;
    for (auto it = unionType.fieldsBegin(); it != unionType.fieldsEnd(); ++it)
        lines.push_back(*it ? textOf((*it)->getName()) + " " + std::to_string((*it)->getCondition()) : "gap");
    return lines;
}

// The default is stored as a field id and is resolved back to a name. An id that belongs to no
// member prints as "id N", which keeps a dangling default apart from "-", a union without one.
std::string defaultOf(Db::Type& unionType)
{
    const std::int32_t id = unionType.getDefaultField();
    if (id == none)
        return "-";
    const Rc::Pointer<Db::Field> member = unionType.findFieldById(id);
    return member ? textOf(member->getName()) : "id " + std::to_string(id);
}

// "field name" or "formula tree".
std::string discriminatorOf(const Rc::Pointer<Db::Database>& database, const Db::Field& unionField)
{
    // A union is chosen either by a formula or by a field, and the formula is asked for first. The
    // leading word keeps the two apart in the expected text, so a case fails if the importer picks
    // the other kind.
    if (unionField.isDescriminatorFormula())
        return "formula " + decodedText(database, unionField.getDescriminatorFormula());
    const Rc::Pointer<Db::Field> chooser = unionField.getDescriminatorField();
    return chooser ? "field " + textOf(chooser->getName()) : "none";
}

// The name of the member the union at path holds in a record of bytes; "-"
// for none.
std::string activeMember(const Rc::Pointer<Db::Type>& top, const Lines& path, const Bytes& bytes)
{
    // The record covers the whole item struct, not just the union, because the discriminator
    // usually lies outside the union. With bytes {2, 7, 9} and path {"x_union"}, x reads 2, the
    // walk steps into the union frame, and the member with condition 2 is the active one.
    Rc::Pointer<Db::ContextFrame> frame = recordFrame(top, bytes);
    for (const std::string& name : path) {
        frame = member(frame, name);
        if (!frame)
            return "no frame " + name;
    }
    const Rc::Pointer<Db::ContextFrame> active = frame->getActiveField();
    return active ? textOf(active->getFieldPointer()->getName()) : "-";
}

// The bytes follow the converted layout: the members of a union share their place, so {2, 7, 9} is
// x, one union byte, then w. There must be at least one byte, because check() labels the probe
// with the first.
struct Probe {
    Bytes bytes;        // a record of the item
    std::string active; // the member the union holds in it
};

// One row of a table test: the fragments to convert and the texts expected from the result. The
// members from unionPath on have initialisers, so a case that expects no union can end after its
// field list.
struct UnionCase {
    const char* what;
    Testing::LegacyLines fragments;
    Lines fields;                // the item struct's fields
    Lines unionPath = {};           // the union field, by the names leading to it; empty for none
    Lines members = {};             // "name condition"
    std::string defaultMember = {}; // "-" for none
    std::string discriminator = {}; // "field name" or "formula tree"
    std::vector<Probe> probes = {};
};

// Runs one case from conversion to probes. An ASSERT here returns from this function only, so the
// loop of the calling test goes on with the next case, and the trace names the case that failed.
void check(const UnionCase& c)
{
    SCOPED_TRACE(c.what);
    const Converted out(c.fragments);
    ASSERT_EQ(out.conversion.result, 0);
    EXPECT_EQ(out.conversion.errors, "");
    ASSERT_TRUE(out.top);
    EXPECT_EQ(out.fields(), c.fields);
    // No path means that no union is to be looked at; the field list compared above has already
    // shown that the fragments stayed single.
    if (c.unionPath.empty())
        return;
    const Rc::Pointer<Db::Field> unionField = out.fieldAt(c.unionPath);
    ASSERT_TRUE(unionField);
    const Rc::Pointer<Db::Type> unionType = unionField->getType();
    ASSERT_TRUE(unionType);
    EXPECT_EQ(unionType->getKind(), Db::TYPE_CLASS_UNION);
    EXPECT_EQ(membersOf(*unionType), c.members);
    EXPECT_EQ(defaultOf(*unionType), c.defaultMember);
    EXPECT_EQ(discriminatorOf(out.database, *unionField), c.discriminator);
    for (const Probe& probe : c.probes) {
        // The trace shows only the first byte, which for X32 records is the lowest byte of the
        // value and not the value itself.
        SCOPED_TRACE("record " + std::to_string(probe.bytes.front()));
        EXPECT_EQ(activeMember(out.top, c.unionPath, probe.bytes), probe.active);
    }
}

// Covers the shapes of a run: equality, equality with its opposite, ranges, Version, and a
// discriminator that lies in a nested or an enclosing struct. Order counts: x = 5 then x != 5
// makes a union, while x != 5 then x = 5 leaves two optional fields. A repeated value or a change
// of the tested field ends the run.
TEST(ImportVelbUnions, ConditionalFragmentsBecomeUnions)
{
    // An added default or a != member gets a case value one above the largest: Version 1, 3, 2
    // gives 4, and x != 5 after x = 5 gives 6. Ranges need a formula that maps x to a case value.
    // For x < 5 then x >= 5 the values are 4 and 5; x = 7 fails "<= 4", passes ">= 5" and yields
    // 5, so B is chosen, although no member has the condition 7. The last branch yields 6, which
    // matches no member.
    const UnionCase cases[] = {
        {"x = 1, 2, 3: a union of three and a default member, before the next field",
         {field(0, 1), field(1, 2, "1 = 1"), field(2, 3, "1 = 2"), field(3, 4, "1 = 3"), field(4, 9)},
         {"x", "x_union", "w"},
         {"x_union"},
         {"A 1", "B 2", "C 3", "default 4"},
         "default",
         "field x",
         {{{2, 7, 9}, "B"}, {{3, 7, 9}, "C"}, {{9, 7, 9}, "default"}}},
        {"x = 5 then x != 5: the second member is the default",
         {field(0, 1), field(1, 2, "1 = 5"), field(2, 3, "1 != 5")},
         {"x", "x_union"},
         {"x_union"},
         {"A 5", "B 6"},
         "B",
         "field x",
         {{{5, 0}, "A"}, {{6, 0}, "B"}, {{7, 0}, "B"}}},
        {"x != 5 then x = 5: two single optional fields",
         {field(0, 1), field(1, 2, "1 != 5"), field(2, 3, "1 = 5")},
         {"x", "A #{.\"x\" != 5I64}", "B #{.\"x\" == 5I64}"}},
        {"x < 5 then x >= 5: the case chain, so that 7 selects the second member",
         {field(0, 1), field(1, 2, "1 < 5"), field(2, 3, "1 >= 5")},
         {"x", "x_union"},
         {"x_union"},
         {"A 4", "B 5"},
         "-",
         "formula .\"x\" <= 4 ? 4 : .\"x\" >= 5 ? 5 : 6",
         {{{3, 0}, "A"}, {{5, 0}, "B"}, {{7, 0}, "B"}}},
        {"x < 5, x = 5, x > 5",
         {field(0, 1), field(1, 2, "1 < 5"), field(2, 3, "1 = 5"), field(3, 4, "1 > 5")},
         {"x", "x_union"},
         {"x_union"},
         {"A 4", "B 5", "C 6"},
         "-",
         "formula .\"x\" <= 4 ? 4 : .\"x\" == 5 ? 5 : .\"x\" >= 6 ? 6 : 7",
         {{{0, 0}, "A"}, {{5, 0}, "B"}, {{200, 0}, "C"}}},
        {"x < 5, x = 5, x > 5 on x inside a member: the chain reads the path",
         {fragment(100, 0, 1, 200, "h"), field(1, 2, "1 < 5"), field(2, 3, "1 = 5"), field(3, 4, "1 > 5"),
          fragment(200, 0, 0, 1)},
         {"h", "x_union"},
         {"x_union"},
         {"A 4", "B 5", "C 6"},
         "-",
         "formula .\"h\".\"x\" <= 4 ? 4 : .\"h\".\"x\" == 5 ? 5 : .\"h\".\"x\" >= 6 ? 6 : 7",
         {{{4, 0}, "A"}, {{5, 0}, "B"}, {{6, 0}, "C"}}},
        {"x = 1, 2, 1: the repeated value stands alone after the union",
         {field(0, 1), field(1, 2, "1 = 1"), field(2, 3, "1 = 2"), field(3, 4, "1 = 1")},
         {"x", "x_union", "C #x"},
         {"x_union"},
         {"A 1", "B 2", "default 3"},
         "default",
         "field x",
         {{{1, 0, 0}, "A"}, {{2, 0, 0}, "B"}}},
        {"a lone Version condition: a union of one version member",
         {field(0, 6), field(1, 2, "6 = 3")},
         {"Version", "Versions"},
         {"Versions"},
         {"V3 3", "Unsupported Version 4"},
         "Unsupported Version",
         "field Version",
         {{{3, 0}, "V3"}, {{1, 0}, "Unsupported Version"}}},
        {"Version 1, 3, 2",
         {field(0, 6), field(1, 2, "6 = 1"), field(2, 3, "6 = 3"), field(3, 4, "6 = 2")},
         {"Version", "Versions"},
         {"Versions"},
         {"V1 1", "V3 3", "V2 2", "Unsupported Version 4"},
         "Unsupported Version",
         "field Version",
         {{{2, 0}, "V2"}, {{4, 0}, "Unsupported Version"}}},
        {"two different fields: two single optional fields",
         {field(0, 1), field(1, 5), field(2, 2, "1 = 1"), field(3, 3, "5 = 2")},
         {"x", "y", "A #x", "B #{.\"y\" == 2I64}"}},
        {"x = 1, 2 on x inside a member: a formula reading the path",
         {fragment(100, 0, 1, 200, "h"), field(1, 2, "1 = 1"), field(2, 3, "1 = 2"), fragment(200, 0, 0, 1)},
         {"h", "x_union"},
         {"x_union"},
         {"A 1", "B 2", "default 3"},
         "default",
         "formula .\"h\".\"x\"",
         {{{1, 0}, "A"}, {{2, 0}, "B"}, {{3, 0}, "default"}}},
        {"x of the enclosing struct: read through the parent frame",
         {field(0, 1), fragment(100, 1, 1, 200, "inner"), fragment(200, 0, 0, 2, "", 5, "1 = 1"),
          fragment(200, 1, 0, 3, "", 5, "1 = 2")},
         {"x", "inner"},
         {"inner", "x_union"},
         {"A 1", "B 2", "default 3"},
         "default",
         "formula .^.\"x\"",
         {{{1, 0}, "A"}, {{2, 0}, "B"}, {{0, 0}, "default"}}},
    };
    // Each case converts into a directory of its own, so the cases do not depend on their order.
    for (const UnionCase& c : cases)
        check(c);
}

// Covers the limits of grouping: modulo conditions, comparisons of two fields, a discriminator
// inside an earlier union, members without a name, fragments that make no field, and case values
// at the edges of Int32.
TEST(ImportVelbUnions, DecisionCases)
{
    // For x f= y the discriminator is the comparison itself: bytes {3, 4, 0} give 0, which is
    // neither 1 nor 2, so the default B is taken. X32 records hold four bytes, lowest first, then
    // one union byte: 0xFE, 0xFF, 0xFF, 0xFF is -2. One above the largest value also holds for
    // negatives, -2 giving -1, and 2147483647 wraps round to -2147483648. The version names come
    // from the tested value, not the position, so V3 stays V3 when the fragment for 2 makes no
    // field.
    const UnionCase cases[] = {
        {"a modulo condition before two == stands alone, uncounted",
         {field(0, 1), field(1, 2, "1 % 2"), field(2, 3, "1 = 1"), field(3, 4, "1 = 2")},
         {"x", "A", "x_union"},
         {"x_union"},
         {"B 1", "C 2", "default 3"},
         "default",
         "field x",
         {{{2, 0, 0}, "C"}}},
        {"a == before a modulo condition: both stand alone",
         {field(0, 1), field(1, 2, "1 = 1"), field(2, 3, "1 % 2")},
         {"x", "A #x", "B"}},
        {"x f= y then x f!= y: the != member is the default",
         {field(0, 1), field(1, 5), field(2, 2, "1 f= 5"), field(3, 3, "1 f!= 5")},
         {"x", "y", "x_union"},
         {"x_union"},
         {"A 1", "B 2"},
         "B",
         "formula .\"x\" == .\"y\"",
         {{{3, 3, 0}, "A"}, {{3, 4, 0}, "B"}}},
        {"x f< y then x f>= y: two single optional fields with their own operators",
         {field(0, 1), field(1, 5), field(2, 2, "1 f< 5"), field(3, 3, "1 f>= 5")},
         {"x", "y", "A #{.\"x\" < .\"y\"}", "B #{.\"x\" >= .\"y\"}"}},
        {"a field inside an earlier union opens no union",
         {field(0, 1), fragment(100, 1, 1, 200, "P", 5, "1 = 1"), field(2, 3, "1 = 2"), field(3, 9),
          field(4, 2, "8 = 1"), field(5, 4, "8 = 2"), fragment(200, 0, 0, 8)},
         {"x", "x_union", "w", "A #{.\"x_union\".\"P\".\"z\" == 1I64}", "C #{.\"x_union\".\"P\".\"z\" == 2I64}"}},
        {"two byte paddings in a union take their case values",
         {field(0, 1), field(1, 2, "1 = 1"), fragment(100, 2, 5, 0, "", 5, "1 = 2"),
          fragment(100, 3, 5, 0, "", 5, "1 = 3")},
         {"x", "x_union"},
         {"x_union"},
         {"A 1", " 2", " 3", "default 4"},
         "default",
         "field x",
         {{{1, 0}, "A"}, {{3, 0}, ""}}},
        {"a version fragment that makes no field shifts no name",
         {field(0, 6), field(1, 2, "6 = 1"), fragment(100, 2, 4, 6, "", 5, "6 = 2"), field(3, 3, "6 = 3")},
         {"Version", "Versions"},
         {"Versions"},
         {"V1 1", "V3 3", "Unsupported Version 4"},
         "Unsupported Version",
         "field Version"},
        {"x = -2 then x != -2: the != member's case value -1 is its condition",
         {field(0, 10), field(1, 2, "10 = -2"), field(2, 3, "10 != -2")},
         {"X32", "X32_union"},
         {"X32_union"},
         {"A -2", "B -1"},
         "B",
         "field X32",
         {{{0xFE, 0xFF, 0xFF, 0xFF, 0}, "A"}, {{0xFF, 0xFF, 0xFF, 0xFF, 0}, "B"}, {{5, 0, 0, 0, 0}, "B"}}},
        {"x < 0 then x >= 0: the first member's condition is -1",
         {field(0, 10), field(1, 2, "10 < 0"), field(2, 3, "10 >= 0")},
         {"X32", "X32_union"},
         {"X32_union"},
         {"A -1", "B 0"},
         "-",
         "formula .\"X32\" <= -1 ? -1 : .\"X32\" >= 0 ? 0 : 1",
         {{{0xFB, 0xFF, 0xFF, 0xFF, 0}, "A"}, {{0, 0, 0, 0, 0}, "B"}, {{7, 0, 0, 0, 0}, "B"}}},
        {"x = 2147483647: the default member's condition wraps",
         {field(0, 10), field(1, 2, "10 = 5"), field(2, 3, "10 = 2147483647")},
         {"X32", "X32_union"},
         {"X32_union"},
         {"A 5", "B 2147483647", "default -2147483648"},
         "default",
         "field X32",
         {{{5, 0, 0, 0, 0}, "A"}, {{0xFF, 0xFF, 0xFF, 0x7F, 0}, "B"}, {{0, 0, 0, 0x80, 0}, "default"}}},
    };
    for (const UnionCase& c : cases)
        check(c);
}

TEST(ImportVelbUnions, UnionTypesVersionMembersAndParents)
{
    // One Version condition is enough for a union, and the unconditional w after it shows that the
    // union is closed before the next field is added.
    const Converted versions({field(0, 6), field(1, 2, "6 = 3"), field(2, 9)});
    ASSERT_TRUE(versions.top);
    // After a version union the next field follows it.
    EXPECT_EQ(versions.fields(), (Lines{"Version", "Versions", "w"}));
    const Rc::Pointer<Db::Field> unionField = versions.fieldAt({"Versions"});
    ASSERT_TRUE(unionField && unionField->getType());
    const Rc::Pointer<Db::Type> unionType = unionField->getType();
    // The union type is a child of the struct that holds the union field.
    EXPECT_EQ(unionType->getRecord().parentTypeId, versions.top->getId());
    EXPECT_EQ(textOf(unionType->getName()), "Versions");
    // Position 1 is the member added behind V3, the one that no fragment asked for.
    const Rc::Pointer<Db::Field> unsupported = unionType->getFieldAt(1);
    ASSERT_TRUE(unsupported);
    EXPECT_EQ(textOf(unsupported->getName()), "Unsupported Version");
    EXPECT_EQ(unsupported->getTypeId(), 5);
    // Only the bits under the mask are compared, so other flags of the field may change without
    // breaking this check.
    EXPECT_EQ(unsupported->getRecord().flags & 0x78000, Db::FIELD_COUNT_INFERRED);
    const Rc::Pointer<Db::Format> format = unsupported->getFormat();
    ASSERT_TRUE(format);
    // Within the mask the flags must be exactly those on the right; format flags outside it are
    // not looked at.
    EXPECT_EQ(format->getRecord().flags & (0x700 | 0x4 | 0x2000000), Db::FORMAT_BASE_HEX | 0x4 | 0x2000000);

    // A discriminator of the enclosing struct links the nested struct to it.
    const Converted enclosed({field(0, 1), fragment(100, 1, 1, 200, "inner"), fragment(200, 0, 0, 2, "", 5, "1 = 1"),
                              fragment(200, 1, 0, 3, "", 5, "1 = 2")});
    // fieldAt returns null for a missing step, so these pointers are checked together before their
    // types are read.
    const Rc::Pointer<Db::Field> inner = enclosed.fieldAt({"inner"});
    const Rc::Pointer<Db::Field> innerUnion = enclosed.fieldAt({"inner", "x_union"});
    ASSERT_TRUE(inner && innerUnion && enclosed.top);
    EXPECT_EQ(inner->getType()->getRecord().parentTypeId, enclosed.top->getId());
    // The parents run from the union to inner and from inner to top. The formula .^.\"x\",
    // expected for the same fragments in the first table, climbs one of these steps, from inner to
    // the struct that holds x.
    EXPECT_EQ(innerUnion->getType()->getRecord().parentTypeId, inner->getTypeId());
}

// The union's members lie one frame below its struct: a count in a nested
// member that reads a field of that struct climbs two frames.
TEST(ImportVelbUnions, AMemberCountedByAFieldOfTheUnionsStruct)
{
    // Specifier kind 2 with the text "7" counts z by field 7, which is n. P is taken when x is 1
    // and holds only z, so n lies outside both P and the union.
    const Converted out({field(0, 7), field(1, 1), fragment(100, 2, 1, 200, "P", 5, "1 = 1"), field(3, 3, "1 = 2"),
                         fragment(200, 0, 0, 8, "", 2, "7")});
    ASSERT_EQ(out.conversion.errors, "");
    ASSERT_TRUE(out.top);
    EXPECT_EQ(out.fields(), (Lines{"n", "x", "x_union"}));
    const Rc::Pointer<Db::Field> nested = out.fieldAt({"x_union", "P"});
    ASSERT_TRUE(nested && nested->getType());
    EXPECT_EQ(out.fieldsOf(nested->getType()), Lines{"z #{.^.^.\"n\"}"});

    // The loop values are typed as uint8_t because a plain int variable would be a narrowing
    // conversion in the braces of the Bytes below.
    for (const std::uint8_t count : {std::uint8_t{0}, std::uint8_t{3}}) {
        // The first byte is n, the count under test, the second is x = 1, which selects P, and the
        // four 9s leave more than enough room for three z.
        const Rc::Pointer<Db::ContextFrame> frame = recordFrame(out.top, {count, 1, 9, 9, 9, 9});
        const Rc::Pointer<Db::ContextFrame> unionFrame = member(frame, "x_union");
        ASSERT_TRUE(unionFrame);
        const Rc::Pointer<Db::ContextFrame> active = unionFrame->getActiveField();
        ASSERT_TRUE(active);
        EXPECT_EQ(textOf(active->getFieldPointer()->getName()), "P");
        const Rc::Pointer<Db::ContextFrame> z = member(active, "z");
        // The frame of z must exist for a count of 0 as well; an empty field is reported by its
        // count and not by a missing frame.
        ASSERT_TRUE(z);
        EXPECT_EQ(z->getCount(), count);
    }
}

// A conditional nameless struct whose one fragment is a conditional nameless
// struct: the inner field takes the outer one's place, counted by both.
TEST(ImportVelbUnions, AConditionalStructOfOneConditionalStructCollapses)
{
    // Struct 200 holds nothing but the nameless struct 300, and each level has a condition of its
    // own: x = 1 outside, y = 2 inside.
    const Converted out({field(0, 1), field(1, 5), fragment(100, 2, 1, 200, "", 5, "1 = 1"),
                         fragment(200, 0, 1, 300, "", 5, "5 = 2"), fragment(300, 0, 0, 8)});
    ASSERT_EQ(out.conversion.errors, "");
    ASSERT_TRUE(out.top);
    const Lines fields = out.fields();
    // x, y and a single field for both nested structs; this check also guards the read of
    // fields[2] below.
    ASSERT_EQ(fields.size(), 3u);
    const Rc::Pointer<Db::Field> collapsed = out.top->getFieldAt(2);
    ASSERT_TRUE(collapsed);
    const std::string name = textOf(collapsed->getName());
    EXPECT_EQ(fields[2], name + " #{.\"x\" == 1I64 && .\"y\" == 2I64}");
    // The name is the inner field's, the id the outer one's.
    EXPECT_EQ(name.rfind("id: ", 0), 0u);
    // A nameless field is named after an id. The number in the name differs from the id of this
    // field, which shows that name and id were taken from two different fields.
    EXPECT_NE(name, "id: " + std::to_string(collapsed->getId()));
    const Rc::Pointer<Db::Type> innerType = collapsed->getType();
    ASSERT_TRUE(innerType);
    // The type is that of the innermost struct, so z is reached without a level in between.
    EXPECT_EQ(out.fieldsOf(innerType), Lines{"z"});
    const Rc::Pointer<Db::Format> format = collapsed->getFormat();
    ASSERT_TRUE(format);
    EXPECT_EQ(format->getRecord().flags & (Db::FORMAT_HIDE_BRACKET | Db::FORMAT_INLINE),
              Db::FORMAT_HIDE_BRACKET | Db::FORMAT_INLINE);

    // Both conditions must hold: {1, 2, 7} counts 1, while y = 3 or x = 0 alone brings the count
    // down to 0.
    const struct {
        Bytes bytes;
        std::uint32_t count;
    } records[] = {{{1, 2, 7}, 1}, {{1, 3, 7}, 0}, {{0, 2, 7}, 0}};
    for (const auto& record : records) {
        const Rc::Pointer<Db::ContextFrame> frame = recordFrame(out.top, record.bytes);
        const Rc::Pointer<Db::ContextFrame> inner = member(frame, name);
        ASSERT_TRUE(inner);
        EXPECT_EQ(inner->getCount(), record.count);
    }
}

// An importer on a fresh database, its legacy model open to the test.
class UnionImporter : public ImportVelb {
public:
    using ImportVelb::ImportVelb;
    using ImportVelb::m_structRows;
};

// A field fragment naming no legacy field stops the struct; the union open
// then is closed as at the end. The model is changed after the load: the
// legacy checks report such a fragment.
TEST(ImportVelbUnions, TheEarlyStopClosesTheOpenUnion)
{
    const ScratchDirectory target;
    const LegacyDirectory legacy(Files{{"Field.txt", legacyFields},
                                       {"Struct.txt", {field(0, 1), field(1, 2, "1 = 1"), field(2, 3, "1 = 2")}}});
    UnionImporter importer(Testing::created(target.path() / "out.db"));
    importer.load(legacy.legacyPath().c_str(), false);
    // Row 3 names field 99, which legacyFields does not have, and row 4 names the valid field w.
    // If the import went on after row 3, w would appear as a third field.
    for (std::uint32_t index : {3u, 4u}) {
        StructRow row;
        row.structId = 100;
        row.index = index;
        row.offsetBits = -1;
        row.elementKind = 0;
        row.elementId = index == 3 ? 99 : 9;
        row.specifierKind = 0;
        row.specifierText = Lang::String();
        row.name = Lang::String();
        // The rows are filed under their own key, so structId and index have to be set before this
        // line.
        importer.m_structRows[row.key()] = row;
    }

    Rc::Pointer<Db::Type> type = Rc::Heap<Db::Type>::create(importer.getDiagDatabase());
    type->setKind(Db::TYPE_CLASS_STRUCT);
    // A second pointer to the same type, since type is handed to importStruct; the checks below
    // use it to show that type still points to the struct it started with.
    const Rc::Pointer<Db::Type> item = type;
    std::deque<Rc::Pointer<Db::Type>> enclosing;
    EXPECT_EQ(importer.importStruct(100, type, enclosing, false), item);
    EXPECT_EQ(type, item);
    EXPECT_TRUE(enclosing.empty());
    // Only x and the union are there: the stop at row 3 kept w out.
    ASSERT_EQ(std::distance(item->fieldsBegin(), item->fieldsEnd()), 2);
    const Rc::Pointer<Db::Field> unionField = item->getFieldAt(1);
    ASSERT_TRUE(unionField && unionField->getType());
    EXPECT_EQ(textOf(unionField->getName()), "x_union");
    // The default member appears although the import stopped early, because closing the union is
    // what adds it.
    EXPECT_EQ(membersOf(*unionField->getType()), (Lines{"A 1", "B 2", "default 3"}));
    unionField->getType()->clearFieldList();
    item->clearFieldList();
}

// A chain as deep as its conditions: past the bound the union keeps its
// discriminator field.
TEST(ImportVelbUnions, ACaseChainHasABound)
{
    // Tests the longest chain allowed and one condition more, so a shift of the bound by one in
    // either direction fails.
    for (const std::size_t conditions : {ImportVelb::maxCaseChain, ImportVelb::maxCaseChain + 1}) {
        SCOPED_TRACE(conditions);
        // Also the case value of the closing ">" member. With 4 conditions last is 3, and the run
        // is < 0, = 1, = 2, > 2 with the case values -1, 1, 2, 3.
        const std::int32_t last = static_cast<std::int32_t>(conditions) - 1;
        Testing::LegacyLines fragments{field(0, 10), field(1, 3, "10 < 0")};
        // The index is value + 1 because X32 takes index 0 and the "< 0" fragment takes index 1.
        // The loop adds last - 1 equalities, which with the two range conditions makes exactly the
        // wanted number.
        for (std::int32_t value = 1; value < last; ++value)
            fragments.push_back(field(static_cast<std::uint32_t>(value) + 1, 2, "10 = " + std::to_string(value)));
        fragments.push_back(field(static_cast<std::uint32_t>(last) + 1, 4, "10 > " + std::to_string(last - 1)));
        const Converted out(fragments);
        ASSERT_EQ(out.conversion.errors, "");
        const Rc::Pointer<Db::Field> unionField = out.fieldAt({"X32_union"});
        ASSERT_TRUE(unionField && unionField->getType());
        // One member for each condition and no added default, on both sides of the bound.
        EXPECT_EQ(std::distance(unionField->getType()->fieldsBegin(), unionField->getType()->fieldsEnd()),
                  static_cast<std::ptrdiff_t>(conditions));
        // Past the bound only the kind of discriminator is checked; the records below are meant
        // for the chain.
        if (conditions > ImportVelb::maxCaseChain) {
            EXPECT_EQ(discriminatorOf(out.database, *unionField), "field X32");
            continue;
        }
        ASSERT_TRUE(unionField->isDescriminatorFormula());
        // The values are -10, 200 and 1000000: below 0, on one equality, and above them all. The
        // middle record needs last to be at least 200, so a maxCaseChain below 201 would call for
        // another value here.
        const struct {
            Bytes bytes;
            std::int32_t condition; // of the member chosen
        } records[] = {{{0xF6, 0xFF, 0xFF, 0xFF, 0}, -1}, {{200, 0, 0, 0, 0}, 200}, {{0x40, 0x42, 0x0F, 0, 0}, last}};
        for (const auto& record : records) {
            const Rc::Pointer<Db::ContextFrame> unionFrame = member(recordFrame(out.top, record.bytes), "X32_union");
            ASSERT_TRUE(unionFrame);
            const Rc::Pointer<Db::ContextFrame> active = unionFrame->getActiveField();
            ASSERT_TRUE(active);
            EXPECT_EQ(active->getFieldPointer()->getCondition(), record.condition);
        }
    }
}

} // namespace
