// The lookups of a table: walks in storage order and searches of its
// indexes by key bytes or by a typed value.

#include "Db/Table.h"

#include "Db/Index.h"
#include "Lang/Exception.h"
#include "Lang/Throw.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Db {

namespace {

// key's bytes in a zero-filled buffer of the index's key length, cut when
// longer, so that no comparison reads past a short value.
std::vector<unsigned char> keyBytesOf(const Lang::Atom& value, const Index& index)
{
    // Rounds the key length up to whole bytes, so 12 bits give (12 + 7) / 8 = 2; the 64-bit sum
    // keeps a length near the 32-bit limit from wrapping.
    std::vector<unsigned char> key((std::uint64_t{index.getKeyBits()} + 7) / 8, 0);
    const auto put = [&key](const void* bytes, std::size_t length) {
        std::memcpy(key.data(), bytes, std::min(length, key.size()));
    };
    switch (index.getKeyTypeId()) {
    case Lang::Atom::String8: {
        const Lang::String text = value.toString8();
        // The terminator is copied too: with an 8-byte key "abc" fills four bytes and four zeros
        // follow, while a 2-byte key holds just "ab" without a terminator.
        put(text.c_str(), text.size() + 1);
        break;
    }
    case Lang::Atom::StringUtf16: {
        const Lang::StringUtf16 text = value.toStringUtf16();
        // The length is in bytes: two code units and their terminator make (2 + 1) * 2 = 6.
        put(text.c_str(), (text.size() + 1) * sizeof(char16_t));
        break;
    }
    case Lang::Atom::Blob: {
        const Bit::Buffer bits = value.toBuffer();
        // Whole bytes count: a 20-bit value gives 20 / 8 = 2 bytes, and its last four bits take no
        // part in the key.
        const std::size_t length = std::min<std::size_t>(bits.length() / 8, key.size());
        for (std::size_t i = 0; i < length; ++i) {
            std::uint8_t byte = 0;
            bits.getUint8(byte, static_cast<std::uint32_t>(i * 8), 8, 0);
            key[i] = byte;
        }
        break;
    }
    default: {
        // The value is converted to the index's key type before its bytes are taken. A 4-byte key
        // receives the first four payload bytes in memory, the low half on a little-endian
        // machine.
        const std::uint64_t payload =
            value.convert(static_cast<std::uint32_t>(index.getKeyTypeId())).payloadAs<std::uint64_t>();
        put(&payload, sizeof payload);
        break;
    }
    }
    return key;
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
    // The key is passed on unconverted, so the caller's buffer must already have this index's key
    // layout and length; findRecordByValue builds one from a typed value.
    return RecordIterator(newRow(), Rc::Pointer<Table>(this), index->find(static_cast<const unsigned char*>(key)));
}

Table::RecordIterator Table::findRecordByValue(const Lang::Atom& value, std::int32_t fieldId)
{
    // Tested here because findInIndex fetches the index again through indexedField; a field
    // without one gets the empty iterator before that call.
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
    // Both positions come from one search; a caller steps the first until it equals the second.
    return {RecordIterator(newRow(), self, range.first), RecordIterator(newRow(), self, range.second)};
}

BPlusTree::Iterator Table::findInIndex(const Lang::Atom& value, std::int32_t fieldId)
{
    const Rc::Pointer<Index> index = indexedField(fieldId, "Db::Table::findInIndex");
    // The key buffer is a temporary that lives to the end of this statement, so its pointer stays
    // valid during the search.
    return index->find(keyBytesOf(value, *index).data());
}

std::pair<BPlusTree::Iterator, BPlusTree::Iterator> Table::equalRangeInIndex(const Lang::Atom& value,
                                                                             std::int32_t fieldId)
{
    const Rc::Pointer<Index> index = indexedField(fieldId, "Db::Table::equalRangeInIndex");
    return index->equalRange(keyBytesOf(value, *index).data());
}

} // namespace Db
