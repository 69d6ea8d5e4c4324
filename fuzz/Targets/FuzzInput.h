#pragma once

// What every fuzz target shares: the bound on one input and the way a broken
// promise is reported.

#include <cstddef>
#include <stdexcept>

namespace Fuzz {

// Inputs above this are skipped, so that a slow input means a fault of the
// code and not a large input.
inline constexpr std::size_t maxInputSize = std::size_t{1} << 20;

// A promise of a reader that an input broke. It is no Lang::Exception, so
// that it escapes the targets: the fuzzer counts it as a crash, the corpus
// replay as a failed test.
[[noreturn]] inline void broken(const char* promise)
{
    throw std::logic_error(promise);
}

} // namespace Fuzz
