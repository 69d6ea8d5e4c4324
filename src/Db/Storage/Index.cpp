/*
 * Keeps one key field's entries in a B+tree and mirrors the tree's shape in a catalogue row. The
 * tree is opened from a stored row that counts entries, or made by the first insert; until then
 * lookups return empty positions. Inserts and lookups take the key out of the caller's record, and
 * inserts put it behind a location in one shared entry buffer. The row's tree fields lag behind
 * the tree until saveTreeState copies them, which commit does after flushing the pages and before
 * storing the row.
 */
#include "Db/Storage/Index.h"

#include "Db/Storage/DatabaseStorage.h"
#include "Db/Storage/Ids.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Lang/BufferCast.h"
#include "Lang/Exception.h"
#include "Lang/Throw.h"

#include <algorithm>
#include <cstring>

namespace Db {

namespace {

// Ids left at zero would read as id 0, so they are set to noId. The three page ids do stay 0 here;
// saveTreeState turns them into noUnsignedId while there is no tree.
IndexRecord emptyRow()
{
    IndexRecord record{};
    record.id = noId;
    record.keyFieldId = noId;
    record.keyTypeId = noId;
    record.tableId = noId;
    record.comparison = UNSIGNED_COMPARE;
    return record;
}

} // namespace

// m_less is chosen from m_record, so m_record must stay declared before it.
Index::Index(DatabaseStorage* database)
    : m_pDatabase(database), m_record(emptyRow()), m_less(keyComparison(m_record.comparison))
{
}

Index::Index(const IndexRecord& record, DatabaseStorage* database)
    : m_pDatabase(database), m_record(record), m_less(keyComparison(record.comparison))
{
    // The cast turns negative ids into large numbers, so one test refuses them too: noId becomes
    // 0x80000000, far above 15.
    if (static_cast<std::uint32_t>(record.keyTypeId) > lastStorageType)
        LANG_THROW("Db::Index::Index", Lang::Exception("Key Field must be of a valid storage type"));
    // Every key copy reads keyBytes from the caller's record.
    if (record.keySize == 0 || std::uint64_t{record.keyOffset} + record.keySize > record.recordSize)
        LANG_THROW("Db::Index::Index", Lang::Exception("Key Field must lie inside the record"));
    // Nothing else a stored index row says is used before it is checked.
    if (database != nullptr)
        database->checkStoredRow(record);
    // A row without entries opens nothing, whatever its page ids say; ensureTree starts a new tree
    // on the first insert.
    if (record.nRecords == 0)
        return;
    Rc::Pointer<System::Io::BlockFile> companion = m_pDatabase->getCompanionBlockFile();
    // A cache without a file would make a temporary one: the entries would be lost.
    if (!companion)
        LANG_THROW("Db::Index::Index", Lang::Exception("Index tree needs the database's companion block file"));
    const std::uint32_t bytes = keyBytes();
    m_pTree = std::make_unique<BPlusTree>(record.blockSize, bytes + keyPosition, bytes, keyPosition,
                                          record.nRecords, record.height, record.rootId, record.leftId,
                                          record.rightId, record.bMulti != 0, m_less, std::move(companion));
}

Index::~Index()
{
    try {
        m_pTree.reset();
    } catch (...) {
    }
    m_pDatabase = nullptr;
}

void Index::assembleEntry(unsigned char* buffer, std::size_t length, const Location& location,
                          const unsigned char* key, std::uint32_t keyBytes)
{
    Entry head{};
    head.location = location;
    Lang::buffer_store(buffer, length, head);
    // The subtraction can't wrap, because buffer_store has already thrown for a length below 16.
    // With length 16, keys of up to 4 bytes pass and a 5-byte key throws.
    if (length - keyPosition < keyBytes)
        LANG_THROW("Db::Index::assembleEntry",
                   Lang::InsufficientBufferException(Lang::BufferCastDetail::insufficientBytes(
                       length, Lang::typeName<Entry>(), std::size_t{keyPosition} + keyBytes)));
    std::memcpy(buffer + keyPosition, key, keyBytes);
}

std::uint32_t Index::keyBytes() const noexcept
{
    // Rounds up to whole bytes, so a 12-bit key takes (12 + 7) / 8 = 2. The sum is 64-bit so that
    // a keySize near the 32-bit limit doesn't wrap to a tiny width.
    return static_cast<std::uint32_t>((std::uint64_t{m_record.keySize} + 7) / 8);
}

bool Index::isEmpty() const noexcept
{
    return !m_pTree || m_pTree->getRecordCount() == 0;
}

const IndexRecord& Index::saveTreeState()
{
    if (m_pTree) {
        m_record.nRecords = m_pTree->getRecordCount();
        m_record.height = m_pTree->getHeight();
        m_record.rootId = static_cast<std::uint32_t>(m_pTree->getRootId());
        m_record.leftId = static_cast<std::uint32_t>(m_pTree->getLeftId());
        m_record.rightId = static_cast<std::uint32_t>(m_pTree->getRightId());
        m_record.bMulti = m_pTree->isMulti() ? 1 : 0;
    } else {
        // bMulti is left alone because ensureTree still needs it to make the tree unique or not.
        m_record.nRecords = 0;
        m_record.height = 0;
        m_record.rootId = noUnsignedId;
        m_record.leftId = noUnsignedId;
        m_record.rightId = noUnsignedId;
    }
    return m_record;
}

Index::Iterator Index::begin()
{
    return m_pTree ? m_pTree->begin() : Iterator();
}

Index::Iterator Index::end()
{
    return m_pTree ? m_pTree->end() : Iterator();
}

Index::Iterator Index::find(const unsigned char* key)
{
    if (!m_pTree)
        return Iterator();
    const Iterator position = m_pTree->lowerBound(key);
    const Iterator last = m_pTree->end();
    // The lower bound is the first entry not ordering before key, so it is equal unless key orders
    // before it. With keys 3 and 7, looking up 5 lands on 7, and 5 < 7 means not found.
    if (position == last || m_less(key, position.record() + keyPosition, keyBytes()))
        return last;
    return position;
}

Index::Iterator Index::upperBound(const unsigned char* key)
{
    return m_pTree ? m_pTree->upperBound(key) : Iterator();
}

std::pair<Index::Iterator, Index::Iterator> Index::equalRange(const unsigned char* key)
{
    if (!m_pTree)
        return {Iterator(), Iterator()};
    // With keys 3, 5, 5, 7, key 5 gives the range from the first 5 up to 7; key 4 gives 5 at both
    // ends, an empty range.
    Iterator upper = m_pTree->upperBound(key);
    Iterator lower = m_pTree->lowerBound(key);
    return {std::move(lower), std::move(upper)};
}

bool Index::ensureTree()
{
    if (m_pTree)
        return true;
    Rc::Pointer<System::Io::BlockFile> companion = m_pDatabase->getCompanionBlockFile();
    if (!companion)
        return false;
    const std::uint32_t bytes = keyBytes();
    // Entry size, key size and key position must match those the constructor uses to reopen a
    // stored tree. A 32-bit key gives 16-byte entries with the key at byte 12.
    m_pTree = std::make_unique<BPlusTree>(m_record.blockSize, bytes + keyPosition, bytes, keyPosition,
                                          std::move(companion), m_less, m_record.bMulti != 0);
    return true;
}

const unsigned char* Index::entryOf(const unsigned char* record, const Location& location)
{
    const std::uint32_t bytes = keyBytes();
    // A 1-byte key needs only 13 bytes, but assembleEntry writes a whole 16-byte Entry first,
    // hence the larger of the two.
    const std::size_t length = std::max<std::size_t>(sizeof(Entry), std::size_t{keyPosition} + bytes);
    if (m_entry.size() < length)
        m_entry.resize(length);
    assembleEntry(m_entry.data(), length, location, getKeyOffset(record), bytes);
    return m_entry.data();
}

bool Index::insertRecord(const unsigned char* record, Place& out)
{
    if (!ensureTree()) {
        out = {Iterator(), false};
        return false;
    }
    // The location is filled in by updateRecord; the probe reads the key only.
    out = m_pTree->insert(entryOf(record, Location{}), true);
    return out.second;
}

Index::Place Index::updateRecord(const Place& place, const unsigned char* record, const Location& location)
{
    // A position means something only in the tree that produced it, so the tree's identity is
    // checked before anything is assembled.
    if (!m_pTree || place.first.tree() != m_pTree.get())
        return {Iterator(), false};
    return m_pTree->insertAt(place, entryOf(record, location));
}

Index::Place Index::insert(const unsigned char* record, const Location& location)
{
    if (!ensureTree())
        return {Iterator(), false};
    return m_pTree->insert(entryOf(record, location));
}

bool Index::contains(const unsigned char* record, const Location& location, Place* out)
{
    if (!m_pTree) {
        if (out != nullptr)
            *out = {Iterator(), false};
        return false;
    }
    auto [position, last] = equalRange(getKeyOffset(record));
    const Iterator stop = m_pTree->end();
    // Entries with equal keys differ only by location, so they are walked one by one; the cost
    // grows with the number of duplicates.
    for (; position != last && position != stop; ++position) {
        Location stored;
        std::memcpy(&stored, position.record(), sizeof stored);
        if (stored == location) {
            if (out != nullptr)
                *out = {position, true};
            return true;
        }
    }
    if (out != nullptr)
        *out = {position, false};
    return false;
}

bool Index::erase(const unsigned char* record, const Location& location, const Iterator* known)
{
    if (!m_pTree)
        return false;
    // With a known position, record and location are not looked at: whatever entry lies there is
    // removed, so the caller must pass the right one.
    if (known != nullptr) {
        if (known->tree() != m_pTree.get())
            return false;
        m_pTree->erase(*known);
        return true;
    }
    Place found;
    if (!contains(record, location, &found))
        return false;
    m_pTree->erase(found.first);
    return true;
}

bool Index::flushTree()
{
    return !m_pTree || m_pTree->flush();
}

bool Index::commit()
{
    // Pages go first: if they can't be written, the row keeps its old values and isn't stored.
    // Without a tree this step succeeds, so an empty index still gets its row stored.
    if (!flushTree())
        return false;
    saveTreeState();
    return m_pDatabase->storeIndexRow(m_record);
}

} // namespace Db
