#pragma once

// A payload read as a monitor reads it: every field of the payload's type
// through the record view, its offset, length and count asked, every value
// printed with Lang::Atom::toString8, an array's elements looked up by index
// (walked from one to the next where their lengths differ) and
// a union through its active member. What the record view gives can be
// kept as a transcript, one line a frame, for comparison.

#include "Bit/Buffer.h"
#include "Rc/Pointer.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Db {
class ContextFrame;
class Type;
} // namespace Db

namespace Diag::Db {
class Database;
} // namespace Diag::Db

namespace Bench {

// One payload type of a database: the first entity (by table, then id)
// whose payload it is.
struct PayloadType {
    std::string entity;           // "<table> <id in hex> <name>"
    std::int32_t typeId = 0;      // the payload type's id
    Rc::Pointer<Db::Type> type;   // and the type
};

class PayloadDecoder {
public:
    // Elements walked of one array at most, so that a count the bytes make
    // huge does not decide the run's length.
    static constexpr std::uint32_t maxElements = 512;
    // Frames nested at most below the payload's.
    static constexpr std::uint32_t maxDepth = 48;

    // keepText: write the transcript (text()); otherwise only the digest of
    // what was read is kept.
    explicit PayloadDecoder(bool keepText) : m_keepText(keepText) {}

    // Reads every field of a payload of type over payload's bits. Nothing
    // thrown by the record view leaves: a Lang::Exception is written into
    // the transcript as its message and throwing function.
    void decode(const Rc::Pointer<Db::Type>& type, const Bit::Buffer& payload);

    // The transcript so far: per frame its name, "@offset +length #count",
    // a union's "?discriminator", a value's "kkind" and "= text" below it,
    // an array's elements below it and their number, or the exception a
    // read gave ("! message in function").
    const std::string& text() const noexcept { return m_text; }
    // A digest of every quantity and text read so far (FNV-1a, 64 bits).
    std::uint64_t digest() const noexcept { return m_digest; }
    // Frames and values read so far.
    std::uint64_t frames() const noexcept { return m_frames; }
    std::uint64_t values() const noexcept { return m_values; }

    // Every payload type of the database's entity tables, by id; none
    // twice.
    static std::vector<PayloadType> payloadTypes(Diag::Db::Database& database);
    // The payload type of log item id; null type when it has none.
    static PayloadType logItemType(Diag::Db::Database& database, std::int32_t id);

    // The bytes of a payload of type: its own length, or 64 bytes when the
    // data decide it.
    static std::uint32_t payloadBytes(Db::Type& type);
    // A payload of bytes bytes in pattern: 0 all zero, 1 all ones, 2 the
    // byte's index, anything else a fixed random sequence of that seed.
    static Bit::Buffer payload(std::uint32_t pattern, std::uint32_t bytes);

private:
    void walk(const Rc::Pointer<Db::ContextFrame>& frame, std::uint32_t depth);
    void walkMembers(const Rc::Pointer<Db::ContextFrame>& frame, std::uint32_t depth);
    void walkElements(const Rc::Pointer<Db::ContextFrame>& frame, std::uint32_t depth);
    // A line of the transcript at depth: prefix and text.
    void note(std::uint32_t depth, std::string_view prefix, std::string_view text);
    // A quantity of the line: label and value.
    void noteNumber(char label, std::uint64_t value);

    bool m_keepText;               // write the transcript
    std::string m_text;            // the transcript
    std::uint64_t m_digest = 0xcbf29ce484222325ull; // FNV-1a of what was read
    std::uint64_t m_frames = 0;    // frames read
    std::uint64_t m_values = 0;    // values printed
};

} // namespace Bench
