/*
 * Checks that recursion over nested types stops at a fixed number of levels instead of exhausting
 * the stack. One test drives the counter directly; the other writes deep, circular and
 * count-linked schemas as raw rows, reopens the database and runs a series of walks over the top
 * type. That work happens in a child process on a small stack, so an overflow ends the child and
 * not the test run. The child prints one line per walk, and the parent compares the whole text,
 * which makes the order of the walks part of the expectation.
 */
#include "Db/Schema/NestingDepth.h"

#include "Db/Schema/Field.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/View/ContextFrame.h"
#include "Db/View/Record.h"
#include "Lang/Exception.h"
#include "Rc/Heap.h"

#include "Db/Schema/Schema.h"
#include "Db/Schema/StoredDatabase.h"
#include "Support/ChildProcess.h"
#include "Support/ScratchDirectory.h"
#include "Support/SmallStack.h"
#include "Support/Thrown.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Type ids run from 500000 to 501999 and field ids from 600000 to 601999 at the deepest, so the
// two ranges never meet. The descent walk also takes ids below firstType for built-in types.
constexpr std::int32_t firstType = 500000;
constexpr std::int32_t firstField = 600000;
// Far past the bound, and deeper than a small stack holds without one.
constexpr std::int32_t deep = 2000;
// Shared among 2000 levels this leaves about 131 bytes for each, too little for a recursion that
// goes all the way down.
constexpr std::size_t smallStack = 256 * 1024;

// Builds the stored names and the names in the expected messages alike, such as "S128".
std::string nameOf(const char* prefix, std::int32_t i)
{
    return prefix + std::to_string(i);
}

// Stored rows of a schema shape, written straight into the tables.
using Shape = std::function<void(Testing::StoredDatabase&)>;

// Types of kind numbered 0 to levels - 1, each with one member of the next;
// the last one's member is an Int32.
void chainOf(Testing::StoredDatabase& db, std::int32_t kind, const char* prefix, std::int32_t levels)
{
    for (std::int32_t i = 0; i < levels; ++i) {
        Db::TypeRecord type = Testing::StoredDatabase::typeRow(firstType + i, kind, nameOf(prefix, i).c_str());
        type.packing = 8;
        ASSERT_TRUE(db.store(type));
        // Refers to a type whose row is not stored until the next round; that works because rows
        // go straight into the tables. With 96 levels the last type is number 95 and holds the
        // Int32.
        const std::int32_t member = i + 1 < levels ? firstType + i + 1 : Testing::Builtin::Int32;
        ASSERT_TRUE(db.store(Testing::StoredDatabase::fieldRow(firstField + i, firstType + i, "m", member, 0)));
    }
}

// The walks a reader makes over the top type, each a line "walk: answer" or
// "walk: refused: message" on standard output.
void walkAll(const Rc::Pointer<Db::Type>& top)
{
    static const std::uint8_t zeros[8] = {};
    // A refusal becomes the walk's answer, so the walks after it still run. Only Lang::Exception
    // is caught; another kind of exception leaves walkAll.
    const auto walk = [](const char* name, const std::function<std::string()>& body) {
        std::string answer;
        try {
            answer = body();
        } catch (const Lang::Exception& e) {
            answer = std::string("refused: ") + e.what();
        }
        std::printf("%s: %s\n", name, answer.c_str());
    };
    walk("alignment", [&] { return std::to_string(top->getAlignment()); });
    walk("length", [&] { return std::to_string(top->getLengthInBits()); });
    walk("recursive", [&] { return std::to_string(top->isRecursive()); });
    walk("layout", [&] {
        top->calculateLength();
        return std::to_string(top->getRecord().length);
    });
    walk("record", [&] {
        const Rc::Pointer<Db::ContextFrame> frame =
            Rc::Heap<Db::Record>::create(top, Bit::Buffer::fromBits(zeros, 64, 0))
                ->getFrame();
        return std::to_string(frame->getLength());
    });
    walk("path", [&] {
        Rc::Pointer<Db::ContextFrame> frame =
            Rc::Heap<Db::Record>::create(top, Bit::Buffer::fromBits(zeros, 64, 0))
                ->getFrame();
        std::int32_t levels = 0;
        // The limit is needed for the ring, which has no last member: there the loop stops after
        // 2001 steps.
        for (; levels < deep + 1; ++levels) {
            Rc::Pointer<Db::ContextFrame> next = frame->getFieldAt(0, false);
            if (!next)
                break;
            frame = next;
        }
        return std::to_string(levels) + " " + std::to_string(frame->getPath().size());
    });
    // A reader stepping down member by member loads every level, and the
    // top type then holds them all.
    walk("descent", [&] {
        // Each step asks a single type for its member, so nothing nests and the walk passes the
        // bound: 2000 structures give 1999 steps, the last member being an Int32.
        Rc::Pointer<Db::Type> type = top;
        std::int32_t levels = 0;
        for (; levels < deep + 1; ++levels) {
            const Rc::Pointer<Db::Field> member = type->getFieldAt(0);
            if (!member || !member->getType() || member->getType()->getId() < firstType)
                break;
            type = member->getType();
        }
        return std::to_string(levels);
    });
    // Comes last because it invalidates the type the other walks read. A refusal by either call
    // ends up in the same line.
    walk("commit", [&] {
        top->invalidate();
        return std::to_string(top->commit());
    });
}

TEST(NestingDepth, OneBoundPerThreadSharedByBothForms)
{
    const Db::NameText name = Testing::nameOf("Deep");
    {
        std::vector<std::unique_ptr<Db::NestingDepth>> levels;
        // 127 levels through the throwing form leave exactly one for the other form. They sit
        // behind pointers so that all are held until the vector goes.
        for (std::uint32_t i = 0; i < Db::NestingDepth::maxLevels - 1; ++i)
            levels.push_back(std::make_unique<Db::NestingDepth>(name, "Db::Type::getAlignment"));
        const Db::NestingDepth last;
        EXPECT_TRUE(last.entered());
        EXPECT_EQ(Db::NestingDepth::levels(), 128u);
        // This form reports through entered() instead of throwing. Neither refused attempt may
        // count, so the level stays at 128.
        const Db::NestingDepth beyond;
        EXPECT_FALSE(beyond.entered());
        EXPECT_EQ(Testing::thrown<Lang::Exception>([&] { Db::NestingDepth refused(name, "Db::Type::commit"); }),
                  Testing::Thrown("Type \"Deep\" nests deeper than 128 levels", "Db::Type::commit"));
        EXPECT_EQ(Db::NestingDepth::levels(), 128u);
        // Another thread counts its own levels.
        std::uint32_t there = 0;
        // Starts from zero although this thread is full. The join comes before there is read, so
        // the two threads do not race for it.
        std::thread([&] {
            const Db::NestingDepth one(name, "Db::Type::invalidate");
            there = Db::NestingDepth::levels();
        }).join();
        EXPECT_EQ(there, 1u);
    }
    // Also shows that destroying the refused object gave back no level it had not taken; otherwise
    // the count would not return to exactly 0.
    EXPECT_EQ(Db::NestingDepth::levels(), 0u);
}

TEST(NestingDepth, EveryWalkOfADeepStoredSchemaAnswersOrIsRefused)
{
    struct Case {
        const char* what;
        Shape shape;
        std::string walks; // the lines of the walks
    };
    // level is the number of the type at which the walk was refused. Types 0 to 127 fill 128
    // levels, so most walks stop at 128, while layout and record stop one type earlier, at 127.
    const auto tooDeep = [](const char* prefix, std::int32_t level) {
        return "refused: Type \"" + nameOf(prefix, level) + "\" nests deeper than 128 levels\n";
    };
    const Case cases[] = {
        {"a chain of structures", [](Testing::StoredDatabase& db) { chainOf(db, Db::TYPE_CLASS_STRUCT, "S", deep); },
         "alignment: " + tooDeep("S", 128) + "length: " + tooDeep("S", 128) + "recursive: " + tooDeep("S", 128) +
             "layout: " + tooDeep("S", 127) + "record: " + tooDeep("S", 127) + "path: " + tooDeep("S", 128) +
             "descent: 1999\ncommit: " + tooDeep("S", 128)},
        // Three times what the converter makes.
        {"a chain of structures within the bound",
         [](Testing::StoredDatabase& db) { chainOf(db, Db::TYPE_CLASS_STRUCT, "S", 96); },
         "alignment: 32\nlength: 0\nrecursive: 0\nlayout: 0\nrecord: 0\npath: 96 388\ndescent: 95\ncommit: 1\n"},
        {"a chain of unions", [](Testing::StoredDatabase& db) { chainOf(db, Db::TYPE_CLASS_UNION, "U", deep); },
         "alignment: " + tooDeep("U", 128) + "length: " + tooDeep("U", 128) + "recursive: " + tooDeep("U", 128) +
             "layout: " + tooDeep("U", 127) + "record: " + tooDeep("U", 127) +
             "path: refused: Descriminator field is not set for U0\ndescent: 1999\ncommit: " + tooDeep("U", 128)},
        // Found as before: a type met again adds nothing to the alignment,
        // and the ring has no length; a reader may still step round it.
        {"a ring of two structures",
         [](Testing::StoredDatabase& db) {
             // 1 - i makes each type's member the other type: A holds B and B holds A.
             for (std::int32_t i = 0; i < 2; ++i) {
                 Db::TypeRecord type =
                     Testing::StoredDatabase::typeRow(firstType + i, Db::TYPE_CLASS_STRUCT, i == 0 ? "A" : "B");
                 type.packing = 8;
                 ASSERT_TRUE(db.store(type));
                 ASSERT_TRUE(db.store(
                     Testing::StoredDatabase::fieldRow(firstField + i, firstType + i, "m", firstType + 1 - i, 0)));
             }
         },
         "alignment: 1\nlength: 0\nrecursive: 1\nlayout: -1\nrecord: 0\npath: 2001 8007\ndescent: 2001\ncommit: 1\n"},
        // Each member counts its elements by the next one.
        {"a chain of count fields",
         [](Testing::StoredDatabase& db) {
             Db::TypeRecord type = Testing::StoredDatabase::typeRow(firstType, Db::TYPE_CLASS_STRUCT, "Counted");
             type.packing = 8;
             ASSERT_TRUE(db.store(type));
             // All fields sit in one structure, so types nest only once and the chain runs through
             // the counts: field i names the id of field i + 1, and the last is a plain Int32. The
             // record walk's 4294967295 is -1 read as an unsigned 32-bit number.
             for (std::int32_t i = 0; i < deep; ++i) {
                 Db::FieldRecord field = Testing::StoredDatabase::fieldRow(
                     firstField + i, firstType, nameOf("c", i).c_str(), Testing::Builtin::Int32,
                     static_cast<std::uint32_t>(i));
                 if (i + 1 < deep) {
                     field.flags |= Db::FIELD_COUNT_FIELD;
                     field.count = static_cast<std::uint32_t>(firstField + i + 1);
                 }
                 ASSERT_TRUE(db.store(field));
             }
         },
         "alignment: 32\nlength: 0\nrecursive: 0\nlayout: -1\nrecord: 4294967295\npath: 1 14\ndescent: 0\ncommit: 1\n"},
    };
    for (const Case& c : cases) {
        Testing::ScratchDirectory dir;
        // Everything from the first stored row to the last release runs on the small stack.
        const Testing::ChildResult result = Testing::runInChildBounded(dir.path(), 120, 0, [&] {
            // Stays 1 unless the top type is found and every walk has returned, so a schema that
            // did not load cannot pass as an empty answer.
            int status = 1;
            Testing::runOnStack(smallStack, [&] {
                Testing::StoredDatabase db;
                c.shape(db);
                // Makes the walks load the types from their stored rows instead of meeting objects
                // left from the writing.
                db.reopen();
                if (const Rc::Pointer<Db::Type> top = db->getTypeTable()->getType(firstType)) {
                    walkAll(top);
                    status = 0;
                }
            });
            // Output to a pipe or file is buffered; flushing here gets the lines out however the
            // child ends.
            std::fflush(stdout);
            return status;
        });
        // A stack overflow would show here as a signal, apart from a failed status or a wrong
        // answer below.
        EXPECT_EQ(result.signal, 0) << c.what << ": " << result.errors;
        EXPECT_EQ(result.status, 0) << c.what << ": " << result.errors;
        EXPECT_EQ(result.out, c.walks) << c.what;
    }
}

} // namespace
