#include "Db/Storage/DatabaseStorage.h"

#include "Db/Storage/Catalogue.h"
#include "Db/Storage/StoredRowCheck.h"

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

void DatabaseStorage::checkStoredRow(const TableRecord& row) const
{
    if (m_pBlockFile && m_pCompanionBlockFile)
        StoredRowCheck(getPath(), m_pageSize, m_pBlockFile, m_pCompanionBlockFile).checkTableRow(row);
}

void DatabaseStorage::checkStoredRow(const IndexRecord& row) const
{
    if (m_pBlockFile && m_pCompanionBlockFile)
        StoredRowCheck(getPath(), m_pageSize, m_pBlockFile, m_pCompanionBlockFile).checkIndexRow(row);
}

void DatabaseStorage::checkIndexOfTable(const TableRecord& table, std::uint32_t recordBits,
                                        std::uint32_t keyBitOffset, std::uint32_t keyBits) const
{
    if (m_pBlockFile && m_pCompanionBlockFile)
        StoredRowCheck(getPath(), m_pageSize, m_pBlockFile, m_pCompanionBlockFile)
            .checkIndexOfTable(recordBits, keyBitOffset, keyBits, table);
}

} // namespace Db
