#include "Targets/ByteCodeTarget.h"

#include "Targets/FuzzInput.h"
#include "Targets/RunOutcome.h"
#include "Targets/WordBehaviour.h"

#include "Db/Vm/Run/WordPieces.h"

#include "Db/Vm/Code/Opcode.h"
#include "Db/Vm/Tree/CastExpression.h"
#include "Db/Vm/Tree/Compiler.h"
#include "Db/Vm/Tree/Decompiler.h"
#include "Lang/Exception.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace Fuzz {
namespace {

using Db::Vm::ExpressionPointer;
using Db::Vm::Word;

std::string print(const ExpressionPointer& tree)
{
    std::ostringstream stream;
    tree->print(stream);
    return stream.str();
}

// Whether the words, laid out the way the compiler writes them, decode to
// the tree they were compiled from: every instruction has a behaviour, and
// no switch is without cases. A tree the decompiler rebuilt from words whose
// types disagree with their operands' (a "%" over a double) compiles to words
// without a behaviour, which no reader of byte code decodes; and nothing
// marks the end of a case-less switch's default, so its decoding runs to the
// end of the words.
bool decodesBack(const std::vector<Word>& words)
{
    for (std::size_t at = 0; at < words.size();) {
        const Word& word = words[at];
        if (!hasBehaviour(word))
            return false;
        if (word.opcode() == static_cast<std::uint8_t>(Db::Vm::Opcode::switchCase)) {
            if (word.operand16() == 0)
                return false;
            at += 1 + std::size_t{word.operand16()};
        } else {
            at += word.form() == Db::Vm::formImm64 ? 2 : 1;
        }
    }
    return true;
}

// The tree the decompiler leaves on top of the stack for words, printed;
// nothing when it refuses the words, leaves the empty expression or a tree
// that cannot be printed (a node over the empty expression).
struct Decoded {
    ExpressionPointer tree; // the top entry
    std::string text;       // its formula text
};
std::optional<Decoded> decompile(const std::vector<Word>& words)
{
    try {
        Db::Vm::Decompiler decompiler(nullptr);
        decompiler.execute(words.data(), words.data() + words.size());
        Decoded decoded{decompiler.pop(), {}};
        if (!decoded.tree)
            return std::nullopt;
        decoded.text = print(decoded.tree);
        return decoded;
    } catch (const Lang::Exception&) {
        return std::nullopt;
    }
}

// The words the compiler writes decode, with nothing refused, to one tree.
Decoded decodeCompiled(const std::vector<Word>& words)
{
    try {
        Db::Vm::Decompiler decompiler(nullptr);
        decompiler.execute(words.data(), words.data() + words.size());
        if (decompiler.size() != 1)
            broken("the compiler's words decode to one tree");
        Decoded decoded{decompiler.pop(), {}};
        decoded.text = print(decoded.tree);
        return decoded;
    } catch (const Lang::Exception&) {
        broken("the decompiler accepts the compiler's words");
    }
}

std::vector<Word> compileDecoded(const Decoded& decoded)
{
    try {
        return Db::Vm::Compiler().compile(decoded.tree);
    } catch (const Lang::Exception&) {
        broken("the compiler compiles the tree its words decode to");
    }
}

// Whether the tree holds a cast to the type its operand already has, which
// compiling drops: the words then mean something else (the object of a field
// read can become a field read itself).
bool castsToOwnType(Db::Vm::Expression& node)
{
    bool found = false;
    if (const auto* cast = dynamic_cast<const Db::Vm::CastExpression*>(&node))
        found = cast->operand() && cast->operand()->getType() == cast->getType();
    node.forEachOperand([&found](ExpressionPointer& operand) { found = found || castsToOwnType(*operand); });
    return found;
}

// Decompiles the words and compiles the tree again. What the compiler writes
// is what the decompiler was built for: where they decode back, they decode
// to a tree that compiles to the same words, and so on from there. Only a
// cast the first compile drops may make its words decode to another tree.
// Words that ran to a value (ran) decode, where they decode, to a tree the
// compiler takes: a refusal is a fault, not a skip.
void roundTrip(const std::vector<Word>& words, const RunOutcome& ran)
{
    const std::optional<Decoded> decoded = decompile(words);
    if (!decoded)
        return;
    const bool dropsACast = castsToOwnType(*decoded->tree);
    std::vector<Word> compiled;
    try {
        compiled = Db::Vm::Compiler().compile(decoded->tree);
    } catch (const Lang::Exception& error) {
        if (ran.thrown.empty() && ran.top >= 0) {
            std::fprintf(stderr, "decoded as: %s\nrefused: %s\n", decoded->text.c_str(), error.what());
            broken("the tree of words that run compiles");
        }
        return; // a tree the evaluator could never run
    }
    if (!decodesBack(compiled))
        return;
    const Decoded second = decodeCompiled(compiled);
    const std::vector<Word> again = compileDecoded(second);
    if (again != compiled && !dropsACast) {
        std::fprintf(stderr, "decoded as: %s\n", second.text.c_str());
        broken("the compiler's words decode to a tree that compiles to the same words");
    }
    const Decoded third = decodeCompiled(again);
    if (compileDecoded(third) != again) {
        std::fprintf(stderr, "decoded as: %s\n", third.text.c_str());
        broken("the compiler's words decode to a tree that compiles to the same words");
    }
}

} // namespace

void runByteCode(const std::uint8_t* data, std::size_t size)
{
    if (size > maxInputSize)
        return;
    std::vector<Word> words(size / sizeof(Word));
    if (!words.empty())
        std::memcpy(words.data(), data, words.size() * sizeof(Word));
    roundTrip(words, checkedRunAgrees(nullptr, words));
}

std::size_t mutateByteCode(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned int seed,
                           Mutate mutate)
{
    const std::size_t most = std::min(maxSize, maxPiecesInput) / sizeof(Word);
    if (seed % 4 > 1 || most == 0)
        return mutate(data, size, maxSize);
    // Seeding the pieces' generator costs as much as a small piece: only
    // the calls that draw pieces pay for it.
    Testing::WordPieces pieces(seed);
    std::vector<Word> words;
    if (seed % 4 == 0) {
        words = pieces.next(most);
    } else {
        words.resize(std::min(size / sizeof(Word), most));
        if (!words.empty())
            std::memcpy(words.data(), data, words.size() * sizeof(Word));
        const std::vector<Word> fragment = pieces.fragment(most);
        std::size_t at = words.empty() ? 0 : (seed >> 2) % (words.size() + 1);
        // Past the bound the pieces take the place of as many words of the
        // input, from where they go in or, near the end, before it, so that
        // the input does not grow.
        const std::size_t over = words.size() + fragment.size() > most ? words.size() + fragment.size() - most : 0;
        at = std::min(at, words.size() - over);
        const auto from = words.begin() + static_cast<std::ptrdiff_t>(at);
        words.insert(words.erase(from, from + static_cast<std::ptrdiff_t>(over)), fragment.begin(), fragment.end());
    }
    std::memcpy(data, words.data(), words.size() * sizeof(Word));
    return words.size() * sizeof(Word);
}

} // namespace Fuzz
