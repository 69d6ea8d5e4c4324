#include "Db/Vm/Text/Scanner.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <tuple>

namespace {

using Db::Vm::Location;

// Lexes text to its end and checks the scanner's promises: the end comes
// within length + 1 calls and stays, and no location goes back (by line,
// then by column): a token starts where an earlier one ended or later, and
// the end keeps the last match's location. The sanitizer build catches any
// read past the copy.
void lexToEnd(const std::string& text)
{
    Db::Vm::Scanner scanner(text.c_str());
    Location location{1, 1, 1, 1};
    Lang::Atom value;
    auto previous = std::make_tuple(1, 1);
    std::size_t calls = 0;
    for (;;) {
        const int code = scanner.lex(value, location);
        ++calls;
        const auto first = std::make_tuple(location.first_line, location.first_column);
        const auto last = std::make_tuple(location.last_line, location.last_column);
        ASSERT_GE(last, previous) << text;
        if (code == 0)
            break;
        ASSERT_GE(first, previous) << text;
        previous = last;
        ASSERT_LE(calls, text.size()) << text;
    }
    ASSERT_EQ(scanner.lex(value, location), 0) << text;
}

TEST(ScannerFuzz, RandomBytesAlwaysReachTheEnd)
{
    // Pieces that start long matches which may fail and back up.
    static const char* const pieces[] = {
        "'", "\"", "\\", "/*", "*/", "//", "@", "@index", "@count", "0x", "0", "7", "9", ".", "e", "E+",
        "u", "U", "l", "i64", "I64", "f", "L", "\n", " ", "\x80", "\xff", "<", ">", "=", "%", ":", "a",
    };
    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> length(0, 40);
    std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> byte(1, 255);
    std::uniform_int_distribution<int> coin(0, 3);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        for (int n = length(random); n > 0; --n) {
            if (coin(random) == 0)
                text += static_cast<char>(byte(random));
            else
                text += pieces[piece(random)];
        }
        lexToEnd(text);
    }
}

TEST(ScannerFuzz, EveryPrefixOfTheEdgeCasesReachesTheEnd)
{
    static const char* const texts[] = {
        "0x1.5 1..2 5.e+2 1.5E 0x1g 123lI64 123uu 0x100000000ui64 017i64",
        "/* a */ x /* b */ /* a\n// c\n'a'b' \"a\\\"b\" \"a\\\\\" L'x' L\"y\"",
        ".a[.b].@index.@count @size <%<::>%> ... ->= <<= >>= --1",
    };
    for (const char* text : texts) {
        const std::string whole = text;
        for (std::size_t n = 0; n <= whole.size(); ++n)
            lexToEnd(whole.substr(0, n));
    }
}

} // namespace
