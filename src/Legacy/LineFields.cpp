#include "Legacy/LineFields.h"

#include "Legacy/LegacyFiles.h"
#include "Legacy/Tokens.h"
#include "Lang/NumberReaders.h"

namespace {

bool isSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Whether an empty field, at the start of the line or between two
// separators, stands before one of the first columns and a field after it,
// which then moved one column left. One at the end moves nothing.
bool hasShiftingEmptyField(const Lang::String& line, std::size_t columns)
{
    const char separator = fieldSeparator[0];
    bool emptySeen = false;
    std::size_t index = 0;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = line.find(separator, start);
        const std::size_t size = (end == Lang::String::npos ? line.size() : end) - start;
        if (size == 0 && index < columns)
            emptySeen = true;
        else if (size > 0 && emptySeen)
            return true;
        if (end == Lang::String::npos)
            return false;
        start = end + 1;
        ++index;
    }
}

template <typename T>
bool isClean(const Lang::LimitedRead<T>& read, const char* text)
{
    if (read.outOfRange || read.end == text)
        return false;
    for (const char* p = read.end; *p != '\0'; ++p)
        if (!isSpace(*p))
            return false;
    return true;
}

// A value read in base 0 as the field wrote its base: "0x1" for "0x1G2B".
Lang::String shownAnyBase(std::uint32_t value, const char* text)
{
    while (isSpace(*text))
        ++text;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        static const char digits[] = "0123456789ABCDEF";
        Lang::String hex;
        do {
            hex.insert(hex.begin(), digits[value & 0xF]);
            value >>= 4;
        } while (value != 0);
        return "0x" + hex;
    }
    return std::to_string(value);
}

Lang::String shownIds(const IdSet& ids)
{
    Lang::String text;
    joinIdSet(ids, ",", text);
    return text.empty() ? Lang::String("no id") : text;
}

Lang::String shownIds(const IdList& ids)
{
    Lang::String text;
    joinIdVector(ids, ",", text);
    return text.empty() ? Lang::String("no id") : text;
}

} // namespace

void LineFields::noteInvalidNumber(const Lang::String& written, const Lang::String& readAs)
{
    noteInvalidNumber();
    // A quoted field (an id list) shows its own quotes, not doubled ones.
    const bool quoted = written.size() >= 2 && written.front() == '"' && written.back() == '"';
    if (m_notes.readAs.empty())
        m_notes.readAs = (quoted ? written : "\"" + written + "\"") + " read as " + readAs;
}

LineFields::LineFields(const Lang::String& line, std::size_t columns, LineNotes& notes)
    : m_copy(line), m_notes(notes)
{
    // Room for the columns a line has, so that the cut grows no list.
    m_fields.reserve(columns);
    splitTokens(fieldSeparator, m_copy.data(), m_fields);
    if (hasShiftingEmptyField(line, columns))
        m_notes.emptyField = true;
}

std::uint32_t LineFields::readUnsigned(std::size_t column)
{
    const auto read = Lang::readUnsigned32(m_fields[column], 10);
    if (!isClean(read, m_fields[column]))
        noteInvalidNumber(m_fields[column], std::to_string(read.value));
    return read.value;
}

std::int32_t LineFields::readSigned(std::size_t column)
{
    const auto read = Lang::readSigned32(m_fields[column], 10);
    if (!isClean(read, m_fields[column]))
        noteInvalidNumber(m_fields[column], std::to_string(read.value));
    return read.value;
}

std::uint32_t LineFields::readUnsignedAnyBase(std::size_t column)
{
    const auto read = Lang::readUnsigned32(m_fields[column], 0);
    if (!isClean(read, m_fields[column]))
        noteInvalidNumber(m_fields[column], shownAnyBase(read.value, m_fields[column]));
    return read.value;
}

bool LineFields::readFlag(std::size_t column)
{
    return readUnsigned(column) != 0;
}

std::int32_t LineFields::readSignedOrQuoted(std::size_t column, std::int32_t fallback)
{
    if (m_fields[column][0] == '"')
        return fallback;
    return readSigned(column);
}

RowText LineFields::readText(std::size_t column)
{
    return unquoteText(m_fields[column]);
}

// The split cuts the field in place, so it is kept as written first.
void LineFields::readIdSet(std::size_t column, IdSet& out)
{
    out.clear();
    const Lang::String written = m_fields[column];
    if (splitIdSet(listSeparator, m_fields[column], out, true) > 0)
        noteInvalidNumber(written, shownIds(out));
}

void LineFields::readIdList(std::size_t column, IdList& out)
{
    out.clear();
    const Lang::String written = m_fields[column];
    if (splitIdList(listSeparator, m_fields[column], out, true) > 0)
        noteInvalidNumber(written, shownIds(out));
}

void LineFields::appendIdList(std::size_t column, IdList& out)
{
    const Lang::String written = m_fields[column];
    if (splitIdList(listSeparator, m_fields[column], out, false) > 0)
        noteInvalidNumber(written, shownIds(out));
}
