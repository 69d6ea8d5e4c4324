// The libFuzzer entry point; the corpus replay test calls the same target.

#include "Targets/FormulaTextTarget.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::runFormulaText(data, size);
    return 0;
}
