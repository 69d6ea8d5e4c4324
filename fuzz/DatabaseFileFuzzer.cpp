// The libFuzzer entry point; the corpus replay test calls the same target.

#include "Targets/DatabaseFileTarget.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::runDatabaseFile(data, size);
    return 0;
}
