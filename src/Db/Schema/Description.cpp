/*
 * Loads, edits and writes a text that is spread over several rows. load joins the rows of one id
 * into m_text, setText changes only that string, and commit cuts it up again and lays the pieces
 * over the rows in m_records before it adds new ones. Text and rows can therefore differ between
 * setText and commit, and a load in that time puts the text of the rows back.
 */
#include "Db/Schema/Description.h"

#include "Db/Schema/TextPieces.h"
#include "Db/Storage/Ids.h"
#include "Db/Tables/Database.h"
#include "Db/Tables/DescriptionTable.h"
#include "Lang/NullPointerException.h"
#include "Lang/Platform/Utf8.h"
#include "Lang/Throw.h"
#include "Rc/Heap.h"
#include "Variant/Atom.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace Db {

namespace {

// The text bytes a row takes: one less than its field, for the zero after.
constexpr std::size_t pieceBytes = sizeof(DescriptionText) - 1;

// The text of row: piece as it is (UTF-8 already), zero bytes after it.
void setPiece(DescriptionRecord& row, std::string_view piece)
{
    // Zeroed as a whole, so a shorter piece leaves nothing of the row's old text behind it. The
    // piece must not be longer than pieceBytes, the limit commit cuts to.
    unsigned char text[sizeof(DescriptionText)] = {};
    // An empty view may hold a null pointer, which memcpy must not get even for a length of 0.
    if (!piece.empty())
        std::memcpy(text, piece.data(), piece.size());
    std::memcpy(reinterpret_cast<unsigned char*>(&row) + offsetof(DescriptionRecord, text), text, sizeof text);
}

} // namespace

Description::Description(const Rc::Pointer<Database>& database) : m_database(database.get()), m_id(noId) {}

Description::Description(std::int32_t id, const Rc::Pointer<Database>& database)
    : m_database(database.get()), m_id(id)
{
    // Throws when database is null, so no object comes into being then.
    load();
}

Description::Description(const DescriptionRecord& record, const Rc::Pointer<Database>& database)
    : m_database(database.get()), m_id(record.id)
{
    load();
}

Description::~Description() = default;

void Description::assign(Rc::Pointer<Description>& description, const Rc::Pointer<Database>& database)
{
    description = Rc::Heap<Description>::create(database);
}

void Description::setText(std::string_view text)
{
    const std::size_t end = text.find('\0');
    if (end != std::string_view::npos)
        text = text.substr(0, end);
    if (text.empty()) {
        m_text.clear();
        return;
    }
    // Room for the longest encoding of every character.
    std::vector<char> converted(text.size() * Lang::Platform::Utf8::maxUnits);
    // The result can be longer than the input: the euro sign, byte 0x80, becomes three bytes.
    const std::size_t written = Lang::Platform::Utf8::fromWindows1252(
        text.data(), text.data() + text.size(), converted.data(), converted.data() + converted.size());
    m_text.assign(converted.data(), written);
}

std::int32_t Description::getFirstBlockId() const noexcept
{
    return m_records.empty() ? noId : m_records.begin()->first;
}

Database& Description::database(const char* function) const
{
    if (m_database == nullptr)
        LANG_THROW(function, Lang::NullPointerException(std::string("Db Pointer is NULL")));
    return *m_database;
}

void Description::load()
{
    const Rc::Pointer<DescriptionTable> table = database("Db::Description::load").getDescriptionTable();
    // The work is done on copies that are swapped in at the end, so a throw on the way changes
    // nothing. Rows already held stay as they are, since emplace skips a blockId that is present.
    Records loaded = m_records;
    for (const DescriptionRecord& record : table->recordsWhere(Lang::Atom(m_id), DescriptionTable::idField))
        loaded.emplace(record.blockId, record);
    std::string text;
    for (const auto& [blockId, record] : loaded)
        text.append(record.text.data(), record.text.length());
    m_records.swap(loaded);
    m_text.swap(text);
}

bool Description::commit()
{
    const Rc::Pointer<DescriptionTable> table = database("Db::Description::commit").getDescriptionTable();
    // Taken before any row is touched, because each row written below carries it.
    if (m_id == noId)
        m_id = table->nextId();
    const std::vector<std::string_view> pieces = cutIntoPieces(m_text, pieceBytes);
    auto piece = pieces.begin();
    bool written = true;
    // With three pieces and two rows held, both rows are updated and the third piece goes to the
    // loop below; with three pieces and four rows, the last row is written with an empty text.
    for (auto& [blockId, record] : m_records) {
        record.id = m_id;
        setPiece(record, piece != pieces.end() ? *piece++ : std::string_view());
        // A failed write is only noted and the remaining pieces are still written.
        if (!table->updateRecord(&record, DescriptionTable::recordBits))
            written = false;
    }
    for (; piece != pieces.end(); ++piece) {
        // load joins the rows by blockId, so the text reads back in order as long as each id taken
        // here is above those before it.
        DescriptionRecord record{.blockId = table->nextId(3), .id = m_id, .text = {}};
        setPiece(record, *piece);
        m_records.emplace(record.blockId, record);
        if (!table->insertRow(record))
            written = false;
    }
    return written;
}

} // namespace Db
