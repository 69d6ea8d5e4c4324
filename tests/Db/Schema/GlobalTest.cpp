// Globals: the value read from its blocks, set through the record view and
// written back with its row.

#include "Db/Schema/Global.h"
#include "Db/Tables/Database.h"
#include "Db/View/Record.h"
#include "Lang/Exception.h"
#include "Lang/NullPointerException.h"
#include "Rc/Heap.h"

#include "GlobalFixture.h"
#include "Support/Thrown.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using Testing::nameOf;
using Testing::thrown;

// The blockId of a row that locates no blocks.
constexpr std::uint32_t noBlock = 0xFFFFFFFF;

// Adds to the fixture a global whose value varies in length and a way to compare a value as plain
// bytes.
class GlobalTest : public Testing::GlobalFixture {
protected:
    // A global of a zero-terminated text, its type cached under 2000002.
    Rc::Pointer<Db::Global> textGlobal()
    {
        // The global has no id until its commit gives it one. The value's length follows the text,
        // terminator included, which lets the tests grow and shrink it.
        const Rc::Pointer<Db::Global> global = newGlobal("Text");
        global->setType(storedStruct("TextHolder", 2000002, Testing::Builtin::Char8Array));
        return global;
    }

    // The value's bytes.
    static std::string valueOf(Db::Global& global)
    {
        // The length is in bits and is rounded up to whole bytes: 64 bits give 8 bytes, and 1 to 8
        // bits give one.
        const Bit::Buffer bits = global.getValue();
        return std::string(reinterpret_cast<const char*>(bits.data()), (bits.length() + 7) / 8);
    }
};

TEST_F(GlobalTest, WithoutTypeThereIsNoValueAndNothingIsWritten)
{
    const Rc::Pointer<Db::Global> global = newGlobal("Nothing");
    // Both counters are taken before the commit, so that a stray row or a block handed out for
    // nothing would show.
    const std::uint32_t rows = storedRows();
    const std::uint32_t next = nextBlock();
    EXPECT_FALSE(global->getRecord());
    EXPECT_EQ(global->getValue().length(), 0u);
    EXPECT_FALSE(global->commit());
    EXPECT_EQ(storedRows(), rows);
    EXPECT_EQ(nextBlock(), next);
    EXPECT_EQ(global->getId(), Db::noId);
    // Reading a missing value gives an empty buffer, but setting one goes through the record
    // pointer, which is null without a type, and so throws.
    EXPECT_EQ(thrown<Lang::NullPointerException>([&] { global->setValue(0, Lang::Atom(std::int32_t{1})); }),
              Testing::Thrown("NULL class Db::Record pointer", "Rc::Pointer<class Db::Record>::operator ->"));
}

TEST_F(GlobalTest, WithoutDatabaseTheTypeCannotBeAskedForAndNothingIsWritten)
{
    const Rc::Pointer<Db::Global> global = Rc::Heap<Db::Global>::create(nullptr);
    // The type has to be looked up in the database, so asking for it without one throws instead of
    // answering null.
    EXPECT_EQ(thrown<Lang::NullPointerException>([&] { global->getType(); }),
              Testing::Thrown("NULL class Db::Database * pointer",
                              "Mem::CheckedPointer<class Db::Database>::operator ->"));
    // A type handed in directly needs no lookup: the record can be built in memory, and only the
    // commit depends on a database.
    global->setType(m_schema.builtin(Testing::Builtin::Uint32));
    EXPECT_TRUE(global->getRecord());
    EXPECT_FALSE(global->commit());
}

TEST_F(GlobalTest, TheTypeIsAskedForByItsIdAndHeld)
{
    // row is a copy, so editing it below leaves the temporary global untouched.
    Db::GlobalRecord row = newGlobal("Typed")->getRow();
    row.typeId = Testing::Builtin::Uint32;
    const Rc::Pointer<Db::Global> global = Rc::Heap<Db::Global>::create(row, m_database);
    const Rc::Pointer<Db::Type> type = global->getType();
    ASSERT_TRUE(type);
    EXPECT_EQ(Testing::textOf(type->getName()), "Uint32");
    // The second call must answer with the same object, not an equal one.
    EXPECT_EQ(global->getType().get(), type.get());

    // An id that no type has gives a null pointer, not an exception.
    row.typeId = 5000000;
    EXPECT_FALSE(Rc::Heap<Db::Global>::create(row, m_database)->getType());
}

TEST_F(GlobalTest, TheStateValueIsStoredInANewBlockAndItsRow)
{
    const Rc::Pointer<Db::Type> stateType = storedStruct("StateRecord", 2000001, Testing::Time64);
    const Rc::Pointer<Db::Global> state = newGlobal("State", 1000001);
    state->setType(stateType);
    state->setValue(0, Lang::Atom(std::int32_t{0}));
    m_globals->addGlobal(state);

    // Read before the commit, because the value's run is expected to start at the next block to be
    // handed out.
    const std::uint32_t block = nextBlock();
    ASSERT_TRUE(state->commit());
    const Db::GlobalRecord row = storedRow(1000001);
    EXPECT_EQ(row.id, 1000001);
    EXPECT_EQ(Testing::textOf(row.name), "State");
    EXPECT_EQ(row.typeId, 2000001);
    EXPECT_EQ(row.blockId, block);
    // The member is a Time64, so 64 bits are stored although the value was set from a 32-bit
    // integer.
    EXPECT_EQ(row.length, 64u);
    EXPECT_EQ(row.descId, Db::noId);
    // The whole block is compared: the 8 bytes of the value are zero and the 504 after them must
    // be too.
    EXPECT_EQ(fileBytes(block, 512), std::string(512, '\0'));

    // Rewritten in its block, the row updated in place.
    const std::uint32_t rows = storedRows();
    // Same length as before, so the commit may take neither a new row nor a new block.
    state->setValue(0, Lang::Atom(std::int32_t{0x0102}));
    const std::uint32_t next = nextBlock();
    ASSERT_TRUE(state->commit());
    EXPECT_EQ(storedRows(), rows);
    EXPECT_EQ(nextBlock(), next);
    EXPECT_EQ(storedRow(1000001).blockId, block);
    // Low byte first: 0x0102 is stored as 02 01. The ninth byte lies just past the value and must
    // stay zero. The explicit length is needed because the literal contains zero bytes.
    EXPECT_EQ(fileBytes(block, 9), std::string("\x02\x01\0\0\0\0\0\0\0", 9));

    // Read again from the row: the value from the block, the type by id.
    const Rc::Pointer<Db::Global> again = reread(1000001);
    // The row holds only the id 2000001; the type table's cache turns it back into the very object
    // the fixture stored there.
    EXPECT_EQ(again->getType().get(), stateType.get());
    EXPECT_EQ(valueOf(*again), std::string("\x02\x01\0\0\0\0\0\0", 8));
    // The record is made once and held, so repeated calls give one object and edits through it are
    // not lost.
    EXPECT_EQ(again->getRecord().get(), again->getRecord().get());
}

TEST_F(GlobalTest, AGlobalWithoutIdTakesTheNextApplicationId)
{
    // Created with noId; the commit assigns the id. In a new database the first is 1000001 and the
    // next one 1000002.
    const Rc::Pointer<Db::Global> first = newGlobal("First");
    first->setType(m_schema.builtin(Testing::Builtin::Uint32));
    ASSERT_TRUE(first->commit());
    EXPECT_EQ(first->getId(), 1000001);
    EXPECT_EQ(Testing::textOf(storedRow(1000001).name), "First");

    const Rc::Pointer<Db::Global> second = newGlobal("Second");
    second->setType(m_schema.builtin(Testing::Builtin::Uint32));
    ASSERT_TRUE(second->commit());
    EXPECT_EQ(second->getId(), 1000002);
}

TEST_F(GlobalTest, AValueWithoutBitsTakesNoBlocksAndReadsBackAsNone)
{
    const Rc::Pointer<Db::Global> global = newGlobal("Empty");
    global->setType(storedStruct("EmptyHolder", 2000001, Testing::Time64));
    // Setting the type is enough to get a record, even though no value has been set.
    ASSERT_TRUE(global->getRecord());
    const std::uint32_t rows = storedRows();
    ASSERT_TRUE(global->commit());
    // The row is written all the same, with its type but no run, so the global itself is not lost.
    EXPECT_EQ(storedRows(), rows + 1);
    const Db::GlobalRecord row = storedRow(global->getId());
    EXPECT_EQ(row.blockId, noBlock);
    EXPECT_EQ(row.length, 0u);
    EXPECT_EQ(row.typeId, 2000001);

    const Rc::Pointer<Db::Global> again = reread(global->getId());
    // With a length of 0 there is nothing to read, so no record is made even though the row names
    // a type.
    EXPECT_FALSE(again->getRecord());
    EXPECT_EQ(again->getValue().length(), 0u);
}

TEST_F(GlobalTest, AGrownValueMovesToANewRunAndAShorterOneStaysInItsRun)
{
    const Rc::Pointer<Db::Global> global = textGlobal();
    global->setValue(0, Lang::Atom("hello"));
    const std::uint32_t first = nextBlock();
    ASSERT_TRUE(global->commit());
    EXPECT_EQ(storedRow(global->getId()).blockId, first);
    // "hello" and its terminator are 6 bytes, 48 bits.
    EXPECT_EQ(storedRow(global->getId()).length, 48u);
    EXPECT_EQ(fileBytes(first, 6), std::string("hello", 6));

    // 601 bytes take two blocks at the end; the old run stays behind.
    const std::string long_(600, 'x');
    global->setValue(0, Lang::Atom(long_.c_str()));
    // 601 bytes do not fit the single 512-byte block held so far, so the value must move to the
    // end.
    const std::uint32_t second = nextBlock();
    ASSERT_TRUE(global->commit());
    EXPECT_EQ(storedRow(global->getId()).blockId, second);
    EXPECT_EQ(storedRow(global->getId()).length, 601u * 8);
    // A lower bound only: the run needs two blocks, and the check leaves room for the commit to
    // take more.
    EXPECT_GE(nextBlock(), second + 2);
    EXPECT_EQ(fileBytes(second, 601), long_ + std::string(1, '\0'));
    EXPECT_EQ(fileBytes(first, 6), std::string("hello", 6));

    // Shortened: the same run, the bytes it no longer covers zeroed.
    global->setValue(0, Lang::Atom("hi"));
    // "hi" with its terminator: 3 bytes, 24 bits.
    ASSERT_EQ(global->getValue().length(), 24u);
    const std::uint32_t next = nextBlock();
    ASSERT_TRUE(global->commit());
    EXPECT_EQ(nextBlock(), next);
    EXPECT_EQ(storedRow(global->getId()).blockId, second);
    EXPECT_EQ(storedRow(global->getId()).length, 24u);
    // Both blocks of the run are compared, so no 'x' of the longer text may remain: 2 letters and
    // 1022 zeros make 1024 bytes.
    EXPECT_EQ(fileBytes(second, 1024), std::string("hi", 2) + std::string(1022, '\0'));
    EXPECT_EQ(valueOf(*reread(global->getId())), std::string("hi", 3));
}

TEST_F(GlobalTest, ARowWithoutAUsableRunGetsANewOneRatherThanLosingTheValue)
{
    // A row that claims 64 bits but locates no run, or one past the blocks
    // handed out: the value goes into a new run.
    for (const std::uint32_t blockId : {noBlock, 1000000u}) {
        Db::GlobalRecord row = newGlobal("Claimed", 1000050)->getRow();
        row.blockId = blockId;
        row.length = 64;
        // Made without a database, so that setValue does not go and read the claimed run;
        // addGlobal below then supplies what the commit needs.
        const Rc::Pointer<Db::Global> global = Rc::Heap<Db::Global>::create(row, nullptr);
        global->setType(storedStruct("Claim", 2000001, Testing::Time64));
        global->setValue(0, Lang::Atom(std::int32_t{7}));
        m_globals->addGlobal(global);
        const std::uint32_t block = nextBlock();
        ASSERT_TRUE(global->commit()) << blockId;
        // On the second pass 1000050 already has a stored row from the first, which must now point
        // to the newer block.
        EXPECT_EQ(storedRow(1000050).blockId, block);
        EXPECT_EQ(fileBytes(block, 8), std::string("\x07\0\0\0\0\0\0\0", 8));
        // The next pass caches another "Claim" under the same id, so this one has to leave the
        // cache first.
        m_database->getTypeTable()->uncacheType(global->getType().get());
    }
}

TEST_F(GlobalTest, AStoredRunOutsideTheFileIsRefused)
{
    storedStruct("Outside", 2000001, Testing::Time64);
    // Block ids start at 0, so blocks - 1 is the last one a run may touch.
    const std::uint32_t blocks = m_database->getBlockFile()->getFileBlockCount();
    struct Case {
        std::uint32_t blockId;
        std::uint32_t length;
    };
    // 513 bytes need two blocks, so a run from the last block ends one too far. The length
    // 0xFFFFFFFF asks for 1048576 blocks; rounding it up to bytes in 32 bits would wrap, as adding
    // 7 gives 6, and make it look tiny.
    const Case cases[] = {
        {blocks, 64},                  // just past the end
        {blocks - 1, 513 * 8},         // its second block past the end
        {0x7FFFFFFF, 64},              // far away
        {0, 0xFFFFFFFF},               // longer than any file
    };
    for (const Case& c : cases) {
        Db::GlobalRecord row = newGlobal("Outside", 1000001)->getRow();
        row.typeId = 2000001;
        row.blockId = c.blockId;
        row.length = c.length;
        // Construction does not look at the run; the refusal comes when the value is first asked
        // for, inside thrown().
        const Rc::Pointer<Db::Global> global = Rc::Heap<Db::Global>::create(row, m_database);
        EXPECT_EQ(thrown<Lang::Exception>([&] { global->getRecord(); }),
                  Testing::Thrown("Global value lies outside the database file", "Db::Global::getRecord"))
            << c.blockId << " " << c.length;
    }
}

TEST_F(GlobalTest, ANewTypeGivesTheHeldValueItsView)
{
    const Rc::Pointer<Db::Global> global = newGlobal("Retyped");
    global->setType(storedStruct("Narrow", 2000001, Testing::Builtin::Uint8));
    global->setValue(0, Lang::Atom(std::int32_t{0x41}));
    const Rc::Pointer<Db::Record> value = global->getRecord();

    const Rc::Pointer<Db::Type> wide = storedStruct("Wide", 2000003, Testing::Builtin::Uint16);
    global->setType(wide);
    // The held record stays the same object and changes its type, so a caller that kept a pointer
    // to it sees the new view.
    EXPECT_EQ(global->getRecord().get(), value.get());
    EXPECT_EQ(value->getType().get(), wide.get());
    EXPECT_EQ(global->getRow().typeId, 2000003);

    // Taking the type away must also clear the id in the row, or a commit would store a type the
    // global no longer has.
    global->setType(nullptr);
    EXPECT_EQ(global->getRow().typeId, Db::noId);
}

TEST_F(GlobalTest, AStoredValueIsReadWithTheNewType)
{
    const Rc::Pointer<Db::Global> global = textGlobal();
    global->setValue(0, Lang::Atom("AB"));
    ASSERT_TRUE(global->commit());

    const Rc::Pointer<Db::Global> again = reread(global->getId());
    const Rc::Pointer<Db::Type> number = storedStruct("Number", 2000005, Testing::Builtin::Uint16);
    // Set before the first getRecord, so the stored bytes are never viewed as text in this global.
    again->setType(number);
    const Rc::Pointer<Db::Record> value = again->getRecord();
    ASSERT_TRUE(value);
    EXPECT_EQ(value->getType().get(), number.get());
    // The bytes 'A' and 'B' are 0x41 and 0x42; read low byte first they make 0x4241, which is
    // 16961.
    EXPECT_EQ(Testing::shown(Testing::member(value->getFrame(), "value")->getValue()), "16961");
}

TEST_F(GlobalTest, ATypeNotYetStoredIsWrittenBeforeTheRow)
{
    // The type has no id yet. Committing the global has to commit the type first, because the row
    // can only refer to it by id.
    const Rc::Pointer<Db::Type> type = m_schema.type(Db::TYPE_CLASS_STRUCT, "Unstored");
    type->addField(m_schema.field("value", Testing::Builtin::Uint16));
    const Rc::Pointer<Db::Global> global = newGlobal("Typed");
    global->setType(type);
    global->setValue(0, Lang::Atom(std::int32_t{7}));
    ASSERT_TRUE(global->commit());
    EXPECT_NE(type->getId(), Db::noId);
    EXPECT_FALSE(type->isModified());
    EXPECT_EQ(storedRow(global->getId()).typeId, type->getId());
    // The written type can be found under its new id as the same object, so later lookups do not
    // load a second copy.
    EXPECT_EQ(m_database->getTypeTable()->getType(type->getId()).get(), type.get());
}

TEST_F(GlobalTest, ATypeThatCannotBeWrittenKeepsTheRowUnwritten)
{
    // A member of a union type without discriminator refuses its commit.
    const Rc::Pointer<Db::Type> either = m_schema.type(Db::TYPE_CLASS_UNION, "Either");
    either->addField(m_schema.field("u", Testing::Builtin::Uint16));
    const Rc::Pointer<Db::Type> type = m_schema.type(Db::TYPE_CLASS_STRUCT, "Unwritable");
    type->addField(m_schema.field("value", Testing::Builtin::Uint16));
    type->addField(m_schema.field("choice", either));
    const Rc::Pointer<Db::Global> global = newGlobal("Refused");
    global->setType(type);
    global->setValue(0, Lang::Atom(std::int32_t{7}));
    const std::uint32_t rows = storedRows();
    // The type's refusal is passed on: the type stays modified, no row is added, and the global's
    // row keeps noId instead of naming a type that was not stored.
    EXPECT_FALSE(global->commit());
    EXPECT_TRUE(type->isModified());
    EXPECT_EQ(storedRows(), rows);
    EXPECT_EQ(global->getRow().typeId, Db::noId);
}

TEST_F(GlobalTest, AClosedDatabaseWritesNothing)
{
    const Rc::Pointer<Db::Global> global = newGlobal("Late");
    global->setType(m_schema.builtin(Testing::Builtin::Uint32));
    m_globals->addGlobal(global);
    // The fixture gives up its own reference before the tables are detached and released and the
    // files closed. From here on storedRow and storedRows cannot be used, as they go through
    // m_globals.
    m_globals = nullptr;
    m_database->detachOpenTables();
    m_database->releaseSystemTables();
    m_database->closeBlockFiles();
    EXPECT_FALSE(m_database->isOpen());
    // The global is still in memory with a type, so only the closed database makes the commit
    // answer false.
    EXPECT_FALSE(global->commit());
}

} // namespace
