#include "Db/Schema/Global.h"

#include "Db/Schema/Description.h"
#include "Db/Schema/RowCommit.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/HeaderPage.h"
#include "Db/Storage/Ids.h"
#include "Db/Storage/OpenRules.h"
#include "Db/Tables/Database.h"
#include "Db/Tables/GlobalTable.h"
#include "Db/Tables/TypeTable.h"
#include "Db/View/Record.h"
#include "Lang/Exception.h"
#include "Lang/Throw.h"
#include "Rc/Heap.h"
#include "System/Io/BlockFile.h"
#include "System/Io/CacheBlock.h"

#include <cstring>

namespace Db {

namespace {

using System::Io::BlockFile;
using System::Io::CacheBlock;

// Bytes that hold bits bits.
std::uint32_t bytesOf(std::uint32_t bits) noexcept
{
    return bits / 8 + (bits % 8 != 0 ? 1 : 0);
}

// Blocks of blockSize bytes that hold bits bits.
std::uint32_t blocksOf(std::uint32_t bits, std::uint32_t blockSize) noexcept
{
    const std::uint32_t bytes = bytesOf(bits);
    return bytes / blockSize + (bytes % blockSize != 0 ? 1 : 0);
}

// Whether the run of count blocks from first lies wholly below limit.
bool runBelow(std::uint32_t first, std::uint32_t count, std::uint32_t limit) noexcept
{
    return first < limit && count <= limit - first;
}

// Binds page to the run from first and fills it from file when the file
// holds the whole run; blocks past the file's end stay zero.
void bindAndLoad(BlockFile& file, CacheBlock& page, std::uint32_t first)
{
    page.setId(static_cast<std::int32_t>(first));
    if (runBelow(first, page.getBlocksPerPage(), file.getFileBlockCount()))
        file.loadBlock(page);
}

} // namespace

Global::Global(const Rc::Pointer<Database>& database)
    : m_pDatabase(database.get()),
      m_record{.id = noId, .name = {}, .typeId = noId, .blockId = noUnsignedId, .length = 0, .descId = noId}
{
}

Global::Global(const GlobalRecord& row, const Rc::Pointer<Database>& database)
    : m_pDatabase(database.get()), m_record(row)
{
}

Global::~Global()
{
    m_pDescription.reset();
    m_pRecord.reset();
    m_pType.reset();
    m_pDatabase = nullptr;
}

Rc::Pointer<Type> Global::getType()
{
    if (!m_pType)
        m_pType = m_pDatabase->getTypeTable()->getType(m_record.typeId);
    return m_pType;
}

Rc::Pointer<Record> Global::getRecord()
{
    if (m_pRecord)
        return m_pRecord;
    if (m_record.blockId == noUnsignedId)
        return nullptr;
    Database* database = m_pDatabase.get();
    if (database == nullptr)
        return nullptr;
    const Rc::Pointer<BlockFile> file = database->getBlockFile();
    if (!file)
        return nullptr;
    const Rc::Pointer<Type> type = getType();
    if (!type)
        return nullptr;
    if (m_record.length == 0) {
        // A run of no bits holds no bytes: nothing to read, never a page of
        // no blocks.
        m_pRecord = Rc::Heap<Record>::create(type);
        return m_pRecord;
    }
    const std::uint32_t blocks = blocksOf(m_record.length, file->getBlockSize());
    if (!runBelow(m_record.blockId, blocks, file->getFileBlockCount()))
        LANG_THROW(Lang::memberName<Global>("getRecord"),
                   Lang::Exception("Global value lies outside the database file"));
    // The run is read and rewritten past the block cache, which alone keeps
    // the header's blocks: a run over them would overwrite the header.
    if (m_record.blockId < HeaderPage::blocksFor(file->getBlockSize()))
        LANG_THROW(Lang::memberName<Global>("getRecord"),
                   Lang::Exception(openFailure(file->getShownName(), " is corrupt")));
    CacheBlock page(file->getBlockSize(), blocks);
    bindAndLoad(*file, page, m_record.blockId);
    m_pRecord = Rc::Heap<Record>::create(type, Bit::Buffer::fromBits(page.constPtr(), m_record.length, 0));
    return m_pRecord;
}

Global& Global::setType(const Rc::Pointer<Type>& type)
{
    m_pType = type;
    const Rc::Pointer<Record> value = getRecord();
    // Without a type of its own, getRecord may have fetched the old one.
    m_pType = type;
    if (value)
        value->getFrame()->setType(type);
    else if (type)
        m_pRecord = Rc::Heap<Record>::create(type);
    m_record.typeId = type ? type->getId() : noId;
    return *this;
}

Bit::Buffer Global::getValue()
{
    const Rc::Pointer<Record> value = getRecord();
    if (!value)
        return Bit::Buffer();
    return value->getBuffer().slice(0, Bit::Buffer::toEnd, false);
}

void Global::setValue(std::uint32_t position, const Lang::Atom& value)
{
    const Rc::Pointer<Record> record = getRecord();
    record->setValueAt(position, value);
}

bool Global::commit()
{
    Database* database = m_pDatabase.get();
    if (database == nullptr || !database->isOpen())
        return false;
    if (!getRecord())
        return false;
    const Rc::Pointer<BlockFile> file = database->getBlockFile();
    if (!file)
        return false;
    const std::uint32_t blockSize = file->getBlockSize();

    // The value's blocks: a new run when it grew, or when the row's run is
    // none or lies past the blocks handed out (a row from outside); else
    // the same run.
    const std::uint32_t bits = getValue().length();
    const std::uint32_t oldBits = m_record.length;
    bool newRun = false;
    if (bits > oldBits ||
        (bits != 0 && !runBelow(m_record.blockId, blocksOf(oldBits, blockSize), file->getNextBlockId()))) {
        const BlockFile::Run run = file->allocate(blocksOf(bits, blockSize));
        if (run.first == BlockFile::noBlock)
            return false;
        m_record.blockId = run.first;
        m_record.length = bits;
        newRun = true;
    } else if (bits == 0) {
        m_record.blockId = noUnsignedId;
        m_record.length = 0;
    }

    if (m_record.blockId != noUnsignedId) {
        // A rewritten run's page covers its old length, so that the bytes a
        // shorter value no longer covers are zeroed rather than left behind.
        const std::uint32_t pageBits = newRun ? bits : oldBits;
        CacheBlock page(blockSize, blocksOf(pageBits, blockSize));
        bindAndLoad(*file, page, m_record.blockId);
        const Bit::Buffer value = getValue();
        unsigned char* bytes = page.ptr();
        const std::uint32_t valueBytes = bytesOf(bits);
        // Byte by byte through the buffer: its bits need not start on a byte,
        // and the last byte carries nothing past the value.
        for (std::uint32_t at = 0; at < valueBytes; ++at) {
            std::uint8_t byte = 0;
            value.getUint8(byte, at * 8, 8, 0);
            bytes[at] = byte;
        }
        std::memset(bytes + valueBytes, 0, bytesOf(pageBits) - valueBytes);
        m_record.length = bits;
        if (!file->writeBlock(page))
            return false;
    }

    if (m_pDescription) {
        m_pDescription->commit();
        m_record.descId = m_pDescription->getId();
    }

    if (m_pType && m_pType->getId() == noId) {
        // A type not yet stored is written first, so that the row can name it.
        if (!m_pType->commit())
            return false;
        m_record.typeId = m_pType->getId();
    }

    const Rc::Pointer<GlobalTable> table = database->getGlobalTable();
    return commitRow(*table, m_record, m_record.id == noId, [&] {
        m_record.id = table->nextApplicationId();
        return true;
    });
}

} // namespace Db
