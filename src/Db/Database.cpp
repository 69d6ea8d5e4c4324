/*
 * Takes the page size at construction and throws when a page could not hold the header: 727 fails,
 * 728 passes.
 */
#include "Db/Database.h"

#include "Lang/Exception.h"
#include "Lang/Throw.h"

namespace Db {

Database::Database(std::uint32_t pageSize) : m_pageSize(pageSize)
{
    if (pageSize < headerBytes)
        LANG_THROW("Db::Database::Database", Lang::Exception("Database block size specified too small"));
}

Database::~Database() = default;

void Database::onCreate() {}

void Database::onFinalRelease() {}

} // namespace Db
