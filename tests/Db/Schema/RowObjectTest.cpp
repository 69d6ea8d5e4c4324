/*
 * Checks how the schema row classes start out: built from a stored row, they must hold the same
 * bytes and database pointer, and built with only a database, or with none, they must hold their
 * default values. The shared helpers compare raw memory, so a field that a constructor forgets
 * shows up without being named. No test here commits a row; the database object serves only as a
 * pointer to hand over and compare.
 */
#include "Db/Schema/Category.h"
#include "Db/Schema/EnumValue.h"
#include "Db/Schema/FieldPrinter.h"
#include "Db/Schema/Format.h"
#include "Db/Schema/Global.h"
#include "Db/Schema/TypePrinter.h"
#include "Db/Schema/Unit.h"
#include "Db/Tables/Database.h"
#include "Rc/Heap.h"
#include "Rc/Local.h"
#include "Support/StoredIds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

using Testing::none;

// Walks sizeof(Text) bytes rather than the text's length, so stale bytes behind the terminator
// fail too. This needs a type whose whole object is its character buffer.
template <class Text>
bool allZero(const Text& text)
{
    for (std::size_t i = 0; i < sizeof(Text); ++i)
        if (text.data()[i] != 0)
            return false;
    return true;
}

// The stored row of an object, whatever its accessor is called.
template <class T>
const auto& rowOf(const T& object)
{
    return object.getRecord();
}
// As a plain function it wins over the template for an equal match, so Global goes through
// getRow().
const Db::GlobalRecord& rowOf(const Db::Global& global) { return global.getRow(); }

// A row object made from a stored row copies all of its bytes and keeps the
// database it was made for.
template <class T, class Row>
void expectCopiedWhole()
{
    const Rc::Pointer<Db::Database> database = Rc::Heap<Db::Database>::create(4096u);
    Row stored;
    // Every byte, padding included, becomes 0xA5, so a member left at its default or skipped by
    // the copy differs in the memcmp below.
    std::memset(static_cast<void*>(&stored), 0xA5, sizeof stored);
    stored.id = 17;
    const Rc::Pointer<T> object = Rc::Heap<T>::create(stored, database);
    EXPECT_EQ(std::memcmp(&rowOf(*object), &stored, sizeof stored), 0) << Lang::typeName<T>();
    EXPECT_EQ(object->getDatabase(), database.get());
    // Printer ids are unsigned and the other ids signed; widening both to 64 bits lets one
    // comparison serve every row class.
    EXPECT_EQ(static_cast<std::int64_t>(object->getId()), 17);
}

TEST(RowObject, FromStoredRowCopiesEveryByte)
{
    expectCopiedWhole<Db::Category, Db::CategoryRecord>();
    expectCopiedWhole<Db::Format, Db::FormatRecord>();
    expectCopiedWhole<Db::Global, Db::GlobalRecord>();
    expectCopiedWhole<Db::Unit, Db::UnitRecord>();
    expectCopiedWhole<Db::TypePrinter, Db::TypePrinterRecord>();
    expectCopiedWhole<Db::FieldPrinter, Db::FieldPrinterRecord>();
    expectCopiedWhole<Db::EnumValue, Db::EnumValueRecord>();
}

TEST(RowObject, FromStoredRowWithoutDatabase)
{
    Db::UnitRecord stored{.id = 3, .name = "Hz"};
    const Rc::Pointer<Db::Unit> unit = Rc::Heap<Db::Unit>::create(stored, nullptr);
    EXPECT_EQ(unit->getDatabase(), nullptr);
    EXPECT_EQ(std::memcmp(&unit->getRecord(), &stored, sizeof stored), 0);
}

TEST(RowObject, NewCategory)
{
    const Rc::Pointer<Db::Database> database = Rc::Heap<Db::Database>::create(4096u);
    const Rc::Pointer<Db::Category> category = Rc::Heap<Db::Category>::create(database);
    const Db::CategoryRecord& r = category->getRecord();
    EXPECT_EQ(r.id, none);
    EXPECT_EQ(r.parent, none);
    EXPECT_EQ(r.descId, none);
    EXPECT_TRUE(allZero(r.name));
    EXPECT_EQ(category->getDatabase(), database.get());
}

TEST(RowObject, CategoryOnTheStack)
{
    Rc::Local<Db::Category> category(nullptr);
    // Editing the record gives the row no id: only parent changes, and getId() still reports none.
    category.editRecord().parent = 2;
    EXPECT_EQ(category.getRecord().parent, 2);
    EXPECT_EQ(category.getId(), none);
}

TEST(RowObject, NewFormatFillsWithBlankAndSeparatesWithComma)
{
    const Rc::Pointer<Db::Format> format = Rc::Heap<Db::Format>::create(nullptr);
    const Db::FormatRecord& r = format->getRecord();
    EXPECT_EQ(r.id, none);
    // Character codes: 32 is the blank and 44 the comma.
    EXPECT_EQ(r.fill, 32);
    EXPECT_EQ(r.separator, 44);
    EXPECT_EQ(r.width, 0);
    EXPECT_EQ(r.labelWidth, 0);
    EXPECT_EQ(r.precision, 0);
    EXPECT_EQ(r.elementsPerLine, 0);
    // The braces refuse a narrowing conversion, so this also requires at compile time that flags
    // fits a signed 64-bit value.
    EXPECT_EQ(std::int64_t{r.flags}, 0);
}

TEST(RowObject, NewGlobalHasNoStoredValue)
{
    const Rc::Pointer<Db::Database> database = Rc::Heap<Db::Database>::create(4096u);
    const Rc::Pointer<Db::Global> global = Rc::Heap<Db::Global>::create(database);
    const Db::GlobalRecord& r = global->getRow();
    EXPECT_EQ(r.id, none);
    EXPECT_EQ(r.typeId, none);
    EXPECT_EQ(r.descId, none);
    EXPECT_EQ(r.blockId, 0xFFFFFFFFu);
    EXPECT_EQ(r.length, 0u);
    EXPECT_TRUE(allZero(r.name));
    EXPECT_EQ(global->getDatabase(), database.get());
}

TEST(RowObject, NewUnitAndPrinters)
{
    const Rc::Pointer<Db::Unit> unit = Rc::Heap<Db::Unit>::create(nullptr);
    EXPECT_EQ(unit->getRecord().id, none);
    EXPECT_TRUE(allZero(unit->getRecord().name));
    // Pins the buffer size, and with it how many bytes the allZero check above has covered.
    EXPECT_EQ(sizeof unit->getRecord().name, 32u);

    // 0x80000000 is an ordinary printer id; a printer without id has 0xFFFFFFFF.
    const Rc::Pointer<Db::TypePrinter> typePrinter = Rc::Heap<Db::TypePrinter>::create(nullptr);
    EXPECT_EQ(typePrinter->getId(), 0xFFFFFFFFu);
    EXPECT_EQ(static_cast<std::uint32_t>(typePrinter->getRecord().id), 0xFFFFFFFFu);
    EXPECT_TRUE(allZero(typePrinter->getRecord().name));

    const Rc::Pointer<Db::FieldPrinter> fieldPrinter = Rc::Heap<Db::FieldPrinter>::create(nullptr);
    EXPECT_EQ(fieldPrinter->getId(), 0xFFFFFFFFu);
    EXPECT_TRUE(allZero(fieldPrinter->getRecord().name));
    EXPECT_EQ(sizeof fieldPrinter->getRecord().name, 256u);
}

TEST(RowObject, StoredPrinterIdReadsUnsigned)
{
    const Rc::Pointer<Db::FieldPrinter> printer =
        Rc::Heap<Db::FieldPrinter>::create(Db::FieldPrinterRecord{.id = none, .name = "hex"}, nullptr);
    // The record keeps the id signed, where none is the lowest 32-bit value, -2147483648. Read
    // unsigned, the same bits are 0x80000000, which for a printer is a real id and not the missing
    // one.
    EXPECT_EQ(printer->getId(), 0x80000000u);
}

} // namespace
