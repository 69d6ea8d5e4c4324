/*
 * Pins down the layout of the 8-byte instruction word: opcode, control byte, a 16-bit operand and
 * a 32-bit operand, in little-endian order. The same bytes are looked at through raw memory,
 * through the readers and through the setters, so the three views have to agree. The cell number
 * derived from opcode, type and form must stay inside the tables or be refused.
 */
#include "Db/Vm/Code/Word.h"

#include "Lang/OutOfRangeException.h"
#include "Support/Thrown.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

using Db::Vm::Word;

namespace {

// Copies the object's memory, so the tests see the stored order. The copy takes sizeof word bytes
// into an array of 8, so Word must not grow.
std::array<std::uint8_t, 8> bytesOf(const Word& word)
{
    std::array<std::uint8_t, 8> bytes{};
    std::memcpy(bytes.data(), &word, sizeof word);
    return bytes;
}

// The bytes all differ, so a swapped pair shows up. Being constexpr, it can be used in the
// static_asserts below.
constexpr Word sample = Word::instruction(0x1B, 0x31, 0xA1B2, 0xC3D4E5F6);

} // namespace

TEST(Word, StoredBytesAreLittleEndianInFileOrder)
{
    EXPECT_EQ(bytesOf(sample), (std::array<std::uint8_t, 8>{0x1B, 0x31, 0xB2, 0xA1, 0xF6, 0xE5, 0xD4, 0xC3}));
    EXPECT_EQ(bytesOf(Word::ofBits(0x0807060504030201)), (std::array<std::uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(Word::ofBits(0xFEDCBA9876543210).bits(), 0xFEDCBA9876543210u);
    EXPECT_EQ(sample.bits(), 0xC3D4E5F6A1B2311Bu);
}

TEST(Word, ReadersTakeTheirFields)
{
    static_assert(sample.opcode() == 0x1B);
    static_assert(sample.operandType() == 1);
    static_assert(sample.operand16() == 0xA1B2);
    static_assert(sample.operand32() == 0xC3D4E5F6);
    // The same 16 bits read as signed: 0xFFFF is an offset of -1.
    static_assert(Word::instruction(25, 0x10, 0xFFFF).offset16() == -1);

    const struct {
        std::uint8_t control;
        std::uint8_t form;
    } forms[] = {{0x00, 0}, {0x21, 1}, {0x12, 2}, {0x30, 3}};
    // The two form bits count in swapped order: 0x20 gives form 1 and 0x10 gives form 2.
    for (const auto& f : forms)
        EXPECT_EQ(Word::instruction(1, f.control).form(), f.form) << int(f.control);
}

TEST(Word, CellIsOpcodeTypeAndForm)
{
    EXPECT_EQ(Word::instruction(0, 0x00).cell(), 0u);
    // An opcode has 12 cells, 4 forms for each of 3 types. Opcode 5 with control 0x12 is type 2
    // and form 2, so its cell is 60 + 8 + 2 = 70. The highest is 31 * 12 + 2 * 4 + 3 = 383.
    EXPECT_EQ(Word::instruction(5, 0x12).cell(), 5u * 12 + 2 * 4 + 2);
    EXPECT_EQ(Word::instruction(1, 0x21).cell(), 12u + 4 + 1);
    EXPECT_EQ(Word::instruction(31, 0x32).cell(), 383u);
}

TEST(Word, CellRefusesWordsOutsideTheTables)
{
    // Each would otherwise land in another opcode's cell or past the table.
    const Word outside[] = {
        Word::instruction(32, 0x00), Word::instruction(255, 0x00), Word::instruction(0, 0x03),
        Word::instruction(1, 0x0F),  Word::instruction(5, 0x40),   Word::instruction(5, 0x80),
        Word::instruction(31, 0xF2),
    };
    // Type 3 on opcode 0, for example, would compute to 12, which is the first cell of opcode 1.
    for (const Word& word : outside)
        EXPECT_EQ(word.cell(), Db::Vm::cellCount) << int(word.opcode()) << " " << int(word.bytes[1]);
}

TEST(Word, SettersStoreLittleEndianAndChain)
{
    Word word{};
    word.setI16(1, -2);
    EXPECT_EQ(word.bytes[2], 0xFE);
    EXPECT_EQ(word.bytes[3], 0xFF);
    EXPECT_EQ(word.offset16(), -2);

    Word built{};
    // The index counts in units of the value's width: setU16(3) writes bytes 6 and 7, setU8(4)
    // writes byte 4. Byte 5 is not set and stays 0.
    built.setU8(0, 31).setU8(1, 0x02).setU8(4, 7).setU16(3, 0xBEEF).setU16(1, 0x1234);
    EXPECT_EQ(bytesOf(built), (std::array<std::uint8_t, 8>{31, 0x02, 0x34, 0x12, 7, 0, 0xEF, 0xBE}));
    // Index 0 covers the opcode and the control byte: 0x0119 stores 0x19 and then 0x01.
    Word& same = built.setI16(0, 0x0119);
    EXPECT_EQ(&same, &built);
    EXPECT_EQ(built.opcode(), 0x19);
}

TEST(Word, SetterOutOfRangeThrowsAndChangesNothing)
{
    // Eight bytes hold four 16-bit values, so 4 and 8 are the first indexes refused.
    const struct {
        const char* function;
        std::uint32_t which;
        void (*call)(Word&, std::uint32_t);
    } cases[] = {
        {"Db::Vm::Word::setI16", 4, [](Word& w, std::uint32_t which) { w.setI16(which, -1); }},
        {"Db::Vm::Word::setU16", 4, [](Word& w, std::uint32_t which) { w.setU16(which, 0xFFFF); }},
        {"Db::Vm::Word::setU8", 8, [](Word& w, std::uint32_t which) { w.setU8(which, 0xFF); }},
        {"Db::Vm::Word::setU8", 0xFFFFFFFF, [](Word& w, std::uint32_t which) { w.setU8(which, 0xFF); }},
    };
    for (const auto& c : cases) {
        Word word = sample;
        const std::string message = "which (" + std::to_string(c.which) + ") out of range";
        EXPECT_EQ(Testing::thrown<Lang::OutOfRangeException>([&] { c.call(word, c.which); }),
                  Testing::Thrown(message, c.function));
        EXPECT_EQ(word, sample) << c.function;
    }
}
