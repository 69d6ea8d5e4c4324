/*
 * Guards values read from record list pages before they serve as offsets or lengths. checkedUsed
 * settles a node's used count, and entryPasses then takes that count as its bound. The first
 * throws, while the second only answers false and leaves the choice of error to its caller.
 */
#include "Db/Storage/Private/RecordListChecks.h"

#include "Lang/Exception.h"
#include "Lang/NullPointerException.h"
#include "Lang/Throw.h"

namespace Db::Private {

void throwCorruptNode(std::uint32_t nodeId, const Lang::FunctionName& function)
{
    LANG_THROW(function, Lang::Exception("Corrupt record list node " + std::to_string(nodeId)));
}

std::uint32_t checkedUsed(const RecordList::Node::ConstView& node, std::uint32_t nodeId, std::uint32_t payloadBytes,
                          const Lang::FunctionName& function)
{
    if (node.bytes() == nullptr)
        LANG_THROW(function, Lang::NullPointerException(std::string("Cache Node pointer is NULL")));
    const std::uint32_t used = node.used();
    if (used > payloadBytes)
        throwCorruptNode(nodeId, function);
    return used;
}

bool entryPasses(const RecordList::Node::ConstView& node, std::uint32_t s, std::uint32_t used,
                 std::uint32_t recordBytes, std::uint32_t& sizeWord)
{
    // 64-bit sums: no stored value can wrap a bound.
    if (std::uint64_t{s} + 4 > used)
        return false;
    const std::uint32_t word = node.payloadWord(s);
    const std::uint32_t size = word & RecordList::Node::sizeMask;
    if (size < RecordList::Node::entryOverhead || size > std::uint64_t{recordBytes} + RecordList::Node::entryOverhead ||
        std::uint64_t{s} + size > used)
        return false;
    // With 10-byte records, the entry at s = 18 has size 18, so its trailer lies at 32 and must
    // hold 18.
    if (node.payloadWord(s + size - 4) != s)
        return false;
    // Set only on success, with the deleted bit kept for the caller to test.
    sizeWord = word;
    return true;
}

} // namespace Db::Private
