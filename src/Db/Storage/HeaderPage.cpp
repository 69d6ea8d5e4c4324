/*
 * Keeps the database header in a single page buffer that belongs to the object. The page must
 * first be bound to a block, by allocate for a new file or read for an existing one. After that,
 * load and store copy the header out of and into the buffer, and only write sends it to the file.
 */
#include "Db/Storage/HeaderPage.h"

#include "Lang/BufferCast.h"
#include "Lang/Exception.h"
#include "Lang/Throw.h"

#include <cassert>
#include <utility>

namespace Db {

namespace {

void requireBound(const System::Io::CacheBlock& page, const char* function)
{
    if (page.getId() == -1)
        LANG_THROW(function, Lang::Exception("Header page is not bound"));
}

} // namespace

// m_page is sized through m_pBlockFile, so that member must stay declared first.
HeaderPage::HeaderPage(Rc::Pointer<System::Io::BlockFile> blockFile)
    : m_pBlockFile((assert(blockFile), std::move(blockFile))),
      m_page(m_pBlockFile->getBlockSize(), blocksFor(m_pBlockFile->getBlockSize()))
{
}

std::uint32_t HeaderPage::allocate()
{
    const std::uint32_t first = m_pBlockFile->allocate(m_page.getBlocksPerPage()).first;
    // On refusal the id stays unset, so load and store go on throwing.
    if (first != System::Io::BlockFile::noBlock)
        m_page.setId(static_cast<std::int32_t>(first));
    return first;
}

void HeaderPage::read()
{
    m_page.setId(0);
    m_pBlockFile->loadBlock(m_page);
}

DatabaseHeader HeaderPage::load() const
{
    requireBound(m_page, "Db::HeaderPage::load");
    return Lang::buffer_load<DatabaseHeader>(m_page.constPtr(), m_page.size());
}

void HeaderPage::store(const DatabaseHeader& header)
{
    requireBound(m_page, "Db::HeaderPage::store");
    Lang::buffer_store(m_page.ptr(), m_page.size(), header);
}

bool HeaderPage::write()
{
    return m_pBlockFile->writeBlock(m_page);
}

} // namespace Db
