/*
 * Keeps one number-format row in memory and carries it from a parsed spec to the format table. A
 * spec is translated into the record's fields and packed flag word, which later edits change in
 * place; nothing reaches the table until commit, which takes an id first if the row has none. The
 * database is held by plain pointer, so it must outlive any format that still asks for an id or
 * commits.
 */
#include "Db/Schema/Format.h"

#include "Db/Schema/FlagHalves.h"
#include "Db/Schema/RowCommit.h"
#include "Db/Storage/Ids.h"
#include "Db/Storage/NextIds.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Tables/Database.h"
#include "Db/Tables/FormatTable.h"
#include "Rc/Heap.h"
#include "Xtl/FormatFlags.h"
#include "Xtl/FormatSpec.h"

namespace Db {

Format::Format(const Rc::Pointer<Database>& database)
    : m_database(database.get()),
      m_record{.id = noId,
               .width = 0,
               .labelWidth = 0,
               .precision = 0,
               .elementsPerLine = 0,
               .fill = defaultFill,
               .separator = defaultSeparator,
               .flags = 0}
{
}

Format::Format(const FormatRecord& record, const Rc::Pointer<Database>& database)
    : m_database(database.get()), m_record(record)
{
}

Format::~Format() = default;

namespace {

// The groups of bits in a format's flags that hold one choice each.
constexpr std::uint64_t alignmentBits = 0x3;
constexpr std::uint64_t pointBits = 0x60;
constexpr std::uint64_t baseBits = 0x700;

// The groups of bits in a spec's flags that hold one choice each.
constexpr std::uint32_t specBaseBits = 0xE00;
constexpr std::uint32_t specAlignmentBits = 0x1C0;

// The group is cleared before the choice is put in, so an old choice cannot mix with the new one:
// flags 0x65, group 0x60 and choice 0x20 give 0x25. The choice must lie inside the group, or it
// would set bits beyond it.
std::uint64_t withChoice(std::uint64_t flags, std::uint64_t group, std::uint64_t choice) noexcept
{
    return (flags & ~group) | choice;
}

std::uint64_t withBit(std::uint64_t flags, std::uint64_t bit, bool on) noexcept
{
    return on ? flags | bit : flags & ~bit;
}

} // namespace

Rc::Pointer<Format> Format::create(const Xtl::FormatSpec<char>& spec, const Rc::Pointer<Database>& database)
{
    Rc::Pointer<Format> created = Rc::Heap<Format>::create(database);
    created->setFromSpec(spec);
    return created;
}

void Format::setFromSpec(const Xtl::FormatSpec<char>& spec)
{
    // Works on a copy of the present flags, so bits outside the groups and switches set below
    // survive.
    auto flags = static_cast<std::uint64_t>(m_record.flags);

    std::uint64_t point = FORMAT_POINT_DEFAULT;
    // Fixed is tested first and wins when both bits are set.
    if ((spec.m_flags & Xtl::Fixed) != 0)
        point = FORMAT_POINT_FIXED;
    else if ((spec.m_flags & Xtl::Scientific) != 0)
        point = FORMAT_POINT_SCIENTIFIC;
    flags = withChoice(flags, pointBits, point);

    // Negated in unsigned arithmetic: the smallest int has no positive twin.
    const bool digitCount = spec.m_precision < 0;
    const auto negated = static_cast<std::uint16_t>(0u - static_cast<std::uint32_t>(spec.m_precision));
    m_record.precision = digitCount ? 6 : static_cast<std::uint16_t>(spec.m_precision);

    std::uint64_t base = FORMAT_BASE_DEC;
    // The whole group is compared, so a mix of bits equal to neither constant falls through to
    // m_binary, then to decimal.
    const std::uint32_t specBase = spec.m_flags & specBaseBits;
    if (specBase == Xtl::Octal)
        base = FORMAT_BASE_OCT;
    else if (specBase == Xtl::Hexadecimal)
        base = FORMAT_BASE_HEX;
    else if (spec.m_binary)
        base = FORMAT_BASE_BIN;
    // Replaces the decimal precision set above, so it has to follow it: in hexadecimal, -4 stores
    // 4 and 2 stores 0.
    if (base != FORMAT_BASE_DEC)
        m_record.precision = digitCount ? negated : 0;
    flags = withChoice(flags, baseBits, base);

    std::uint64_t alignment = FORMAT_ALIGN_RIGHT;
    // Left alignment wins over m_centre; with neither, the format aligns right.
    if ((spec.m_flags & specAlignmentBits) == Xtl::AlignLeft)
        alignment = FORMAT_ALIGN_LEFT;
    else if (spec.m_centre)
        alignment = FORMAT_ALIGN_CENTER;
    flags = withChoice(flags, alignmentBits, alignment);

    // A zero fill counts as none given and becomes the blank.
    m_record.fill = spec.m_fill == 0 ? defaultFill : static_cast<std::uint16_t>(spec.m_fill);
    m_record.width = static_cast<std::uint16_t>(spec.m_width);

    flags = withBit(flags, FORMAT_SHOW_BASE, (spec.m_flags & Xtl::ShowBase) != 0);
    flags = withBit(flags, FORMAT_SHOW_LEADING_0, spec.m_keepLeadingZeros);
    m_record.flags = static_cast<std::int64_t>(flags);
}

void Format::setFlags(std::uint32_t valueLow, std::uint32_t valueHigh, std::uint32_t maskLow, std::uint32_t maskHigh)
{
    m_record.flags = mergeFlagHalves(m_record.flags, valueLow, valueHigh, maskLow, maskHigh);
}

bool Format::ensureId()
{
    if (m_database == nullptr)
        return false;
    // An id once taken is kept, so repeated calls use up no further ids.
    if (m_record.id == noId)
        m_record.id = m_database->getFormatTable()->nextId(NextIds::userClass);
    return true;
}

bool Format::commit()
{
    if (m_database == nullptr)
        return false;
    // The noId test is evaluated before ensureId can run, so a row that gets its id during this
    // call still counts as new.
    return commitRow(*m_database->getFormatTable(), m_record, m_record.id == noId, [this] { return ensureId(); });
}

} // namespace Db
