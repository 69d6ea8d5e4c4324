#pragma once

#include <cstddef>
#include <cstdint>

namespace Fuzz {

// The most bytes of an input the mutator's pieces fill: enough for a burst to
// a full stack and the pieces around it, while an input of twice as many
// words costs more than twice as much to decompile and compile again.
inline constexpr std::size_t maxPiecesInput = 2048;

// The input as a run of 8-byte words (bytes past the last whole word are
// dropped), evaluated by a fresh evaluator without a record view, then
// decompiled without a database. Where the decompiler leaves a tree it can
// print, the tree is compiled again; where every compiled word has a
// behaviour and no switch is without cases, the words must decode to one
// tree that compiles to the same words again. Checks too that the
// evaluator's stack stays within its slots. Any outcome but success or a
// Lang::Exception escapes.
void runByteCode(const std::uint8_t* data, std::size_t size);

// The harness's mutator: with seed, either a new word set made of pieces
// (Testing::WordPieces: bursts that fill the stack on some path, stores and
// loads of registers, jumps and switches over pieces, ...), a few pieces put
// between two words of the input, or what mutate (libFuzzer's own mutator)
// makes of the input. The pieces make or grow an input only up to
// maxPiecesInput bytes (or maxSize, where it is less): a new set leaves out
// the pieces that would pass it, and past it the pieces put in take the
// place of words of the input. Returns the new size, at most maxSize.
using Mutate = std::size_t (*)(std::uint8_t* data, std::size_t size, std::size_t maxSize);
std::size_t mutateByteCode(std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned int seed,
                           Mutate mutate);

} // namespace Fuzz
