// The libFuzzer entry point; the corpus replay test calls the same target.

#include "Targets/ConverterTarget.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::runConverter(data, size);
    return 0;
}
