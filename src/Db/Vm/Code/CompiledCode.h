#pragma once

#include "Db/Vm/Code/Word.h"

#include <bitset>
#include <cstdint>
#include <set>
#include <vector>

namespace Db::Vm {

// Reads of byte code as the compiler emits it: instructions, each followed by
// its 64-bit immediate or, for a switch, its case values.

// The registers the code loads (register loads, byte 7).
std::set<int> loadedRegisters(const std::vector<Word>& code);

// The most values the stack holds on any path through the code, which starts
// on an empty stack; the code's jumps go forward.
std::int32_t maxStackDepth(const std::vector<Word>& code);

// Whether some path through the code, which starts with no register stored,
// loads a register before storing it.
bool loadsUnsetRegister(const std::vector<Word>& code);

// The registers that some path through the code, which starts with the
// registers of stored stored, loads before storing them.
std::set<int> unsetLoads(const std::vector<Word>& code, const std::bitset<256>& stored);

} // namespace Db::Vm
