// Field references of the struct conversion over types built in memory:
// the searches, their paths and parent links, the reads they give, and the
// operator tables the specifiers build with.

#include "ImportVelkDb/ImportVelb.h"

#include "Db/Schema/Field.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Tables/FieldTable.h"
#include "Db/Tables/TypeTable.h"
#include "Db/Vm/Code/Word.h"
#include "Db/Vm/Tree/CastExpression.h"
#include "ImportVelkDb/StoredName.h"
#include "Rc/Heap.h"
#include "Support/StoredIds.h"

#include "ConversionFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ImportVelkDb::ImportVelb;
using Testing::ScratchDirectory;
using TypePointer = Rc::Pointer<Db::Type>;
using FieldPointer = Rc::Pointer<Db::Field>;
using Stack = std::deque<TypePointer>;

using Testing::none;
// Passed to Field::create as an id together with the database, where holding() passes a type
// pointer instead.
constexpr std::int32_t uint8TypeId = 5;

// A null expression becomes the text "null", so a table can list failed lookups as strings beside
// the successful reads.
std::string printed(const Rc::Pointer<Db::Vm::Expression>& expression)
{
    if (!expression)
        return "null";
    std::ostringstream text;
    expression->print(text);
    return text.str();
}

// Goes through storedName, the conversion's own helper, because the searches compare names byte
// for byte and both sides must be in the same form.
Db::NameText name(const char* text)
{
    return ImportVelkDb::storedName(Lang::String(text));
}

// Types and fields of a fresh database, made as the struct conversion
// makes them: user-range ids, fields bound to their types.
class ReferencesTest : public testing::Test {
protected:
    // The body runs before any member is destroyed, so the field lists are emptied while the
    // database and the importer still exist. Types may hold each other or even themselves, as Self
    // does in one test, so the links are cut here and not left to the order in which pointers are
    // released.
    ~ReferencesTest() override
    {
        for (const TypePointer& type : made)
            type->clearFieldList();
    }

    // The kind has to be set here, before any field is added, because add() looks at it to decide
    // whether a field gets a condition. The type is also entered in made, without which the
    // destructor would not clear its fields.
    TypePointer type(const char* typeName, std::int32_t typeClass = Db::TYPE_CLASS_STRUCT)
    {
        const TypePointer made_ = Rc::Heap<Db::Type>::create(database);
        made_->setName(name(typeName));
        made_->setId(database->getTypeTable()->nextId(3));
        made_->setKind(typeClass);
        made.push_back(made_);
        return made_;
    }

    // A Uint8 field of type.
    FieldPointer number(const TypePointer& owner, const char* fieldName)
    {
        return add(owner, Db::Field::create(name(fieldName), uint8TypeId, database));
    }

    // A field of owner that holds inner.
    FieldPointer holding(const TypePointer& owner, const char* fieldName, const TypePointer& inner)
    {
        return add(owner, Db::Field::create(name(fieldName), inner));
    }

    // The id comes first: a field of a union gets its own id as its condition, so setting the
    // condition earlier would store the wrong number. Returns the field so that callers can keep
    // it for their expectations.
    FieldPointer add(const TypePointer& owner, const FieldPointer& field)
    {
        field->editRecord().id = database->getFieldTable()->nextId(3);
        if (owner->getKind() == Db::TYPE_CLASS_UNION)
            field->setCondition(field->getId());
        owner->addField(field);
        return field;
    }

    // The text that reading one field prints, for example ".{id:42}" for a field with id 42.
    // Longer reads are expected as these pieces joined from the outside in.
    static std::string read(const FieldPointer& field) { return ".{id:" + std::to_string(field->getId()) + "}"; }

    // Turns a path into plain numbers, outermost field first, so that it compares with the
    // expected lists and a mismatch shows ids rather than pointers.
    static std::vector<std::int32_t> ids(const ImportVelb::FieldPath& path)
    {
        std::vector<std::int32_t> result;
        for (const FieldPointer& field : path)
            result.push_back(field->getId());
        return result;
    }

    // The order of these members matters. The importer creates its database file inside target,
    // and database is taken from the importer, so each needs the one before it. Destruction runs
    // backwards: the types go first, the scratch directory last.
    const ScratchDirectory target;
    ImportVelb importer{Testing::created(target.path() / "out.db")};
    const Rc::Pointer<Db::Database> database{importer.getDiagDatabase()};
    std::vector<TypePointer> made;
};

// Top { n; s: S { a; t: T { x } }; u: U (union) { y; v: V { z } } }
TEST_F(ReferencesTest, MemberSearchesFindTheFirstMatchAndKeepThePathToIt)
{
    const TypePointer top = type("Top");
    const TypePointer s = type("S");
    const TypePointer t = type("T");
    const TypePointer u = type("U", Db::TYPE_CLASS_UNION);
    const TypePointer v = type("V");
    const FieldPointer n = number(top, "n");
    const FieldPointer a = number(s, "a");
    const FieldPointer x = number(t, "x");
    const FieldPointer tField = holding(s, "t", t);
    const FieldPointer sField = holding(top, "s", s);
    const FieldPointer y = number(u, "y");
    const FieldPointer z = number(v, "z");
    const FieldPointer vField = holding(u, "v", v);
    const FieldPointer uField = holding(top, "u", u);
    // A second x after the first: the first one in field order is found.
    const TypePointer later = type("Later");
    // This x lies one level below Top, while the expected one lies two levels down, through s and
    // t. Finding the deeper one shows that a member is searched to its end before the next member
    // is tried.
    number(later, "x");
    holding(top, "later", later);

    // For findFieldPath the path names only the members passed through and leaves out the field
    // found: "x" gives s, t. The deep column is null for y and z because findFieldDeep does not
    // enter the union u.
    const struct {
        const char* name;
        FieldPointer path;                   // findFieldPath's field
        std::vector<std::int32_t> members;   // and its path
        FieldPointer deep;                   // findFieldDeep's field
    } cases[] = {
        {"n", n, {}, n},
        {"a", a, {sField->getId()}, a},
        {"x", x, {sField->getId(), tField->getId()}, x},
        {"y", y, {uField->getId()}, nullptr},
        {"z", z, {uField->getId(), vField->getId()}, nullptr},
        {"absent", nullptr, {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImportVelb::FieldPath path;
        EXPECT_EQ(importer.findFieldPath(top, name(c.name), path), c.path);
        EXPECT_EQ(ids(path), c.members);
        EXPECT_EQ(importer.findFieldDeep(top, name(c.name)), c.deep);
    }
    // Names are compared byte for byte.
    ImportVelb::FieldPath path;
    EXPECT_FALSE(importer.findFieldPath(top, name("N"), path));
}

// A struct that holds itself, and 31 levels of structs each holding the
// next twice: every type is entered once, so an absent name is answered
// at once and a present one by the first path.
TEST_F(ReferencesTest, MemberSearchesEnterNoTypeTwice)
{
    // Without a record of the types already entered, searching Self for an absent name would
    // follow "again" forever.
    const TypePointer self = type("Self");
    number(self, "a");
    holding(self, "again", self);
    ImportVelb::FieldPath path;
    EXPECT_FALSE(importer.findFieldPath(self, name("absent"), path));
    EXPECT_TRUE(path.empty());
    EXPECT_FALSE(importer.findFieldDeep(self, name("absent")));

    // There are 32 types, L0 to L31, but two ways down at each of 31 steps, so 2^31 or about two
    // billion routes lead to the last one. A search that entered types repeatedly would in
    // practice not finish here.
    constexpr int depth = 31;
    std::vector<TypePointer> levels;
    for (int level = 0; level <= depth; ++level)
        levels.push_back(type(std::string("L").append(std::to_string(level)).c_str()));
    const FieldPointer leaf = number(levels.back(), "leaf");
    std::vector<std::int32_t> firstPath;
    for (int level = 0; level < depth; ++level) {
        // Each "first" is added before its "second", so the first route in field order uses
        // "first" at all 31 steps, and these ids are the path expected for leaf.
        firstPath.push_back(holding(levels[level], "first", levels[level + 1])->getId());
        holding(levels[level], "second", levels[level + 1]);
    }
    EXPECT_FALSE(importer.findFieldPath(levels.front(), name("absent"), path));
    EXPECT_FALSE(importer.findFieldDeep(levels.front(), name("absent")));
    EXPECT_EQ(importer.findFieldPath(levels.front(), name("leaf"), path), leaf);
    EXPECT_EQ(ids(path), firstPath);
    path.clear();
    // With all the levels on the stack, the climb starts a search at each enclosing type too, so
    // repeated work between those searches would also show up here.
    Stack enclosing(levels.begin(), levels.end());
    EXPECT_FALSE(importer.findFieldPathInEnclosing(name("absent"), path, enclosing));
    EXPECT_FALSE(importer.findFieldInEnclosing(name("absent"), enclosing));
    EXPECT_EQ(enclosing.size(), levels.size());
}

// Outer { n; m: M { k; w: W (union) { q } } ; uo: UO (union) { r } }
// around Mid { p; mu: MU (union) { y } }, the current type Inner inside.
class EnclosingTest : public ReferencesTest {
protected:
    // The types are already built by their initializers below when this body runs; it adds the
    // fields in the order the searches will meet them. The stack runs from the outermost type to
    // the innermost, so Mid at the back is climbed to first. Inner is not on it.
    EnclosingTest()
    {
        n = number(outer, "n");
        k = number(m, "k");
        q = number(w, "q");
        wField = holding(m, "w", w);
        mField = holding(outer, "m", m);
        r = number(uo, "r");
        holding(outer, "uo", uo);
        p = number(mid, "p");
        y = number(mu, "y");
        holding(mid, "mu", mu);
        own = number(inner, "own");
        enclosing = {outer, mid};
    }

    const TypePointer outer = type("Outer");
    const TypePointer m = type("M");
    const TypePointer w = type("W", Db::TYPE_CLASS_UNION);
    const TypePointer uo = type("UO", Db::TYPE_CLASS_UNION);
    const TypePointer mid = type("Mid");
    const TypePointer mu = type("MU", Db::TYPE_CLASS_UNION);
    const TypePointer inner = type("Inner");
    FieldPointer n, k, q, wField, mField, r, p, y, own;
    Stack enclosing;
};

// Both searches run over the same cases. Unlike findFieldPath, these paths end with the field
// found: "k" gives m, k. The level count says how many enclosing types were climbed, 1 for Mid and
// 2 for Outer.
TEST_F(EnclosingTest, EnclosingSearchesClimbTheStackAndLinkTheTypesClimbed)
{
    const struct {
        const char* name;
        FieldPointer withPath;             // findFieldPathInEnclosing's field
        std::vector<std::int32_t> path;    // its path
        std::size_t levels;
        FieldPointer deep;                 // findFieldInEnclosing's field
        bool midLinked;                    // Mid gets Outer as its parent
    } cases[] = {
        {"p", p, {p->getId()}, 1, p, false},
        // Unions are not entered at the first level below an enclosing type.
        {"y", nullptr, {}, 0, nullptr, false},
        {"r", nullptr, {}, 0, nullptr, false},
        {"n", n, {n->getId()}, 2, n, true},
        {"k", k, {mField->getId(), k->getId()}, 2, k, true},
        // Further down they are, except by the struct-only search.
        {"q", q, {mField->getId(), wField->getId(), q->getId()}, 2, nullptr, true},
        {"own", nullptr, {}, 0, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool structsOnly : {false, true}) {
            // A hit in Outer leaves Mid linked to it, so the link is removed before each search;
            // otherwise a later case could see the link of an earlier one.
            mid->setReferencedType(none);
            ImportVelb::FieldPath path;
            std::size_t levels = 0;
            const FieldPointer found = structsOnly
                                           ? importer.findFieldInEnclosing(name(c.name), enclosing, &path, &levels)
                                           : importer.findFieldPathInEnclosing(name(c.name), path, enclosing, &levels);
            const FieldPointer expected = structsOnly ? c.deep : c.withPath;
            EXPECT_EQ(found, expected);
            EXPECT_EQ(ids(path), expected ? c.path : std::vector<std::int32_t>{});
            EXPECT_EQ(levels, expected ? c.levels : 0u);
            // The condition groups as (expected && c.midLinked), so a miss must leave Mid without
            // a parent. For "q" the struct-only search finds nothing and therefore links nothing,
            // although the other search does link.
            EXPECT_EQ(mid->getRecord().parentTypeId, expected && c.midLinked ? outer->getId() : none);
            // The searches receive the stack itself and must hand it back unchanged, whether they
            // find the field or not.
            EXPECT_EQ(enclosing, (Stack{outer, mid}));
            EXPECT_EQ(outer->getRecord().parentTypeId, none);
        }
    }
    ImportVelb::FieldPath path;
    Stack empty;
    EXPECT_FALSE(importer.findFieldPathInEnclosing(name("n"), path, empty));
    EXPECT_FALSE(importer.findFieldInEnclosing(name("n"), empty));
}

// Each ".^" in the expected text steps out to one parent frame, and the member reads follow. For
// "q" that is two steps, Inner to Mid to Outer, then m, w and q. Inner gets Mid as its parent only
// when the read leaves Inner, so "own" and "absent" leave it unlinked.
TEST_F(EnclosingTest, ReferencesReadThroughMembersAndParentFrames)
{
    const struct {
        const char* name;
        std::string read;
        std::int32_t parent; // Inner's parent afterwards
    } cases[] = {
        {"own", read(own), none},
        {"p", ".^" + read(p), mid->getId()},
        {"n", ".^.^" + read(n), mid->getId()},
        {"k", ".^.^" + read(mField) + read(k), mid->getId()},
        {"q", ".^.^" + read(mField) + read(wField) + read(q), mid->getId()},
        {"absent", "null", none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only Inner is reset; Mid keeps whatever parent the earlier cases gave it.
        inner->setReferencedType(none);
        ImportVelb::FieldPath path;
        EXPECT_EQ(printed(importer.resolveFieldReference(name(c.name), inner, enclosing, path)), c.read);
        EXPECT_TRUE(path.empty());
        EXPECT_EQ(inner->getRecord().parentTypeId, c.parent);
        EXPECT_EQ(enclosing, (Stack{outer, mid}));
    }

    // A type with another parent gets no read from outside; its own fields
    // it still reads.
    ImportVelb::FieldPath path;
    // p lives in Mid, but a step out of Inner would now lead to Outer, so no correct read exists.
    // The existing parent must also survive the failed attempt. Once the parent is Mid again, the
    // same name resolves.
    inner->setReferencedType(outer->getId());
    EXPECT_EQ(printed(importer.resolveFieldReference(name("p"), inner, enclosing, path)), "null");
    EXPECT_EQ(inner->getRecord().parentTypeId, outer->getId());
    EXPECT_TRUE(path.empty());
    EXPECT_EQ(printed(importer.resolveFieldReference(name("own"), inner, enclosing, path)), read(own));
    inner->setReferencedType(mid->getId());
    EXPECT_EQ(printed(importer.resolveFieldReference(name("p"), inner, enclosing, path)), ".^" + read(p));

    // Nor through a holder without id.
    inner->setReferencedType(none);
    // The parent link is stored as a type id, so a holder without one cannot be linked to and the
    // reference is refused.
    mid->setId(none);
    EXPECT_EQ(printed(importer.resolveFieldReference(name("p"), inner, enclosing, path)), "null");
    EXPECT_EQ(inner->getRecord().parentTypeId, none);
}

// Misses are remembered for converted types only: a struct still being
// converted, reached below a member, may get the field later.
TEST_F(ReferencesTest, ATypeStillBeingConvertedIsSearchedAgain)
{
    const TypePointer s = type("S");
    const TypePointer holder = type("H");
    const FieldPointer sField = holding(holder, "s", s);
    const TypePointer current = type("C");
    holding(current, "h", holder);
    // Being on the stack is what marks S as still under conversion, while H, which holds it, is
    // not on the stack.
    Stack enclosing{s};
    ImportVelb::FieldPath path;
    EXPECT_EQ(printed(importer.resolveFieldReference(name("late"), current, enclosing, path)), "null");

    const FieldPointer late = number(s, "late");
    // A new type D asks through the same H, so a miss remembered for H from the first lookup would
    // wrongly give "null". S is also an enclosing type, yet the expected read goes h, s, late
    // without any ".^": the type's own members are tried before the enclosing ones.
    const TypePointer next = type("D");
    const FieldPointer hField = holding(next, "h", holder);
    EXPECT_EQ(printed(importer.resolveFieldReference(name("late"), next, enclosing, path)),
              read(hField) + read(sField) + read(late));
}

// The number passed with the path is the count of parent steps put in front. Building the
// expression empties the path, which is why the second call returns null even though it asks for
// two steps. Nested makeGetFieldExpression calls print the inner read first.
TEST_F(ReferencesTest, PathExpressionsChainTheirReads)
{
    const TypePointer top = type("Top");
    const TypePointer s = type("S");
    const FieldPointer a = number(s, "a");
    const FieldPointer sField = holding(top, "s", s);
    ImportVelb::FieldPath path{sField, a};
    EXPECT_EQ(printed(ImportVelb::makeFieldPathExpression(path, 1)), ".^" + read(sField) + read(a));
    EXPECT_TRUE(path.empty());
    EXPECT_EQ(printed(ImportVelb::makeFieldPathExpression(path, 2)), "null");
    EXPECT_EQ(printed(ImportVelb::makeGetFieldExpression(a, ImportVelb::makeGetFieldExpression(sField))),
              read(sField) + read(a));
}

// -- Operator tables ------------------------------------------------------

TEST(ImportVelbOperators, ConditionAndOperationOperatorsGiveTheirOpcodes)
{
    // Indexed by operator. Read with the texts in the next test, operators 0 to 5 mean <, <=, ==,
    // !=, >= and >: operator 0 gives opcode 18, which prints "7 < 2". Operators 6 and 7, like
    // those outside the table, give 0.
    const std::int32_t conditions[] = {18, 21, 17, 20, 22, 19, 0, 0};
    for (std::int32_t op = 0; op < 8; ++op)
        EXPECT_EQ(ImportVelb::conditionOpcode(op), conditions[op]) << op;
    EXPECT_EQ(ImportVelb::conditionOpcode(8), 0);
    EXPECT_EQ(ImportVelb::conditionOpcode(-1), 0);

    // Opcode 0 means that the function id decides, which is how operators 5 and 6 become min and
    // max. An unknown operator therefore has to give -1, since 0 is already taken.
    const struct {
        std::int32_t opcode;
        std::int32_t functionId;
    } operations[] = {{5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {0, 3}, {0, 4}, {-1, 0}};
    for (std::int32_t op = 0; op < 8; ++op) {
        // No row expects 77, so the check below proves that the function id is written for each
        // operator, including the unknown one.
        std::int32_t functionId = 77;
        EXPECT_EQ(ImportVelb::operationOpcode(op, functionId), operations[op].opcode) << op;
        EXPECT_EQ(functionId, operations[op].functionId) << op;
    }
    std::int32_t functionId = 77;
    EXPECT_EQ(ImportVelb::operationOpcode(-1, functionId), -1);
}

TEST(ImportVelbOperators, OperatorExpressionsOfEachOpcode)
{
    const auto constant = [](std::int32_t value) -> Rc::Pointer<Db::Vm::Expression> {
        return Rc::Heap<Db::Vm::CastExpression>::create(value, Db::Vm::typeI);
    };
    // The null rows probe the edges: 10 and 16 lie between the arithmetic opcodes 5 to 9 and the
    // comparisons 17 to 22, and 23 lies just past them. The -1 that operationOpcode gives for an
    // unknown operator also ends as null here, as does opcode 0 with a function id other than 3 or
    // 4.
    const struct {
        std::int32_t opcode;
        std::int32_t functionId;
        const char* text;
    } cases[] = {
        {5, 0, "7 + 2"},      {6, 0, "7 - 2"},      {7, 0, "7 * 2"},     {8, 0, "7 / 2"},  {9, 0, "7 % 2"},
        {17, 0, "7 == 2"},    {18, 0, "7 < 2"},     {19, 0, "7 > 2"},    {20, 0, "7 != 2"}, {21, 0, "7 <= 2"},
        {22, 0, "7 >= 2"},    {0, 3, "min(7, 2)"},  {0, 4, "max(7, 2)"}, {1, 0, "null"},   {10, 0, "null"},
        {16, 0, "null"},      {23, 0, "null"},      {-1, 0, "null"},     {0, 12, "null"},  {0, -1, "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opcode);
        EXPECT_EQ(printed(ImportVelb::makeOperatorExpression(constant(7), constant(2), c.opcode, c.functionId)),
                  c.text);
    }
    // min and max take reals.
    EXPECT_EQ(ImportVelb::makeOperatorExpression(constant(7), constant(2), 0, 3)->getType(), Db::Vm::typeF);
    // A missing operand on either side gives no expression, tried once with an arithmetic opcode
    // and once with a comparison, so a failed operand carries through to the result.
    EXPECT_FALSE(ImportVelb::makeOperatorExpression(nullptr, constant(2), 5, 0));
    EXPECT_FALSE(ImportVelb::makeOperatorExpression(constant(7), nullptr, 17, 0));
}

} // namespace
