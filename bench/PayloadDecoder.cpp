/*
 * Walks a decoded payload frame by frame and folds what it finds into a running 64-bit digest and,
 * when text is kept, an indented listing. decode builds a record from a type and a buffer, and
 * walk then recurses through struct members, array elements and the active field of a union.
 * Exceptions of the library become notes of the result, so failures count towards the digest as
 * values do. The static functions at the end choose the types to decode and make repeatable
 * payload bytes for them.
 */
#include "PayloadDecoder.h"

#include "SplitMix64.h"

#include "Db/Schema/Field.h"
#include "Db/Schema/FieldList.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Db/Tables/Table.h"
#include "Db/Tables/TypeTable.h"
#include "Db/View/ContextFrame.h"
#include "Db/View/Record.h"
#include "Diag/Db/Database.h"
#include "Diag/Db/EntityRecord.h"
#include "Lang/BufferCast.h"
#include "Lang/Exception.h"
#include "Rc/Heap.h"
#include "Variant/Atom.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace Bench {

namespace {

// The type id of a row that names no payload type. It is the lowest 32-bit value, so an id of 0
// still counts as a type.
constexpr std::int32_t noType = static_cast<std::int32_t>(0x80000000);

// Lower case without prefix or padding: 0x1FEA gives "1fea".
std::string hex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
}

// The throwing function of a location "file(line) : function"; the line
// moves with every edit of the file.
std::string_view thrower(const std::string& location)
{
    // Without the separator the result is empty. Otherwise it is a view into location, which has
    // to outlive it.
    const std::size_t colon = location.find(" : ");
    return colon == std::string::npos ? std::string_view() : std::string_view(location).substr(colon + 3);
}

} // namespace

// Feeds the value to the digest low byte first, by shifts, so the result does not depend on the
// byte order of the machine. The label goes into the text alone; in the digest a number is known
// by its place in the sequence, so reordering the calls changes the digest.
void PayloadDecoder::noteNumber(char label, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i) {
        m_digest ^= (value >> (8 * i)) & 0xFF;
        m_digest *= 0x100000001b3ull;
    }
    if (m_keepText) {
        m_text += ' ';
        m_text += label;
        m_text += std::to_string(value);
    }
}

// The digest takes prefix and text as one run of bytes. The depth shapes the text alone, as a line
// break and two spaces a level.
void PayloadDecoder::note(std::uint32_t depth, std::string_view prefix, std::string_view text)
{
    for (const char c : prefix) {
        m_digest ^= static_cast<unsigned char>(c);
        m_digest *= 0x100000001b3ull;
    }
    for (const char c : text) {
        m_digest ^= static_cast<unsigned char>(c);
        m_digest *= 0x100000001b3ull;
    }
    // The end of a text, so that texts do not run into one another.
    m_digest ^= 0x100;
    // No byte has bit 8 set, so the mark cannot be mistaken for a character: "ab" then "c" differs
    // from "a" then "bc".
    m_digest *= 0x100000001b3ull;
    if (m_keepText) {
        if (depth != 0 && !m_text.empty())
            m_text += '\n';
        m_text.append(depth * 2, ' ');
        m_text += prefix;
        m_text += text;
    }
}

void PayloadDecoder::decode(const Rc::Pointer<Db::Type>& type, const Bit::Buffer& payload)
{
    // The first note at depth 1 adds a line break of its own, so a blank line parts two payloads.
    if (m_keepText && !m_text.empty())
        m_text += '\n';
    try {
        const Rc::Pointer<Db::Record> record = Rc::Heap<Db::Record>::create(type, payload);
        walk(record->getFrame(), 1);
    } catch (const Lang::Exception& e) {
        note(1, "! ", std::string(e.what()) + " in " + std::string(thrower(e.location())));
    }
}

void PayloadDecoder::walk(const Rc::Pointer<Db::ContextFrame>& frame, std::uint32_t depth)
{
    // Counted before anything can throw, so a frame that fails later is included.
    ++m_frames;
    const Rc::Pointer<Db::Field>& field = frame->getFieldPointer();
    const Db::NameText& name = field->getName();
    note(depth, {}, std::string_view(name.data(), name.length()));
    // The handler sits within each frame, so a failure ends this frame but lets the caller go on
    // with the next one. What was noted before the throw stays in the digest.
    try {
        noteNumber('@', frame->getOffset());
        noteNumber('+', frame->getLength());
        noteNumber('#', frame->getCount());
        // Bounds the recursion. A frame at the limit still gives its name and numbers, but nothing
        // beneath it is visited.
        if (depth >= maxDepth) {
            note(depth, {}, "(deeper)");
            return;
        }
        // Tested before the type class, so that an array of structs or unions is split into
        // elements first.
        if (field->getFixedCount() != 1) {
            walkElements(frame, depth + 1);
            return;
        }
        switch (field->getTypeClass()) {
        case Db::TYPE_CLASS_STRUCT:
            walkMembers(frame, depth + 1);
            return;
        case Db::TYPE_CLASS_UNION: {
            noteNumber('?', static_cast<std::uint32_t>(frame->getDescriminator()));
            const Rc::Pointer<Db::ContextFrame> active = frame->getActiveField();
            if (active)
                walk(active, depth + 1);
            else
                note(depth + 1, {}, "(none active)");
            return;
        }
        default:
            break;
        }
        const Lang::Atom value = frame->getValue();
        ++m_values;
        // The kind is noted apart from the text, so two values that print alike but differ in kind
        // give different digests.
        noteNumber('k', static_cast<std::uint32_t>(value.kind()));
        note(depth + 1, "= ", value.toString8());
    } catch (const Lang::Exception& e) {
        note(depth + 1, "! ", std::string(e.what()) + " in " + std::string(thrower(e.location())));
    }
}

void PayloadDecoder::walkMembers(const Rc::Pointer<Db::ContextFrame>& frame, std::uint32_t depth)
{
    const Rc::Pointer<Db::Type> type = frame->getType();
    const Mem::SharedPointer<Db::FieldList> list = type ? type->getFieldList() : Mem::SharedPointer<Db::FieldList>();
    // A missing type or field list counts as no members and leaves no note.
    const std::size_t members = list.get() != nullptr ? list->entries().size() : 0;
    for (std::size_t i = 0; i < members; ++i) {
        // Catches what getFieldAt throws for one member, so the members after it are still walked.
        try {
            const Rc::Pointer<Db::ContextFrame> member = frame->getFieldAt(static_cast<std::uint32_t>(i), true);
            if (member)
                walk(member, depth);
            else
                note(depth, {}, "(gap)");
        } catch (const Lang::Exception& e) {
            note(depth, "! ", std::string(e.what()) + " in " + std::string(thrower(e.location())));
        }
    }
}

void PayloadDecoder::walkElements(const Rc::Pointer<Db::ContextFrame>& frame, std::uint32_t depth)
{
    // Elements of one length are looked up by index, as a monitor shows
    // them; others are walked from one to the next, each a frame of its own.
    const bool indexed = frame->getElementLength() != Db::ContextFrame::unknown;
    std::uint32_t elements = 0;
    Rc::Pointer<Db::ContextFrame> element = frame->getFieldAt(0, true);
    while (element) {
        // With a limit of 3, three elements are walked and a fourth gives "(more)" without the
        // closing total.
        if (++elements > maxElements) {
            note(depth, {}, "(more)");
            return;
        }
        walk(element, depth);
        // elements was already raised, so it is also the next index: after element 0 it is 1. A
        // null frame ends the loop, while an exception leaves for the handler in walk and skips
        // the total.
        element = indexed ? frame->getFieldAt(elements, true) : frame->getNextArrayField(element, true, true);
    }
    note(depth, "elements: ", std::to_string(elements));
}

std::uint32_t PayloadDecoder::payloadBytes(Db::Type& type)
{
    const std::int32_t bits = type.getLengthInBits();
    // A negative length has no size to round and gets 64 bytes. Others round up to whole bytes: 12
    // bits give (12 + 7) / 8 = 2.
    return bits < 0 ? 64 : (static_cast<std::uint32_t>(bits) + 7) / 8;
}

Bit::Buffer PayloadDecoder::payload(std::uint32_t pattern, std::uint32_t bytes)
{
    std::vector<std::uint8_t> data(bytes);
    // Seeded by the pattern, so one pattern and size give the same bytes on every run.
    SplitMix64 random(pattern);
    for (std::uint32_t i = 0; i < bytes; ++i) {
        switch (pattern) {
        case 0: data[i] = 0; break;
        case 1: data[i] = 0xFF; break;
        case 2: data[i] = static_cast<std::uint8_t>(i); break;
        default: data[i] = static_cast<std::uint8_t>(random.next()); break;
        }
    }
    // The bit count is worked out in 32 bits, so bytes has to stay below 2^29.
    return Bit::Buffer::fromBits(data.data(), bytes * 8, 0);
}

std::vector<PayloadType> PayloadDecoder::payloadTypes(Diag::Db::Database& database)
{
    struct Source {
        const char* name;
        Rc::Pointer<Db::Table> table;
    };
    // The order matters: a type shared by several tables is named after the first one listed here.
    const Source sources[] = {
        {"log", database.getLogsTable()},
        {"event", database.getEventsTable()},
        {"message", database.getDebugMessagesTable()},
        {"request", database.getRequestsTable()},
        {"response", database.getResponsesTable()},
        {"subsystem-request", database.getSubsystemRequestsTable()},
        {"subsystem-response", database.getSubsystemResponsesTable()},
        {"nv", database.getNvItemsTable()},
    };
    std::vector<PayloadType> types;
    for (const Source& source : sources) {
        if (!source.table)
            continue;
        std::vector<Diag::Db::EntityRecord> records;
        for (auto it = source.table->begin(); !(it == source.table->end()); ++it)
            records.push_back(Lang::buffer_load<Diag::Db::EntityRecord>(it.getReadOnly(),
                                                                        it.getListIterator().getEntryLength()));
        // Makes the lowest id in a table name a shared type, whatever order the table iterates in.
        // If logs 5 and 9 share a type, its entry says "log 5".
        std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
        for (const Diag::Db::EntityRecord& record : records) {
            if (record.typeId == noType ||
                std::any_of(types.begin(), types.end(), [&](const PayloadType& t) { return t.typeId == record.typeId; }))
                continue;
            const Rc::Pointer<Db::Type> type = database.getTypeTable()->getType(record.typeId);
            if (!type)
                continue;
            types.push_back({std::string(source.name) + " " + hex(static_cast<std::uint32_t>(record.id)) + " " +
                                 std::string(record.name.data(), record.name.length()),
                             record.typeId, type});
        }
    }
    // Type ids are unique by now, so this order is fully determined.
    std::sort(types.begin(), types.end(), [](const auto& a, const auto& b) { return a.typeId < b.typeId; });
    return types;
}

// Takes the first row in table order that has the id and names a type. The type pointer may still
// be null if the type table lacks that id; with no such row the result is a default entry.
PayloadType PayloadDecoder::logItemType(Diag::Db::Database& database, std::int32_t id)
{
    const Rc::Pointer<Db::Table> logs = database.getLogsTable();
    if (logs) {
        for (auto it = logs->begin(); !(it == logs->end()); ++it) {
            const auto record =
                Lang::buffer_load<Diag::Db::EntityRecord>(it.getReadOnly(), it.getListIterator().getEntryLength());
            if (record.id != id || record.typeId == noType)
                continue;
            return {"log " + hex(static_cast<std::uint32_t>(id)) + " " +
                        std::string(record.name.data(), record.name.length()),
                    record.typeId, database.getTypeTable()->getType(record.typeId)};
        }
    }
    return {};
}

} // namespace Bench
