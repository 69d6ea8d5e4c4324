#pragma once

// The checks a record list makes of the values stored in its nodes before it
// uses them. Shared by the list and its iterators.

#include "Db/Storage/RecordList.h"

#include <cstdint>
#include <string>

namespace Db::Private {

// Throws Lang::Exception "Corrupt record list node <nodeId>" from function.
[[noreturn]] void throwCorruptNode(std::uint32_t nodeId, const Lang::FunctionName& function);

// The node's used bytes: at most payloadBytes, else corrupt. Throws
// Lang::NullPointerException "Cache Node pointer is NULL" for a page without
// bytes.
std::uint32_t checkedUsed(const RecordList::Node::ConstView& node, std::uint32_t nodeId, std::uint32_t payloadBytes,
                          const Lang::FunctionName& function);

// True when an entry passes at payload offset s of a node with used bytes in
// use: its size word lies inside them, its size e (without the deleted bit)
// holds 8 <= e <= recordBytes + 8 and s + e <= used, and its trailer holds s.
// sizeWord receives the entry's size word. Reads nothing outside used.
// REQUIRES: used lies inside the node's payload.
bool entryPasses(const RecordList::Node::ConstView& node, std::uint32_t s, std::uint32_t used,
                 std::uint32_t recordBytes, std::uint32_t& sizeWord);

} // namespace Db::Private
