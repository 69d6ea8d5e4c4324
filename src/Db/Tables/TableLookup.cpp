// The lookups of a table: walks in storage order and searches of its
// indexes by key bytes or by a typed value.

#include "Db/Tables/Table.h"

#include "Db/Storage/Index.h"
#include "Lang/Exception.h"
#include "Lang/Throw.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Db {

namespace {

// A lookup key: the index's key length of bytes, zero-filled. Keys of
// ordinary length stay inside the object.
class LookupKey {
public:
    explicit LookupKey(std::size_t size) : m_size(size)
    {
        // A key of 64 bytes still fits inside, one of 65 goes to the vector. The resize must come
        // before the first call of data(), which picks the buffer by the same test.
        if (size > sizeof m_inline)
            m_outside.resize(size);
        std::memset(data(), 0, size);
    }
    LookupKey(const LookupKey&) = delete;
    LookupKey& operator=(const LookupKey&) = delete;

    unsigned char* data() noexcept { return m_size > sizeof m_inline ? m_outside.data() : m_inline; }
    std::size_t size() const noexcept { return m_size; }

private:
    unsigned char m_inline[64];             // the bytes of a short key
    std::vector<unsigned char> m_outside;   // the bytes of a longer one
    std::size_t m_size;                     // the key's length
};

// value's bytes as key, cut when longer, so that no comparison reads past
// a short value.
void fillKey(const Lang::Atom& value, const Index& index, LookupKey& key)
{
    // Copies at most the key's length. A shorter value leaves the zeros of the constructor behind
    // it: "abc" with its terminator fills 4 bytes of an 8-byte key and the other 4 stay zero.
    const auto put = [&key](const void* bytes, std::size_t length) {
        std::memcpy(key.data(), bytes, std::min(length, key.size()));
    };
    // The index's key type decides how the value is read, not the type the value came with.
    switch (index.getKeyTypeId()) {
    case Lang::Atom::String8: {
        const Lang::String text = value.toString8();
        // The terminator is counted in, so a text that fits ends within the key.
        put(text.c_str(), text.size() + 1);
        break;
    }
    case Lang::Atom::StringUtf16: {
        const Lang::StringUtf16 text = value.toStringUtf16();
        // The length is in bytes, terminator included: two UTF-16 units give 6.
        put(text.c_str(), (text.size() + 1) * sizeof(char16_t));
        break;
    }
    case Lang::Atom::Blob: {
        const Bit::Buffer bits = value.toBuffer();
        // Only whole bytes are taken, so 12 bits give 1 byte, and never more than the key holds.
        const std::size_t length = std::min<std::size_t>(bits.length() / 8, key.size());
        for (std::size_t i = 0; i < length; ++i) {
            std::uint8_t byte = 0;
            bits.getUint8(byte, static_cast<std::uint32_t>(i * 8), 8, 0);
            key.data()[i] = byte;
        }
        break;
    }
    default: {
        // Other types are converted to the key's type first, then copied from the front of the
        // 8-byte payload: a 4-byte key takes its first 4 bytes, a 16-byte key keeps 8 zero bytes
        // after it.
        const std::uint64_t payload =
            value.convert(static_cast<std::uint32_t>(index.getKeyTypeId())).payloadAs<std::uint64_t>();
        put(&payload, sizeof payload);
        break;
    }
    }
}

std::size_t keyLengthOf(const Index& index)
{
    // Rounds up to whole bytes, 33 bits giving 5, with the sum in 64 bits so that it cannot wrap.
    return static_cast<std::size_t>((std::uint64_t{index.getKeyBits()} + 7) / 8);
}

} // namespace

Table::RecordWalk Table::begin()
{
    return RecordWalk(newRow(), getRecordList()->begin());
}

Table::RecordWalk Table::end()
{
    return RecordWalk(newRow(), getRecordList()->end());
}

Table::RecordIterator Table::indexEnd(std::int32_t fieldId)
{
    const Rc::Pointer<Index> index = getIndex(fieldId);
    if (!index)
        return RecordIterator();
    return RecordIterator(newRow(), Rc::Pointer<Table>(this), index->end());
}

Table::RecordIterator Table::findRecordByKey(const void* key, std::int32_t fieldId)
{
    const Rc::Pointer<Index> index = getIndex(fieldId);
    if (!index)
        return RecordIterator();
    // The key bytes go to the index as they are, neither cut nor zero-filled, so the caller must
    // supply the index's full key length.
    return RecordIterator(newRow(), Rc::Pointer<Table>(this), index->find(static_cast<const unsigned char*>(key)));
}

Table::RecordIterator Table::findRecordByValue(const Lang::Atom& value, std::int32_t fieldId)
{
    // Tested here because findInIndex throws for a field without an index, while this lookup
    // answers with an empty iterator.
    if (!getIndex(fieldId))
        return RecordIterator();
    return RecordIterator(newRow(), Rc::Pointer<Table>(this), findInIndex(value, fieldId));
}

std::pair<Table::RecordIterator, Table::RecordIterator> Table::equalRangeRecords(const Lang::Atom& value,
                                                                                 std::int32_t fieldId)
{
    if (!getIndex(fieldId))
        return {RecordIterator(), RecordIterator()};
    const auto range = equalRangeInIndex(value, fieldId);
    const Rc::Pointer<Table> self(this);
    // Each end gets its own row object: attaching a record refills it in place, so a shared one
    // would change under one iterator when the other moves.
    return {RecordIterator(newRow(), self, range.first), RecordIterator(newRow(), self, range.second)};
}

BPlusTree::Iterator Table::findInIndex(const Lang::Atom& value, std::int32_t fieldId)
{
    const Rc::Pointer<Index> index = indexedField(fieldId, "Db::Table::findInIndex");
    // The key is sized from the index and zeroed before it is filled, so the search sees a
    // full-length key however short the value is.
    LookupKey key(keyLengthOf(*index));
    fillKey(value, *index, key);
    return index->find(key.data());
}

std::pair<BPlusTree::Iterator, BPlusTree::Iterator> Table::equalRangeInIndex(const Lang::Atom& value,
                                                                             std::int32_t fieldId)
{
    const Rc::Pointer<Index> index = indexedField(fieldId, "Db::Table::equalRangeInIndex");
    LookupKey key(keyLengthOf(*index));
    // Filled the same way as in findInIndex, so both lookups search for the same key bytes when
    // given the same value.
    fillKey(value, *index, key);
    return index->equalRange(key.data());
}

} // namespace Db
