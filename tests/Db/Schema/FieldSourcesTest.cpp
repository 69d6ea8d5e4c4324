// What stored fields and types name only by id: owners, value types, and the
// fields and formulas that give their run-time quantities, read back from a
// reopened database.

#include "Db/Schema/Field.h"
#include "Db/Schema/Formula.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Tables/Database.h"
#include "Db/Tables/SystemTables.h"
#include "Lang/NullPointerException.h"
#include "Rc/Heap.h"

#include "Db/View/Frames.h"
#include "Db/Vm/Code/Code.h"
#include "StoredDatabase.h"
#include "Support/StoredIds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using Testing::Code;
using Testing::immediateI;
using Testing::operator+;
using Testing::StoredDatabase;
using Testing::word;

namespace {

using Testing::none;
// The ids are written out here because the stored rows refer to each other by them, some to rows
// that are stored only later.
constexpr std::int32_t ownerId = 2000001; // struct T
constexpr std::int32_t frameId = 2000002; // struct Frame { frame; sub; }
constexpr std::int32_t unionId = 2000003; // union U { u0; }
constexpr std::int32_t countedId = 2000004; // struct Counted { n; data[formula]; }
constexpr std::int32_t nId = 2000011;     // T.n, the field every field source names
constexpr std::int32_t flagId = 2000012;  // T.flag, a Bool
constexpr std::int32_t frameFieldId = 2000021;
constexpr std::int32_t subframeFieldId = 2000022;
// The fixture stores no type rows for this id and the next, yet fields name them as value types
// and loading the first gives a type of id 5.
constexpr std::int32_t uint8Id = 5;
constexpr std::int32_t boolId = 0;
// No formula is stored under this id; it serves the count whose formula has no words.
constexpr std::int32_t unstoredFormulaId = 2000999;

// The word each formula of the fixture begins with, ahead of its instructions.
Code tag() { return word(0, 0); }

using FieldGetter = Rc::Pointer<Db::Field> (Db::Field::*)() const;
using FormulaGetter = Rc::Pointer<Db::Formula> (Db::Field::*)() const;
using Aim = void (*)(Db::FieldRecord&, std::int32_t);

// One source of a run-time quantity: the bits that name it, where its id
// goes, and its getter.
struct Source {
    // Doubles as the name of the member of T that is made for this source.
    const char* name;
    // Zero for the union choice field, which is what a choice means when no flag turns it into a
    // formula.
    std::int64_t flags;
    // Writes the id into the one record field this source uses. A field and a formula for the same
    // quantity share that field: both offset sources write r.offset, and only the flag tells how
    // the id is to be read.
    Aim aim;
    FieldGetter fieldGetter;     // null for a formula source
    FormulaGetter formulaGetter; // null for a field source
    // Such a member is stored with U as its value type instead of Uint8.
    bool unionTyped = false;     // the union choice asks a union-typed field
};

// The index of an entry gives its member's id and position, so the constructor and the tests must
// walk the table alike. Entry 0 is id 2000100 at position 2, after n and flag. One getter of each
// entry is null, and that decides whether the source names the field n or the formula. The
// synthetic formula has no record field of its own and is named through length.
const Source sources[] = {
    {"offset field", Db::FIELD_OFFSET_FIELD, [](Db::FieldRecord& r, std::int32_t id) { r.offset = id; },
     &Db::Field::getOffsetField, nullptr},
    {"offset formula", Db::FIELD_OFFSET_FORMULA, [](Db::FieldRecord& r, std::int32_t id) { r.offset = id; },
     nullptr, &Db::Field::getOffsetFormula},
    {"length field", Db::FIELD_LENGTH_FIELD, [](Db::FieldRecord& r, std::int32_t id) { r.length = id; },
     &Db::Field::getLengthField, nullptr},
    {"length formula", Db::FIELD_LENGTH_FORMULA, [](Db::FieldRecord& r, std::int32_t id) { r.length = id; },
     nullptr, &Db::Field::getLengthFormula},
    {"count field", Db::FIELD_COUNT_FIELD,
     [](Db::FieldRecord& r, std::int32_t id) { r.count = static_cast<std::uint32_t>(id); },
     &Db::Field::getCountField, nullptr},
    {"count formula", Db::FIELD_COUNT_FORMULA,
     [](Db::FieldRecord& r, std::int32_t id) { r.count = static_cast<std::uint32_t>(id); }, nullptr,
     &Db::Field::getCountFormula},
    {"count until", Db::FIELD_COUNT_UNTIL,
     [](Db::FieldRecord& r, std::int32_t id) { r.count = static_cast<std::uint32_t>(id); }, nullptr,
     &Db::Field::getCountUntilFormula},
    {"union choice field", 0, [](Db::FieldRecord& r, std::int32_t id) { r.descriminator = id; },
     &Db::Field::getDescriminatorField, nullptr, true},
    {"union choice formula", Db::FIELD_DESCRIMINATOR_FORMULA,
     [](Db::FieldRecord& r, std::int32_t id) { r.descriminator = id; }, nullptr,
     &Db::Field::getDescriminatorFormula, true},
    {"visibility field", Db::FIELD_VISIBLE_FIELD,
     [](Db::FieldRecord& r, std::int32_t id) { r.visibility = static_cast<std::uint32_t>(id); },
     &Db::Field::getVisibilityField, nullptr},
    {"visibility formula", Db::FIELD_VISIBLE_FORMULA,
     [](Db::FieldRecord& r, std::int32_t id) { r.visibility = static_cast<std::uint32_t>(id); }, nullptr,
     &Db::Field::getVisibilityFormula},
    {"validation field", Db::FIELD_VALIDATION_FIELD,
     [](Db::FieldRecord& r, std::int32_t id) { r.validation = static_cast<std::uint32_t>(id); },
     &Db::Field::getValidationField, nullptr},
    {"validation formula", Db::FIELD_VALIDATION_FORMULA,
     [](Db::FieldRecord& r, std::int32_t id) { r.validation = static_cast<std::uint32_t>(id); }, nullptr,
     &Db::Field::getValidationFormula},
    {"TTI formula", Db::FIELD_TTI_FORMULA,
     [](Db::FieldRecord& r, std::int32_t id) { r.tti = static_cast<std::uint32_t>(id); }, nullptr,
     &Db::Field::getTtiFormula},
    {"synthetic formula", Db::FIELD_SYNTHETIC, [](Db::FieldRecord& r, std::int32_t id) { r.length = id; },
     nullptr, &Db::Field::getSyntheticFormula},
};

// The id of the T member that stands for sources[i].
std::int32_t sourceMemberId(std::size_t i) { return 2000100 + static_cast<std::int32_t>(i); }

// Writes one set of types, fields and formulas as raw rows and reopens the file, so the tests
// start from ids alone and have to load the objects behind them. T carries a member for each entry
// of sources, members for the counts of a yes or no, and a clock; Frame, U and Counted support
// these cases.
class FieldSourcesTest : public ::testing::Test {
protected:
    FieldSourcesTest()
    {
        // The formula yields the constant 3. Its words are kept because the tests compare them
        // with the loaded instructions, and the count of Counted.data relies on its value.
        m_formulaWords = tag() + immediateI(3);
        m_formulaId = m_database.storeFormula(m_formulaWords);
        // The comparison and the addition differ only in the first argument of their last word, 17
        // against 5, so a different answer for them must come from that final instruction.
        m_comparisonId = m_database.storeFormula(tag() + immediateI(1) + word(17, 0x10, 0, 3));
        m_additionId = m_database.storeFormula(tag() + immediateI(1) + word(5, 0x10, 0, 3));

        Db::TypeRecord owner = StoredDatabase::typeRow(ownerId, Db::TYPE_CLASS_STRUCT, "T");
        // The type uses the same formula for its own length; the flag says that length holds a
        // formula id and not a size.
        owner.flags = Db::TYPE_LENGTH_FORMULA;
        owner.length = m_formulaId;
        store(owner);
        store(StoredDatabase::typeRow(frameId, Db::TYPE_CLASS_STRUCT, "Frame"));
        Db::TypeRecord choice = StoredDatabase::typeRow(unionId, Db::TYPE_CLASS_UNION, "U");
        // Makes T the parent of U, which the test of owners reads back; T itself names none.
        choice.parentTypeId = ownerId;
        store(choice);
        store(StoredDatabase::typeRow(countedId, Db::TYPE_CLASS_STRUCT, "Counted"));

        // Runs on through all members of T, so no two of them share a position.
        std::uint32_t position = 0;
        store(StoredDatabase::fieldRow(nId, ownerId, "n", uint8Id, position++));
        store(StoredDatabase::fieldRow(flagId, ownerId, "flag", boolId, position++));
        for (std::size_t i = 0; i < std::size(sources); ++i) {
            const Source& source = sources[i];
            Db::FieldRecord row = StoredDatabase::fieldRow(sourceMemberId(i), ownerId, source.name,
                                                           source.unionTyped ? unionId : uint8Id, position++);
            row.flags = source.flags;
            // Field sources name n and formula sources name the shared formula. With one target of
            // each kind, a test can expect the same object or the same words whichever source it
            // looks at.
            source.aim(row, source.fieldGetter != nullptr ? nId : m_formulaId);
            store(row);
        }
        // Counts of a yes or no: a Bool field, formulas ending in a
        // comparison, an addition, and without words.
        const struct {
            const char* name;
            std::int64_t flags;
            std::int32_t count;
        } counts[] = {{"by flag", Db::FIELD_COUNT_FIELD, flagId},
                      {"by comparison", Db::FIELD_COUNT_FORMULA, m_comparisonId},
                      {"by addition", Db::FIELD_COUNT_FORMULA, m_additionId},
                      {"by nothing", Db::FIELD_COUNT_FORMULA, unstoredFormulaId}};
        // Starts above the ids of the source members, which run from 2000100 by table index, and
        // below the clock at 2000300.
        std::int32_t id = 2000200;
        for (const auto& count : counts) {
            Db::FieldRecord row = StoredDatabase::fieldRow(id++, ownerId, count.name, uint8Id, position++);
            row.flags = count.flags;
            row.count = static_cast<std::uint32_t>(count.count);
            store(row);
        }
        Db::FieldRecord clock = StoredDatabase::fieldRow(2000300, ownerId, "clock", frameId, position++);
        clock.flags = Db::FIELD_TTI_SUBFRAME_NUMBER;
        // These two ids belong to members of Frame, the value type of clock, and not to members of
        // T. Looking them up in the owner would find nothing.
        clock.ttiFrame = frameFieldId;
        clock.ttiSubframe = subframeFieldId;
        store(clock);

        store(StoredDatabase::fieldRow(frameFieldId, frameId, "frame", uint8Id, 0));
        store(StoredDatabase::fieldRow(subframeFieldId, frameId, "sub", uint8Id, 1));
        store(StoredDatabase::fieldRow(2000031, unionId, "u0", uint8Id, 0));

        // Counted is laid out for five bytes of data: n in the first, then data at offset 8, which
        // is in bits, with its count taken from the formula and not from n.
        store(StoredDatabase::fieldRow(2000041, countedId, "n", uint8Id, 0));
        Db::FieldRecord data = StoredDatabase::fieldRow(2000042, countedId, "data", uint8Id, 1);
        data.flags = Db::FIELD_COUNT_FORMULA;
        data.count = static_cast<std::uint32_t>(m_formulaId);
        data.offset = 8;
        store(data);
        // From here on the tests see what was written to the file.
        m_database.reopen();
    }

    // A separate function because ASSERT_TRUE returns from where it stands, which a constructor
    // does not allow. A failed store ends only this call and the constructor goes on with later
    // rows, but GoogleTest then skips the test body.
    template <class Record>
    void store(const Record& record)
    {
        ASSERT_TRUE(m_database.store(record));
    }

    // Looks the type up by id; while a test holds the type, the owner reached from a field is the
    // same object.
    Rc::Pointer<Db::Type> type(std::int32_t id) { return m_database->getTypeTable()->getType(id); }
    // Reads the field from the field table by itself, not as a member of a loaded type. The object
    // differs from the owner's member with the same id, and the tests use it to compare the two
    // ways of finding a source.
    Rc::Pointer<Db::Field> loose(std::int32_t id) { return m_database->getFieldTable()->getField(id); }

    // Declared first, since the formulas are stored in it while the constructor runs.
    StoredDatabase m_database;          // the file, reopened once set up
    Code m_formulaWords;                // the words of the formula every formula source names
    std::int32_t m_formulaId = none;    // that formula
    std::int32_t m_comparisonId = none; // a formula ending in a comparison
    std::int32_t m_additionId = none;   // a formula ending in an addition
};

// Asks each source in two ways: through a member of the loaded owner and through the same row read
// alone. A field source gives the owner's own member in the first case and a separate object from
// the field table in the second. A formula source gives the shared formula in both. A repeated
// call has to return the same pointer, which shows that the loaded source is kept.
TEST_F(FieldSourcesTest, SourcesLoadByIdAndAreKept)
{
    const Rc::Pointer<Db::Type> owner = type(ownerId);
    ASSERT_TRUE(owner);
    // Fetched once as the object that the field sources of the members have to lead to.
    const Rc::Pointer<Db::Field> n = owner->findFieldById(nId);
    ASSERT_TRUE(n);
    for (std::size_t i = 0; i < std::size(sources); ++i) {
        const Source& source = sources[i];
        // Puts the name of the source into the message of a failure in this round, since the
        // checks below are shared by the whole table.
        SCOPED_TRACE(source.name);
        // A member of the loaded owner, and the same row read alone.
        const Rc::Pointer<Db::Field> member = owner->findFieldById(sourceMemberId(i));
        // Read anew in each round, so no source is kept in it from an earlier call.
        const Rc::Pointer<Db::Field> alone = loose(sourceMemberId(i));
        ASSERT_TRUE(member);
        ASSERT_TRUE(alone);
        if (source.fieldGetter != nullptr) {
            // The getter comes from the table as a pointer to member, hence the dereference and
            // the extra parentheses around the call.
            const Rc::Pointer<Db::Field> found = ((*member).*source.fieldGetter)();
            EXPECT_EQ(found, n); // the owner's own member
            EXPECT_EQ(((*member).*source.fieldGetter)(), found);
            const Rc::Pointer<Db::Field> read = ((*alone).*source.fieldGetter)();
            ASSERT_TRUE(read);
            EXPECT_EQ(read->getId(), nId); // from the field table
            // Same id but another object: a field read alone does not take its source from the
            // owner, even though the test holds that owner.
            EXPECT_NE(read, n);
        } else {
            for (const Rc::Pointer<Db::Field>& field : {member, alone}) {
                const Rc::Pointer<Db::Formula> found = ((*field).*source.formulaGetter)();
                ASSERT_TRUE(found);
                EXPECT_EQ(found->getId(), m_formulaId);
                EXPECT_EQ(found->getInstructions(), m_formulaWords);
                // The second call gives the same formula object and does not load a new one.
                EXPECT_EQ(((*field).*source.formulaGetter)(), found);
            }
        }
        // n names no source: every getter gives null.
        if (source.fieldGetter != nullptr)
            EXPECT_EQ(((*n).*source.fieldGetter)(), nullptr);
        else
            EXPECT_EQ(((*n).*source.formulaGetter)(), nullptr);
    }
}

// The frame and subframe of a clock are looked up inside its value type, so the result is the very
// member object of Frame.
TEST_F(FieldSourcesTest, TtiFieldsAreMembersOfTheValueType)
{
    const Rc::Pointer<Db::Type> owner = type(ownerId);
    const Rc::Pointer<Db::Field> clock = owner->findFieldByName(Testing::nameOf("clock"));
    ASSERT_TRUE(clock);
    // Once getType has been called the clock has its value type, and the lookups below go through
    // it.
    const Rc::Pointer<Db::Type> frame = clock->getType();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->getId(), frameId);
    EXPECT_EQ(clock->getTtiFrameField(), frame->findFieldById(frameFieldId));
    EXPECT_EQ(clock->getTtiSubframeField(), frame->findFieldById(subframeFieldId));

    // Without its value type held the field table serves them.
    const Rc::Pointer<Db::Field> alone = loose(2000300);
    // getType has not been called on this field, so the two ids have to be looked up without
    // Frame's members. Only the ids are compared, as the objects need not be those of the type
    // above.
    ASSERT_TRUE(alone->getTtiFrameField());
    EXPECT_EQ(alone->getTtiFrameField()->getId(), frameFieldId);
    EXPECT_EQ(alone->getTtiSubframeField()->getId(), subframeFieldId);
}

// Follows the links by id in both directions a field has, up to its owner and across to its value
// type, and likewise from a type to its parent and its length formula.
TEST_F(FieldSourcesTest, OwnersAndValueTypesLoadById)
{
    const Rc::Pointer<Db::Type> owner = type(ownerId);
    const Rc::Pointer<Db::Field> alone = loose(nId);
    // Equal as pointers: the owner named by the stored parent id is the object the test already
    // holds, not a second copy of T.
    EXPECT_EQ(alone->getParentType(), owner);
    ASSERT_TRUE(alone->getType());
    EXPECT_EQ(alone->getType()->getId(), uint8Id);
    EXPECT_EQ(alone->getType(), alone->getType()); // kept
    EXPECT_EQ(type(unionId)->getParentType(), owner);
    // T was stored without a parent, and that gives null and not an error.
    EXPECT_EQ(owner->getParentType(), nullptr);

    // A type's length formula, kept once loaded.
    const Rc::Pointer<Db::Formula> length = owner->getLengthFormula();
    ASSERT_TRUE(length);
    EXPECT_EQ(length->getInstructions(), m_formulaWords);
    EXPECT_EQ(owner->getLengthFormula(), length);

    // Without a database a value type cannot be loaded.
    const Rc::Pointer<Db::Field> unbound = Db::Field::create(Testing::nameOf("x"), uint8Id);
    // The field names a value type by id but has no database to load it from, which is an error in
    // getType and loadType alike. An owner it does not name is simply null, as the last check
    // shows.
    EXPECT_THROW(unbound->getType(), Lang::NullPointerException);
    EXPECT_THROW(unbound->loadType(), Lang::NullPointerException);
    EXPECT_EQ(unbound->getParentType(), nullptr);
}

// A count is a yes or no when it comes from a Bool field or from a formula whose last instruction
// is a comparison. The other two show the limits: an addition gives a number, and a formula with
// no stored words answers false instead of failing.
TEST_F(FieldSourcesTest, CountsOfAYesOrNo)
{
    const Rc::Pointer<Db::Type> owner = type(ownerId);
    const struct {
        const char* name;
        bool yesOrNo;
    } cases[] = {{"by flag", true}, {"by comparison", true}, {"by addition", false}, {"by nothing", false}};
    for (const auto& c : cases) {
        const Rc::Pointer<Db::Field> field = owner->findFieldByName(Testing::nameOf(c.name));
        // The name is given with the failure because the loop runs the same checks for each count.
        ASSERT_TRUE(field) << c.name;
        EXPECT_EQ(field->isCountBoolean(), c.yesOrNo) << c.name;
    }
}

// Follows a stored count formula into the record view, where its value decides how many elements
// and how many bits the member covers.
TEST_F(FieldSourcesTest, TheRecordViewEvaluatesStoredFormulas)
{
    const Rc::Pointer<Db::Type> counted = type(countedId);
    // The first byte, 9, is n and is not the count. The formula gives 3, so data covers the bytes
    // 1, 2 and 3 and leaves the 4 outside.
    const Rc::Pointer<Db::ContextFrame> data =
        Testing::member(Testing::recordFrame(counted, {9, 1, 2, 3, 4}), "data");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->getCount(), 3u);
    // Lengths are in bits: three elements of 8 bits make 24.
    EXPECT_EQ(data->getLength(), 24u);
}

} // namespace
