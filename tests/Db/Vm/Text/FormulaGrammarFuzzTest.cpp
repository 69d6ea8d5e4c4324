/*
 * Feeds the formula parser random and cut-off input and checks only the shape of the outcome, not
 * which texts are accepted. Both tests hand their strings to parseOnce, which builds a new reader
 * and scanner for each, so no parse sees messages left by another.
 */
#include "Db/Vm/Text/FormulaGrammar.h"

#include "Db/Vm/Text/RecordingReader.h"
#include "Db/Vm/Text/Scanner.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>

namespace {

// Parses text and checks the parser's promises: a result of 0, 1 or 2, and
// exactly one message for 1 and 2, none for 0.
void parseOnce(const std::string& text)
{
    Testing::RecordingReader reader;
    Db::Vm::Scanner scanner(text.c_str());
    const int result = yyparse(reader, scanner);
    ASSERT_TRUE(result >= 0 && result <= 2) << text;
    ASSERT_EQ(reader.errors.size(), result == 0 ? 0u : 1u) << text;
}

TEST(FormulaGrammarFuzz, RandomTokenSoupsAndBytesGiveOneResultAndAtMostOneMessage)
{
    static const char* const pieces[] = {
        ".", "a", "\"s\"", "1", "2.5", "'c'", "(", ")", "[", "]", "?", ":", "+", "-", "*", "/", "%", "<<",
        ">>", "<", ">", "<=", ">=", "==", "!=", "&", "^", "|", "&&", "||", "~", "!", ",", "sizeof", "defined",
        "switch", "{", "}", "case", "default", ";", ".^", ".@index", ".@count", "int", "--", "=", " ",
    };
    // The fixed seed makes a failing run repeatable with the same standard library.
    std::mt19937 random(1216);
    std::uniform_int_distribution<int> length(0, 30);
    std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
    // Zero is left out because the scanner takes a C string, which would end there; int is drawn
    // because the distribution does not accept character types.
    std::uniform_int_distribution<int> byte(1, 255);
    for (int round = 0; round < 3000; ++round) {
        std::string soup;
        std::string bytes;
        for (int n = length(random); n > 0; --n) {
            soup += pieces[piece(random)];
            bytes += static_cast<char>(byte(random));
        }
        parseOnce(soup);
        parseOnce(bytes);
    }
}

TEST(FormulaGrammarFuzz, EveryTruncationOfAnAcceptedTextGivesOneResult)
{
    static const char* const texts[] = {
        "switch(.s){case 1: .a[.i].b; case 2: f(.x, 2) ? 'c' : -1.5; default: (t).x;}",
        "!sizeof .a.^.@count && \"T\".\"v\" || defined (X) << 2 | ~.@index",
    };
    for (const char* text : texts) {
        const std::string whole = text;
        // The bound is inclusive, so both the empty prefix and the whole text are parsed.
        for (std::size_t n = 0; n <= whole.size(); ++n)
            parseOnce(whole.substr(0, n));
    }
}

} // namespace
