#include "Targets/ByteCodeTarget.h"

#include "Db/Vm/Code/Word.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Db::Vm::Word;

int libFuzzerCalls = 0;

// Stands for libFuzzer's own mutations: counts the calls, changes nothing.
std::size_t countingMutate(std::uint8_t*, std::size_t size, std::size_t)
{
    ++libFuzzerCalls;
    return size;
}

struct Bound {
    std::size_t inputWords; // the input the mutator is given
    std::size_t maxSize;    // libFuzzer's bound
};

// Every call that draws pieces (seeds 0 and 1 modulo 4) makes its words
// within both bounds, at the pieces' own or at a tighter -max_len, from an
// empty, a small and a full input; the other calls are libFuzzer's.
TEST(ByteCodeMutator, PiecesFillUpToTheBoundAndNeverFallBack)
{
    const std::size_t full = Fuzz::maxPiecesInput / sizeof(Word);
    for (const Bound bound : {Bound{0, 4096}, Bound{12, 4096}, Bound{full, 4096}, Bound{full, 4096 * 4},
                              Bound{40, 512}, Bound{64, 512}}) {
        const std::size_t most = std::min(bound.maxSize, Fuzz::maxPiecesInput);
        std::size_t largest = 0;
        for (unsigned int seed = 0; seed < 800; ++seed) {
            std::vector<std::uint8_t> data(std::max(bound.maxSize, bound.inputWords * sizeof(Word)));
            const Word filler = Word::instruction(1, 0x10, 0, 7); // a constant pushed
            for (std::size_t k = 0; k < bound.inputWords; ++k)
                std::memcpy(data.data() + k * sizeof(Word), &filler, sizeof(Word));
            libFuzzerCalls = 0;
            const std::size_t size = Fuzz::mutateByteCode(data.data(), bound.inputWords * sizeof(Word), bound.maxSize,
                                                          seed, &countingMutate);
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", input " << bound.inputWords << " words, max "
                                            << bound.maxSize);
            ASSERT_EQ(libFuzzerCalls, seed % 4 > 1 ? 1 : 0);
            if (seed % 4 > 1)
                continue;
            ASSERT_LE(size, most);
            ASSERT_EQ(size % sizeof(Word), 0u);
            if (seed % 4 == 0) {
                ASSERT_GE(size, sizeof(Word));
                Word first{};
                std::memcpy(&first, data.data(), sizeof first);
                ASSERT_EQ(first.opcode(), 0) << "a new word set opens with its output type tag";
            }
            largest = std::max(largest, size);
        }
        // The bound is reached, not kept far below.
        EXPECT_GT(largest, most * 3 / 4);
    }
}

} // namespace
