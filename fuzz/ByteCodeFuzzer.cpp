// The libFuzzer entry point; the corpus replay test calls the same target.

#include "Targets/ByteCodeTarget.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::runByteCode(data, size);
    return 0;
}

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

// Word sets made of pieces beside libFuzzer's own mutations.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed)
{
    return Fuzz::mutateByteCode(data, size, maxSize, seed, &LLVMFuzzerMutate);
}
