#pragma once

// The converter's own list of known log items, which can give a log record
// its name in place of the legacy database's. The list is held sorted by
// code, so a code is found by halving.

#include <cstddef>
#include <cstdint>
#include <string>

namespace ImportVelkDb {

// One known log item. Held in memory only, never stored.
struct LogItemEntry {
    std::uint16_t code;    // the 16-bit log code
    std::uint32_t minSize; // smallest payload size
    std::uint32_t maxSize; // largest payload size; 0xFFFFFFFF for no maximum
    const char* name;      // zero-terminated name; never null
    std::uint32_t state;   // bits of the catalogue's LogInfoStateFlags
    std::uint32_t filter;  // bits of the catalogue's LogInfoFilterFlags; bit 31 is UNSUPPORTED
    std::uint32_t ordinal; // position in name order; 0 until prepared
};

// A run of entries: the first and one past the last.
struct LogItemView {
    LogItemEntry* first = nullptr; // the first entry
    LogItemEntry* last = nullptr;  // one past the last entry

    LogItemEntry* begin() const noexcept { return first; }
    LogItemEntry* end() const noexcept { return last; }
    std::size_t size() const noexcept { return static_cast<std::size_t>(last - first); }
    bool empty() const noexcept { return first == last; }
};

// Numbers the entries of view by name and then orders them by code:
// ordinals 0 to size - 1 follow the names compared byte by byte (equal names
// in their present order), then the entries are sorted by ascending code,
// equal codes keeping their order.
void prepareLogItems(LogItemView view);

// The built-in entries, prepared on the first call; every call gives the
// same view and sorts nothing again.
LogItemView logItemTable();

// The entry whose code is the low 16 bits of code, or null when view has none.
// REQUIRES: view is prepared (sorted by ascending code).
const LogItemEntry* findLogItem(LogItemView view, std::uint32_t code);

// The name of findLogItem(view, code), or "" when there is no such entry.
// REQUIRES: view is prepared.
std::string logItemName(std::uint32_t code, LogItemView view);

// The built-in entries in the order of their data, not prepared. Only
// logItemTable() uses it; it lives beside the data it points to.
LogItemView builtinLogItemData();

} // namespace ImportVelkDb
