#include "Targets/ByteCodeTarget.h"

#include "Targets/FuzzInput.h"

#include "Db/Vm/Evaluator.h"
#include "Lang/Exception.h"

#include <cstring>
#include <vector>

namespace Fuzz {

void runByteCode(const std::uint8_t* data, std::size_t size)
{
    if (size > maxInputSize)
        return;
    std::vector<Db::Vm::Word> words(size / sizeof(Db::Vm::Word));
    if (!words.empty())
        std::memcpy(words.data(), data, words.size() * sizeof(Db::Vm::Word));
    Db::Vm::Evaluator evaluator;
    try {
        evaluator.execute(words.data(), words.data() + words.size());
    } catch (const Lang::Exception&) {
        return; // the evaluator is only fit to be destroyed
    }
    const std::int32_t top = evaluator.topIndex();
    if (top < -1 || top >= Db::Vm::Evaluator::stackSize)
        broken("the stack stays within its slots");
    if (top >= 0)
        evaluator.topSlot();
}

} // namespace Fuzz
