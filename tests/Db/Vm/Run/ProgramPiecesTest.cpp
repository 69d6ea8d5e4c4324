// Word sets made of pieces (WordPieces.h), many of them reaching a step with
// a full stack on some path only: checked once they end as they end word by
// word, over no record view, a view whose reads all have whole-byte places,
// one inside a byte, views cut short inside y, inside p's array and inside
// w's last element, one moved to other bytes, and one whose x and y are
// NaNs, infinities, -0.0 and denormals.

#include "Db/Schema/Schema.h"
#include "Db/View/Frames.h"
#include "Db/Vm/Run/Program.h"
#include "Db/Vm/Run/RunOutcome.h"
#include "Db/Vm/Run/WordPieces.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t float64 = 12; // the built-in type id
constexpr std::int32_t int32 = 3;

TEST(ProgramPiecesTest, WordSetsOfPiecesRunAsWordByWord)
{
    const Rc::Pointer<Db::Database> database = Rc::Heap<Db::Database>::create(4096u);
    Testing::Schema schema{database.get()};
    namespace Builtin = Testing::Builtin;
    using Testing::withId;
    const Rc::Pointer<Db::Type> q = schema.type(Db::TYPE_CLASS_STRUCT, "Q");
    q->addField(withId(schema.field("y", Builtin::Uint32), 1));
    const Rc::Pointer<Db::Type> p = schema.type(Db::TYPE_CLASS_STRUCT, "P");
    p->addField(withId(schema.field("x", float64), 1));
    p->addField(withId(schema.field("k", Builtin::Int16), 2));
    const Rc::Pointer<Db::Field> e = withId(schema.field("e", Builtin::Uint8), 3);
    e->editRecord().count = 2;
    p->addField(e);
    p->addField(withId(schema.field("q", q), 4));
    const Rc::Pointer<Db::Type> type = schema.type(Db::TYPE_CLASS_STRUCT, "R");
    type->addField(withId(schema.field("lead", Builtin::Uint8), 1));
    type->addField(withId(schema.field("x", float64), 2));
    type->addField(withId(schema.field("y", float64), 3));
    type->addField(withId(schema.field("n", int32), 4));
    type->addField(withId(schema.field("p", p), 5));
    const Rc::Pointer<Db::Field> v = withId(schema.field("v", Builtin::Int8), 6);
    v->editRecord().count = 3;
    type->addField(v);
    const Rc::Pointer<Db::Field> w = withId(schema.field("w", float64), 7);
    w->editRecord().count = 2;
    type->addField(w);
    type->addField(withId(schema.field("f", Builtin::Float32), 8));
    type->addField(withId(schema.field("s", Builtin::Int8, 5), 10));
    type->addField(withId(schema.field("h", Builtin::Uint16, 12), 11));
    q->calculateLength();
    p->calculateLength();
    type->calculateLength();
    // 21 bytes to p, 16 in it, 3 of v, 16 of w, 4 of f, then s and h
    // sharing three bytes.
    std::vector<std::uint8_t> content(63);
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<std::uint8_t>(0x3B + 17 * i);
    const std::vector<std::uint8_t> other(content.rbegin(), content.rend());
    const Rc::Pointer<Db::ContextFrame> inside = Testing::recordFrame(type, content);
    inside->setBuffer(Bit::Buffer::fromBits(content.data(), 501, 3));
    const Rc::Pointer<Db::ContextFrame> cut = Testing::recordFrame(type, content);
    cut->setBuffer(cut->getBuffer().slice(0, 100, true));
    // Cut inside w's second element, and inside p.e.
    const Rc::Pointer<Db::ContextFrame> late = Testing::recordFrame(type, content);
    late->setBuffer(late->getBuffer().slice(0, 420, true));
    const Rc::Pointer<Db::ContextFrame> inP = Testing::recordFrame(type, content);
    inP->setBuffer(inP->getBuffer().slice(0, 260, true));
    const Rc::Pointer<Db::ContextFrame> moved = Testing::recordFrame(type, content);
    // x and y as NaNs of distinct payloads (quiet, signalling), infinities,
    // -0.0 and a denormal, a pair a word set.
    const std::uint64_t specialPairs[][2] = {{0x7FF8000000000001, 0xFFF8000000000002},
                                             {0x7FF0000000000003, 0x7FF80000DEADBEEF},
                                             {0x7FF0000000000000, 0xFFF0000000000000},
                                             {0x8000000000000000, 0x0000000000000001}};
    std::vector<std::vector<std::uint8_t>> specialContents;
    for (const auto& pair : specialPairs) {
        std::vector<std::uint8_t> bytes = content;
        std::memcpy(bytes.data() + 1, &pair[0], 8);
        std::memcpy(bytes.data() + 9, &pair[1], 8);
        specialContents.push_back(bytes);
    }
    const Rc::Pointer<Db::ContextFrame> special = Testing::recordFrame(type, content);
    const Rc::Pointer<Db::ContextFrame> views[] = {nullptr, Testing::recordFrame(type, content), inside, cut, late,
                                                   inP, moved, special};

    Testing::WordPieces pieces(101);
    int accepted = 0;
    int mismatches = 0;
    for (int set = 0; set < 6000; ++set) {
        const Testing::Code words = pieces.next();
        const Db::Vm::Program program(words);
        accepted += program.accepted() ? 1 : 0;
        for (const Rc::Pointer<Db::ContextFrame>& view : views) {
            if (view == moved)
                moved->setBuffer(Testing::bytesBuffer(set % 2 == 0 ? content : other));
            if (view == special)
                special->setBuffer(Testing::bytesBuffer(specialContents[static_cast<std::size_t>(set) % 4]));
            const std::string checked = Testing::runOutcomeOf(view, [&](Db::Vm::Evaluator& e) { e.run(program); });
            const std::string byWord = Testing::runOutcome(view, words, false);
            if (checked != byWord && ++mismatches <= 5)
                ADD_FAILURE() << "word set " << set << " (" << words.size() << " words): checked once " << checked
                              << ", word by word " << byWord;
        }
    }
    EXPECT_EQ(mismatches, 0);
    // Most sets pass the check, so the fast run is what is held to the words.
    EXPECT_GT(accepted, 2000);
}

} // namespace
