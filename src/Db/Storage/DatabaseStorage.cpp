#include "Db/Storage/DatabaseStorage.h"

#include "Db/Storage/Catalogue.h"

namespace Db {

System::Path DatabaseStorage::getPath() const
{
    return m_pBlockFile ? m_pBlockFile->getFileName() : System::Path();
}

void DatabaseStorage::registerBuiltinRecords()
{
    const auto add = [this](std::int32_t tableId, const auto& records) {
        m_builtinRecords[tableId].push_back({records, sizeof records});
    };
    add(3, builtinTypeRecords);
    add(5, builtinEnumValueRecords);
    add(4, builtinFieldRecords);
    add(11, builtinUnitRecords);
    add(6, builtinDescriptionRecords);
    add(7, builtinCategoryRecords);
}

} // namespace Db
