#include "ImportVelkDb/LogItemTable.h"

#include <array>

namespace ImportVelkDb {
namespace {

// The known log items, in the order of their data. The converter ships
// without their names, so every log record keeps its legacy name;
// supplying it means filling this array and nothing else.
std::array<LogItemEntry, 0> builtinLogItems{};

} // namespace

LogItemView builtinLogItemData()
{
    return {builtinLogItems.data(), builtinLogItems.data() + builtinLogItems.size()};
}

} // namespace ImportVelkDb
