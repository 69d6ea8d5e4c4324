/*
 * Builds a synthetic database as caret-separated text files, either a random one whose size
 * follows a scale factor or one extreme shape for a single stress case. Generator runs its stages
 * in a fixed order, since later ones draw ids and counts that earlier ones left in its members.
 * The stages append rows to in-memory Lines objects keyed by file name, and writeFiles() puts
 * these on disk and returns the row counts. Randomness comes from one generator with a constant
 * seed, so adding, removing or reordering a draw changes the rows made after it.
 */
#include "LegacyGenerator.h"

#include "SplitMix64.h"
#include "ImportVelkDb/BuiltinEvents.h"
#include "ImportVelkDb/ImportLoaders.h"
#include "Legacy/LegacyFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace Bench {
namespace {

// Constant, so that two runs at the same scale make the same draws and their measurements can be
// compared.
constexpr std::uint64_t seed = 0x5EED0F1E6AC1DB00ull;

// The built-in structs name these log items and this request and response.
constexpr std::uint32_t builtinLogCodes[] = {0x1FFB, 0x1FEA, 0x1FF0};
// items() writes at least 76 requests and responses so that this id is among them, and gives it no
// entity key.
constexpr std::uint32_t dispatchCommand = 75;
// Request and response ids are one byte in the file format.
constexpr std::uint32_t commandIdLimit = 256;
constexpr std::uint32_t subsystemCount = 40;
// With forty subsystems the ids run from 20 to 59.
constexpr std::uint32_t firstSubsystemId = 20;
// Above the built-in log codes, so the codes counted up from here can't repeat one of them.
constexpr std::uint32_t firstLogCode = 0x2000;

// The lines of one file, in the order they are written.
class Lines {
public:
    // Takes the row without its line feed. The attribute lets the compiler check the arguments
    // against the format; it counts from 2 because the hidden this pointer is argument 1.
    void add(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        char line[512];
        va_list args;
        va_start(args, format);
        const int length = std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        // vsnprintf returns the length the whole text needs, so 512 or more means it was cut off.
        // A cut row would be malformed, hence the exception; 511 characters still fit beside the
        // terminator.
        if (length < 0 || static_cast<std::size_t>(length) >= sizeof line)
            throw std::runtime_error("legacy generator: line too long");
        m_text.append(line, static_cast<std::size_t>(length));
        m_text.push_back('\n');
        ++m_count;
    }

    const std::string& text() const noexcept { return m_text; }
    std::size_t count() const noexcept { return m_count; }

private:
    std::string m_text;      // the lines, each ended by a line feed
    std::size_t m_count = 0; // lines added
};

// What a field is made for, so that every fragment finds one that fits.
enum class Role { Integer, Mixed, Enumeration, Text, Version };

// A field of Field.txt as the struct builder sees it.
struct Field {
    std::uint32_t id; // its id
    Role role;        // what it is made for
};

// A category file: its ids, by level.
struct CategoryTree {
    std::vector<std::uint32_t> all;    // every id, ascending
    std::vector<std::uint32_t> leaves; // those items are filed under
};

// One object makes one database: files, counters and struct ids only grow, so write() is meant for
// a single call per object.
class Generator {
public:
    explicit Generator(double scale) : m_scale(scale), m_random(seed) {}

    LegacyGenerator::RowCounts write(const std::filesystem::path& directory);

private:
    // Scales a full-size count, rounds to the nearest whole number and gives at least 1. At scale
    // 0.01 a count of 300 becomes 3; at 0.0001 a count of 4000 gives 0.4, which is raised to 1.
    // Callers rely on that minimum when they divide by a count or draw below it.
    std::uint32_t scaled(double count) const
    {
        const long long rounded = std::llround(count * m_scale);
        return rounded < 1 ? 1 : static_cast<std::uint32_t>(rounded);
    }

    // An id of a description, or -1 for about 100 - percent out of 100.
    std::int32_t description(std::uint32_t percent)
    {
        // Needs the count that descriptions() sets, so that stage comes before the others.
        return m_random.chance(percent) ? static_cast<std::int32_t>(1 + m_random.below(m_descriptionCount)) : -1;
    }

    CategoryTree categories(const char* file, const char* word);
    // The leaves are not empty, because categories() makes at least four ids and only one in
    // twelve, or a single one, is a root.
    std::uint32_t categoryOf(const CategoryTree& tree) { return tree.leaves[m_random.below(tree.leaves.size())]; }

    void descriptions();
    void enums();
    void fields();
    void formatSpecifiers();
    void structs();
    void items();
    void entities();

    // Struct building.
    struct Scope {
        std::vector<std::uint32_t> integers; // integer fields met so far in this struct
        std::uint32_t version = 0;           // its Version field, 0 when none yet
    };
    std::uint32_t takeField(Role role);
    void fragment(std::uint32_t structId, std::uint32_t index, int elementKind, std::uint32_t elementId,
                  const char* name, int specifierKind, const char* specifier);
    // Fills struct structId with about fragmentCount fragments; outer lists
    // the integer fields of the enclosing structs met before it.
    void buildStruct(std::uint32_t structId, std::uint32_t fragmentCount, std::uint32_t depth,
                     const std::vector<std::uint32_t>& outer);
    // Adds an unconditional field at index, moves index on and returns the field's id.
    std::uint32_t plainField(std::uint32_t structId, std::uint32_t& index, Scope& scope);
    // Picks an integer field that a count, length or condition can refer to, or 0 when none is in
    // view.
    std::uint32_t referencedInteger(const Scope& scope, const std::vector<std::uint32_t>& outer);

    double m_scale;
    SplitMix64 m_random;
    // Rows wait here until all stages are done. Stages hold references to several entries at once,
    // which works because inserting into a std::map leaves existing references valid.
    std::map<std::string, Lines> m_files;

    std::uint32_t m_descriptionCount = 0;
    std::uint32_t m_enumCount = 0;
    std::vector<Field> m_fields;
    std::map<Role, std::vector<std::uint32_t>> m_fieldsByRole; // field ids of each role
    std::map<Role, std::size_t> m_nextOfRole;                   // the next of each role to take
    std::uint32_t m_formatCount = 0;
    std::uint32_t m_structCount = 0;                            // struct ids made so far
    std::uint32_t m_structLimit = 0;                            // struct ids to make
    std::vector<std::uint32_t> m_topStructs;                    // the structs entities name
    std::vector<std::tuple<std::string, std::int32_t, std::string>> m_entityKeys; // key text, kind, name of every item
    std::size_t m_entitiesWithStruct = 0;                       // Diag.txt rows that name a struct

    CategoryTree m_requestTree, m_responseTree, m_subsysRequestTree, m_subsysResponseTree, m_eventTree,
        m_logTree, m_messageTree, m_nvTree;
};

// At scale 1 count is 300 / 8 = 37, roots is 3 and middle is 3 + 34 / 2 = 20: ids 1 to 3 are
// roots, 4 to 20 the second level, 21 to 37 the third. At the minimum of 4 ids, roots is 1 and
// middle 2, so both draws below still have a range of at least one.
CategoryTree Generator::categories(const char* file, const char* word)
{
    // The categories spread over eight files, each a few trees of two and
    // three levels.
    const std::uint32_t count = std::max<std::uint32_t>(4, scaled(300) / 8);
    const std::uint32_t roots = std::max<std::uint32_t>(1, count / 12);
    const std::uint32_t middle = roots + (count - roots) / 2;
    Lines& lines = m_files[file];
    CategoryTree tree;
    for (std::uint32_t id = 1; id <= count; ++id) {
        std::int32_t parent = -1;
        // A parent comes from the level above and so has a lower id than its child, which rules
        // out cycles.
        if (id > middle)
            parent = static_cast<std::int32_t>(roots + 1 + m_random.below(middle - roots));
        else if (id > roots)
            parent = static_cast<std::int32_t>(1 + m_random.below(roots));
        lines.add("%u^\"%s group %u\"^%d^%d", id, word, id, description(20), parent);
        tree.all.push_back(id);
        // Second-level ids count as leaves too, even if third-level ones hang under them; only the
        // roots get no items.
        if (id > roots)
            tree.leaves.push_back(id);
    }
    return tree;
}

void Generator::descriptions()
{
    m_descriptionCount = scaled(4000);
    Lines& lines = m_files["Description.txt"];
    for (std::uint32_t id = 1; id <= m_descriptionCount; ++id)
        lines.add("%u^\"Description %u of the synthetic database, invented for measuring.\"", id, id);
}

void Generator::enums()
{
    m_enumCount = scaled(1000);
    const std::uint32_t entryCount = scaled(12000);
    Lines& enumLines = m_files["Enum.txt"];
    Lines& entryLines = m_files["EnumEntry.txt"];
    for (std::uint32_t id = 1; id <= m_enumCount; ++id) {
        enumLines.add("%u^\"Enum %u\"^%d^%u", id, id, description(20), m_random.chance(5) ? 1u : 0u);
        // Spreads the entries evenly and gives the remainder to the first enums: 10 entries over 4
        // enums would make 3, 3, 2 and 2.
        const std::uint32_t entries = entryCount / m_enumCount + (id <= entryCount % m_enumCount ? 1 : 0);
        // Drawn once per enum, so its entries share one notation. Hexadecimal ones step by 16, as
        // 0x0, 0x10, 0x20, while the names still count 0, 1, 2.
        const bool hex = m_random.chance(20);
        for (std::uint32_t value = 0; value < entries; ++value) {
            if (hex)
                entryLines.add("%u^0x%X^\"Value %u\"^%d", id, value * 16, value, description(10));
            else
                entryLines.add("%u^%u^\"Value %u\"^%d", id, value, value, description(10));
        }
    }
}

void Generator::fields()
{
    const std::uint32_t count = scaled(15000);
    Lines& lines = m_files["Field.txt"];
    // Plain fields: type code and size in bits.
    static constexpr std::pair<std::uint32_t, std::uint32_t> mixed[] = {
        {2, 8}, {4, 16}, {6, 32}, {1, 8}, {3, 16}, {5, 32}, {8, 64}, {7, 64}, {13, 32}, {14, 64}, {0, 1}, {4, 12}, {2, 4},
    };
    static constexpr std::pair<std::uint32_t, std::uint32_t> integers[] = {{2, 8}, {4, 16}, {6, 32}};
    for (std::uint32_t id = 1; id <= count; ++id) {
        // Out of 100 fields about 2 are versions, 8 texts, 11 enumerations, 20 integers and 59
        // mixed.
        const std::uint32_t draw = m_random.below(100);
        const Role role = draw < 2    ? Role::Version
                          : draw < 10 ? Role::Text
                          : draw < 21 ? Role::Enumeration
                          : draw < 41 ? Role::Integer
                                      : Role::Mixed;
        // These three are drawn for every role, although a version row uses only the description.
        const unsigned hexShown = m_random.chance(10) ? 1 : 0;
        const unsigned internal = m_random.chance(4) ? 1 : 0;
        const std::int32_t text = description(25);
        switch (role) {
        case Role::Version:
            lines.add("%u^\"Version\"^8^0^2^0^%d^0", id, text);
            break;
        case Role::Text:
            // Sizes are in bits: narrow texts get 32 to 248 in steps of 8, wide ones 32 to 240 in
            // steps of 16.
            if (m_random.chance(70))
                lines.add("%u^\"Text %u\"^%u^0^9^0^%d^%u", id, id, 8 * (4 + m_random.below(28)), text, internal);
            else
                lines.add("%u^\"Wide Text %u\"^%u^0^10^0^%d^%u", id, id, 16 * (2 + m_random.below(14)), text,
                          internal);
            break;
        case Role::Enumeration: {
            static constexpr std::uint32_t sizes[] = {8, 16, 32, 4};
            // The flag after the size is 1 here, and the next column then holds an enum id instead
            // of a type code. enums() must have set m_enumCount before.
            lines.add("%u^\"Mode %u\"^%u^1^%u^0^%d^%u", id, id, sizes[m_random.below(4)],
                      1 + m_random.below(m_enumCount), text, internal);
            break;
        }
        case Role::Integer: {
            const auto [type, size] = integers[m_random.below(3)];
            lines.add("%u^\"Count %u\"^%u^0^%u^%u^%d^%u", id, id, size, type, hexShown, text, internal);
            break;
        }
        case Role::Mixed: {
            const auto [type, size] = mixed[m_random.below(std::size(mixed))];
            const char* word = m_random.chance(5) ? "Reserved" : "Field";
            lines.add("%u^\"%s %u\"^%u^0^%u^%u^%d^%u", id, word, id, size, type, hexShown, text, internal);
            break;
        }
        }
        m_fields.push_back({id, role});
        m_fieldsByRole[role].push_back(id);
    }
    // Every role needs a field, however small the scale.
    for (const Role role : {Role::Integer, Role::Mixed, Role::Enumeration, Role::Text, Role::Version}) {
        // The lookup creates an empty list for a role that was not drawn, so a missing role needs
        // no case of its own.
        if (!m_fieldsByRole[role].empty())
            continue;
        // Continues after the last id in use. With count 1 and only a mixed field drawn, the
        // integer, enumeration, text and version fields get ids 2, 3, 4 and 5.
        const std::uint32_t id = count + 1 + static_cast<std::uint32_t>(m_fields.size() - count);
        switch (role) {
        case Role::Version: lines.add("%u^\"Version\"^8^0^2^0^-1^0", id); break;
        case Role::Text: lines.add("%u^\"Text %u\"^64^0^9^0^-1^0", id, id); break;
        // Enum 1 exists at any scale, because scaled() gives at least 1.
        case Role::Enumeration: lines.add("%u^\"Mode %u\"^8^1^1^0^-1^0", id, id); break;
        default: lines.add("%u^\"Count %u\"^8^0^2^0^-1^0", id, id); break;
        }
        m_fields.push_back({id, role});
        m_fieldsByRole[role].push_back(id);
    }
}

void Generator::formatSpecifiers()
{
    m_formatCount = scaled(500);
    Lines& lines = m_files["FormatSpecifier.txt"];
    for (std::uint32_t id = 1; id <= m_formatCount; ++id)
        lines.add("%u^\"Value %%u of item %u\"^\"value\"", id, id);
    Lines& extended = m_files["FormatSpecifierEx.txt"];
    for (std::uint32_t id = 1, count = scaled(50); id <= count; ++id)
        extended.add("%u^\"Item %%s\"^\"name\"", id);
}

// Hands out the fields of a role in turn and starts over after the last: ids 4, 9, 12 come back as
// 4, 9, 12, 4. That spreads the references over the fields. It depends on fields() having left no
// role empty, as an empty list would mean an invalid index and a division by zero.
std::uint32_t Generator::takeField(Role role)
{
    const std::vector<std::uint32_t>& ids = m_fieldsByRole[role];
    std::size_t& next = m_nextOfRole[role];
    const std::uint32_t id = ids[next];
    next = (next + 1) % ids.size();
    return id;
}

// The element kind decides what elementId means: a field id for 0, a struct id for 1, a number of
// bits for 2. The specifier kind goes with the text: 0 has none, 1 a fixed count, 2 a counting
// field, 5 a condition, 6 two fields, 7 a field with an operation, 8 to 10 a string length. Rows
// of a nested struct land between those of its parent, so struct id and index, not file position,
// tie a struct together.
void Generator::fragment(std::uint32_t structId, std::uint32_t index, int elementKind, std::uint32_t elementId,
                         const char* name, int specifierKind, const char* specifier)
{
    m_files["Struct.txt"].add("%u^%u^%d^%u^\"%s\"^-1^%d^\"%s\"", structId, index, elementKind, elementId, name,
                              specifierKind, specifier);
}

std::uint32_t Generator::plainField(std::uint32_t structId, std::uint32_t& index, Scope& scope)
{
    const std::uint32_t draw = m_random.below(100);
    // About 12 in 100 are enumerations, 20 integers and 68 mixed.
    const Role role = draw < 12 ? Role::Enumeration : draw < 32 ? Role::Integer : Role::Mixed;
    const std::uint32_t id = takeField(role);
    fragment(structId, index++, 0, id, "", 0, "");
    // Only integers are remembered, and only once their row is written, so later conditions and
    // counts refer back to a field that comes before them.
    if (role == Role::Integer)
        scope.integers.push_back(id);
    return id;
}

// Field ids start at 1, which leaves 0 free to mean that no integer is in view. Callers that pass
// an empty outer list restrict the choice to the struct's own fields.
std::uint32_t Generator::referencedInteger(const Scope& scope, const std::vector<std::uint32_t>& outer)
{
    // Mostly a field of the struct itself, now and then one of an
    // enclosing struct.
    if (!outer.empty() && (scope.integers.empty() || m_random.chance(15)))
        return outer[m_random.below(outer.size())];
    if (scope.integers.empty())
        return 0;
    return scope.integers[m_random.below(scope.integers.size())];
}

// Nested structs are built by recursion, and the depth tests keep depth at 3 or below.
// fragmentCount is a lower bound: a group is written whole, so one that starts at index 4 of 5
// with four members ends the struct at 8 fragments.
void Generator::buildStruct(std::uint32_t structId, std::uint32_t fragmentCount, std::uint32_t depth,
                            const std::vector<std::uint32_t>& outer)
{
    Scope scope;
    std::uint32_t index = 0;
    char text[64];
    if (m_random.chance(10))
        fragment(structId, index++, m_random.chance(50) ? 6 : 7, 0, "", 0, "");
    bool closeGroup = false; // the fragment after a conditional group has no condition
    while (index < fragmentCount) {
        // 99 lies past every threshold below, so the round after a group ends in plainField(),
        // without a draw for the kind of fragment.
        const std::uint32_t draw = closeGroup ? 99 : m_random.below(100);
        closeGroup = false;
        // When the depth or the struct limit forbids nesting, a draw below 5 also satisfies the
        // next test and makes a conditional group instead.
        if (draw < 5 && depth < 3 && m_structCount < m_structLimit) {
            // A nested struct: now and then nameless, now and then present
            // on a condition, and that sometimes around one more such struct.
            const std::uint32_t nested = ++m_structCount;
            // A nested struct may refer to the integers of all enclosing structs, but only those
            // written so far, so the list is copied at this point.
            std::vector<std::uint32_t> visible = outer;
            visible.insert(visible.end(), scope.integers.begin(), scope.integers.end());
            char name[32] = "";
            if (!m_random.chance(30))
                std::snprintf(name, sizeof name, "Sub %u", nested);
            // The empty outer list keeps the condition on a field of this very struct; 0 leads to
            // an unconditional nested struct below.
            const std::uint32_t discriminator = scope.integers.empty() ? 0 : referencedInteger(scope, {});
            if (discriminator != 0 && m_random.chance(25)) {
                std::snprintf(text, sizeof text, "%u = %u", discriminator, 1 + m_random.below(3));
                fragment(structId, index++, 1, nested, name, 5, text);
                // The inner struct is built two levels further down, so starting below depth 2
                // keeps it within 3. It takes an id of its own, hence the second look at the
                // limit.
                if (depth < 2 && m_random.chance(40) && m_structCount < m_structLimit) {
                    // A collapsible pair: the nested struct holds only another
                    // conditional struct.
                    const std::uint32_t inner = ++m_structCount;
                    std::snprintf(text, sizeof text, "%u > 0", discriminator);
                    fragment(nested, 0, 1, inner, "", 5, text);
                    // The wrapping struct has no fields to add, so the inner one sees the same
                    // list of integers.
                    buildStruct(inner, 2 + m_random.below(3), depth + 2, visible);
                } else {
                    buildStruct(nested, 2 + m_random.below(3), depth + 1, visible);
                }
                // Holds for both conditional forms; an unconditional nested struct needs no
                // closing fragment.
                closeGroup = true;
            } else {
                fragment(structId, index++, 1, nested, name, 0, "");
                buildStruct(nested, 2 + m_random.below(3), depth + 1, visible);
            }
        } else if (draw < 20) {
            // A conditional group on a field of this struct.
            if (scope.integers.empty() || m_random.chance(15)) {
                plainField(structId, index, scope);
                // Skips the closeGroup assignment at the end of this branch, because a plain field
                // opens no group.
                continue;
            }
            const std::uint32_t on = scope.integers[m_random.below(scope.integers.size())];
            // Picks the form of the group: 30 in 100 a single condition, 35 a set of equal tests,
            // 20 a two-way split and 15 a version switch.
            const std::uint32_t pattern = m_random.below(100);
            if (pattern < 30) {
                static constexpr const char* operators[] = {"=", ">", "!=", "<=", "f="};
                const char* op = operators[m_random.below(std::size(operators))];
                // With f= the right side is the id of another field rather than a number. That id
                // can't be 0 here, since the struct has at least one integer.
                if (op[0] == 'f')
                    std::snprintf(text, sizeof text, "%u %s %u", on, op, referencedInteger(scope, {}));
                else
                    std::snprintf(text, sizeof text, "%u %s %u", on, op, m_random.below(4));
                fragment(structId, index++, 0, takeField(Role::Mixed), "", 5, text);
            } else if (pattern < 65) {
                // Two to four alternatives on consecutive values, such as "12 = 0", "12 = 1" and
                // "12 = 2" for field 12.
                const std::uint32_t members = 2 + m_random.below(3);
                for (std::uint32_t value = 0; value < members; ++value) {
                    std::snprintf(text, sizeof text, "%u = %u", on, value);
                    fragment(structId, index++, 0, takeField(Role::Mixed), "", 5, text);
                }
            } else if (pattern < 85) {
                // The two conditions complement each other: with limit 5, a value of 4 selects the
                // first field and 5 the second.
                const std::uint32_t limit = 1 + m_random.below(8);
                std::snprintf(text, sizeof text, "%u < %u", on, limit);
                fragment(structId, index++, 0, takeField(Role::Mixed), "", 5, text);
                std::snprintf(text, sizeof text, "%u >= %u", on, limit);
                fragment(structId, index++, 0, takeField(Role::Mixed), "", 5, text);
            } else {
                // The version field is added when first needed, and later version groups of the
                // same struct reuse it. It stays out of scope.integers, so counts and lengths
                // don't refer to it.
                if (scope.version == 0) {
                    scope.version = takeField(Role::Version);
                    fragment(structId, index++, 0, scope.version, "", 0, "");
                }
                const std::uint32_t versions = 1 + m_random.below(3);
                for (std::uint32_t value = 1; value <= versions; ++value) {
                    std::snprintf(text, sizeof text, "%u = %u", scope.version, value);
                    fragment(structId, index++, 0, takeField(Role::Mixed), "", 5, text);
                }
            }
            closeGroup = true;
        } else if (draw < 25) {
            // A counted field.
            const std::uint32_t source = referencedInteger(scope, outer);
            // Without an integer to refer to, only a fixed count is possible, so kind is forced to
            // 1.
            const std::uint32_t kind = source == 0 ? 1 : m_random.below(4);
            const std::uint32_t other = referencedInteger(scope, outer);
            if (kind == 1 || source == 0) {
                std::snprintf(text, sizeof text, "%u", 2 + m_random.below(7));
                fragment(structId, index++, 0, takeField(Role::Mixed), "", 1, text);
            } else if (kind == 0) {
                std::snprintf(text, sizeof text, "%u", source);
                fragment(structId, index++, 0, takeField(Role::Mixed), "", 2, text);
            } else if (kind == 2 && other != source) {
                // If both draws gave the same field, as they must when only one is in view, the
                // choice falls through to the operation: field 12 twice might become "12 * 2".
                std::snprintf(text, sizeof text, "%u %u", source, other);
                fragment(structId, index++, 0, takeField(Role::Mixed), "", 6, text);
            } else {
                static constexpr const char* operations[] = {"+ 1", "* 2", "min 16", "max 1", "/ 2", "- 1"};
                std::snprintf(text, sizeof text, "%u %s", source, operations[m_random.below(std::size(operations))]);
                fragment(structId, index++, 0, takeField(Role::Mixed), "", 7, text);
            }
        } else if (draw < 29) {
            // A string of a length a field gives, in bits, bytes or characters.
            const std::uint32_t source = referencedInteger(scope, outer);
            // With no integer in view the text keeps the fixed size of its own field row.
            if (source == 0) {
                fragment(structId, index++, 0, takeField(Role::Text), "", 0, "");
            } else {
                std::snprintf(text, sizeof text, "%u", source);
                fragment(structId, index++, 0, takeField(Role::Text), "", 8 + static_cast<int>(m_random.below(3)),
                         text);
            }
        } else if (draw < 32) {
            // Padding to a multiple of bits; as the last fragment that would
            // fix the struct's length instead.
            if (index + 1 < fragmentCount && m_random.chance(50)) {
                static constexpr std::uint32_t multiples[] = {8, 16, 32};
                fragment(structId, index++, 2, multiples[m_random.below(3)], "", 0, "");
            } else {
                fragment(structId, index++, 5, 0, "", 0, "");
            }
        } else if (draw < 33 && !scope.integers.empty()) {
            // Reached for a draw of 32 only, and it names the integer field added last. A struct
            // without integers gets a plain field instead.
            fragment(structId, index++, m_random.chance(50) ? 3 : 4, scope.integers.back(), "", 0, "");
        } else {
            plainField(structId, index, scope);
        }
    }
}

void Generator::structs()
{
    m_structLimit = scaled(4000);
    // Top-level structs of 3 to 9 fragments, about one in twenty of them a
    // nested struct of 2 to 4: about five fragments a struct.
    while (m_structCount < m_structLimit) {
        // Nested structs take ids from the same counter, so top-level ids can have gaps: if struct
        // 1 holds 2 and 3, the next one is 4. As nesting also checks the limit, the total ends
        // exactly at m_structLimit.
        const std::uint32_t id = ++m_structCount;
        // Only these are offered to entities; nested structs are reached through their parents.
        m_topStructs.push_back(id);
        buildStruct(id, 3 + m_random.below(7), 0, {});
    }
}

void Generator::items()
{
    // The trees come first, because the item rows below draw their categories from them.
    m_requestTree = categories("DiagReqCategory.txt", "Request");
    m_responseTree = categories("DiagRspCategory.txt", "Response");
    m_subsysRequestTree = categories("SubsysReqCategory.txt", "Subsystem request");
    m_subsysResponseTree = categories("SubsysRspCategory.txt", "Subsystem response");
    m_eventTree = categories("EventCategory.txt", "Event");
    m_logTree = categories("LogCategory.txt", "Log");
    m_messageTree = categories("MessageCategory.txt", "Message");
    m_nvTree = categories("NVCategory.txt", "Setting");

    char key[32];
    // Log items: the three the built-in structs name, then the others.
    {
        std::vector<std::uint32_t> codes(std::begin(builtinLogCodes), std::end(builtinLogCodes));
        // The three built-in codes count towards the total, so scale 1 gives 3 + 1997 rows. Adding
        // 3 to i rather than subtracting it from count avoids an unsigned wrap when count is below
        // 3; the built-in codes are then the only rows.
        for (std::uint32_t i = 0, count = scaled(2000); i + 3 < count; ++i)
            codes.push_back(firstLogCode + i);
        std::sort(codes.begin(), codes.end());
        Lines& lines = m_files["LogItem.txt"];
        for (const std::uint32_t code : codes) {
            lines.add("0x%04X^\"Log Item 0x%04X\"^\"%u\"^%u", code, code, categoryOf(m_logTree),
                      m_random.chance(10) ? 1u : 0u);
            // The built-in codes get an item row but no key, so entities() makes no Diag.txt row
            // for them.
            if (std::find(std::begin(builtinLogCodes), std::end(builtinLogCodes), code) == std::end(builtinLogCodes)) {
                std::snprintf(key, sizeof key, "0x%04X", code);
                m_entityKeys.emplace_back(key, 5, "Log Item " + std::string(key));
            }
        }
    }
    // Events: the known ids first; past them the same low bits again, one
    // higher word each round, so that every id is unique and single runs
    // accept it.
    {
        std::vector<std::uint32_t> known;
        for (const auto& [id, name] : ImportVelkDb::getBuiltinEventNames())
            known.push_back(id);
        Lines& lines = m_files["EventID.txt"];
        for (std::uint32_t i = 0, count = scaled(1700); i < count; ++i) {
            // With 600 known ids, i = 1250 takes known[50] and puts 2 into the bits from 16 up.
            // The ids stay unique as long as the known ones are distinct and fit in 16 bits.
            const std::uint32_t id =
                known[i % known.size()] | static_cast<std::uint32_t>(i / known.size()) << 16;
            lines.add("%u^\"Event %u\"^\"%u\"^%d", id, id, categoryOf(m_eventTree), description(20));
            std::snprintf(key, sizeof key, "%u", id);
            m_entityKeys.emplace_back(key, 4, "Event " + std::string(key));
        }
    }
    // Requests and responses: ids from 0 with 75 among them.
    {
        // Scale 1 gives 200 ids; scale 0.1 would give 20 and is raised to 76, so that 75 is
        // included; scale 2 would give 400 and is cut to 256.
        const std::uint32_t count = std::min(commandIdLimit, std::max(dispatchCommand + 1, scaled(200)));
        for (const auto& [file, word, kind, tree] :
             {std::tuple{"DiagRequest.txt", "Request", 0, &m_requestTree},
              std::tuple{"DiagResponse.txt", "Response", 1, &m_responseTree}}) {
            Lines& lines = m_files[file];
            for (std::uint32_t id = 0; id < count; ++id) {
                lines.add("%u^\"%s %u\"^\"%u\"", id, word, id, categoryOf(*tree));
                if (id != dispatchCommand) {
                    std::snprintf(key, sizeof key, "%u", id);
                    m_entityKeys.emplace_back(key, kind, std::string(word) + " " + key);
                }
            }
        }
    }
    // Subsystem requests and responses over forty subsystems.
    {
        const std::uint32_t count = scaled(1500);
        for (const auto& [file, word, kind, tree] :
             {std::tuple{"SubsysRequest.txt", "Subsystem Request", 2, &m_subsysRequestTree},
              std::tuple{"SubsysResponse.txt", "Subsystem Response", 3, &m_subsysResponseTree}}) {
            Lines& lines = m_files[file];
            // Rounded up, so that forty subsystems are enough. At scale 1 that is 38 commands each
            // for 1500 rows: 39 subsystems take 1482 and the last one gets the remaining 18.
            const std::uint32_t perSubsystem = (count + subsystemCount - 1) / subsystemCount;
            std::uint32_t written = 0;
            for (std::uint32_t s = 0; s < subsystemCount && written < count; ++s) {
                const std::uint32_t subsystem = firstSubsystemId + s;
                for (std::uint32_t command = 0; command < perSubsystem && written < count; ++command, ++written) {
                    lines.add("%u^%u^\"%s %u/%u\"^\"%u\"", subsystem, command, word, subsystem, command,
                              categoryOf(*tree));
                    std::snprintf(key, sizeof key, "%u,%u", subsystem, command);
                    // Response commands 6, 13, 20 and so on, one in seven, are filed as kind 11
                    // instead of 3.
                    m_entityKeys.emplace_back(key, kind == 3 && command % 7 == 6 ? 11 : kind,
                                              std::string(word) + " " + std::to_string(subsystem) + "/" +
                                                  std::to_string(command));
                }
            }
        }
    }
    // Message levels: a subsystem id is a message category id.
    {
        Lines& lines = m_files["MessageLevel.txt"];
        const std::uint32_t count = scaled(500);
        // Rounded up again: 500 rows over 37 categories make 14 each, so at scale 1 the first 35
        // take 490, the 36th gets 10 and the 37th none.
        const std::uint32_t perSubsystem = (count + m_messageTree.all.size() - 1) / m_messageTree.all.size();
        std::uint32_t written = 0;
        for (const std::uint32_t ssid : m_messageTree.all)
            for (std::uint32_t level = 0; level < perSubsystem && written < count; ++level, ++written)
                lines.add("%u^%u^\"Message %u/%u\"^\"%u\"", ssid, level, ssid, level, ssid);
    }
    // NV items.
    {
        Lines& lines = m_files["NVItem.txt"];
        for (std::uint32_t id = 1, count = scaled(8000); id <= count; ++id) {
            lines.add("%u^\"NV Item %u\"^\"%u\"^%d", id, id, categoryOf(m_nvTree), description(20));
            std::snprintf(key, sizeof key, "%u", id);
            // Even ids become kind 6 and odd ones kind 7. These keys must be added last, because
            // entities() uses them to fill whatever room the other items left.
            m_entityKeys.emplace_back(key, id % 2 == 0 ? 6 : 7, "NV Item " + std::string(key));
        }
    }
}

void Generator::entities()
{
    // Every item but the NV items has an entity; the NV items fill up the
    // rest, and about one in twenty entities has no payload struct.
    const std::size_t target = scaled(12000);
    Lines& lines = m_files["Diag.txt"];
    std::size_t withStruct = 0;
    // An entity is named like its item: a single-item run finds it so.
    for (const auto& [key, kind, name] : m_entityKeys) {
        if (lines.count() >= target && (kind == 6 || kind == 7))
            continue;
        std::int32_t structId = -1;
        // The counter moves only when a struct is named, so the top-level structs are used in turn
        // and its final value is the number of rows with a struct.
        if (!m_random.chance(5))
            structId = static_cast<std::int32_t>(m_topStructs[withStruct++ % m_topStructs.size()]);
        const std::int32_t format =
            m_random.chance(30) ? static_cast<std::int32_t>(1 + m_random.below(m_formatCount)) : -1;
        lines.add("%d^\"%s\"^\"%s\"^%d^%d^%u", kind, key.c_str(), name.c_str(), structId, format,
                  m_random.chance(4) ? 1u : 0u);
    }
    m_entitiesWithStruct = withStruct;
}

// Writes files into directory and gives their line counts.
LegacyGenerator::RowCounts writeFiles(const std::filesystem::path& directory, const std::map<std::string, Lines>& files)
{
    std::filesystem::create_directories(directory);
    LegacyGenerator::RowCounts rows;
    for (const auto& [name, lines] : files) {
        // Binary mode keeps the line feeds as they are on Windows, and an existing file is
        // replaced rather than extended.
        std::ofstream out(directory / name, std::ios::binary | std::ios::trunc);
        out << lines.text();
        // Closing before the test brings out errors that appear only when buffered data is
        // flushed; the destructor would hide them.
        out.close();
        if (!out)
            throw std::runtime_error("legacy generator: cannot write " + (directory / name).string());
        rows[name] = lines.count();
    }
    return rows;
}

LegacyGenerator::RowCounts Generator::write(const std::filesystem::path& directory)
{
    // Description ids are needed from enums() on, fields() needs the enum count, structs() the
    // fields, and entities() the format count, the top-level structs and the item keys.
    descriptions();
    enums();
    fields();
    formatSpecifiers();
    structs();
    items();
    entities();

    LegacyGenerator::RowCounts rows = writeFiles(directory, m_files);
    // Added under a key of its own, since writeFiles() only counts rows per file.
    rows[LegacyGenerator::entitiesWithStruct] = m_entitiesWithStruct;
    return rows;
}

// The one log item of a shape, in category 1, and its entity when it has a
// payload struct.
void shapeItem(std::map<std::string, Lines>& files, const char* name, bool withStruct)
{
    // The code and name must match the entity row below. That row names struct 1, so a shape that
    // asks for it has to write a struct with that id.
    files["LogItem.txt"].add("0x1000^\"%s\"^\"1\"^0", name);
    if (withStruct)
        files["Diag.txt"].add("5^\"0x1000\"^\"%s\"^1^-1^0", name);
}

void shapeField(Lines& lines, std::uint32_t id)
{
    lines.add("%u^\"Field %u\"^8^0^2^0^-1^0", id, id);
}

} // namespace

LegacyGenerator::RowCounts LegacyGenerator::writeShape(const std::filesystem::path& directory, Shape shape,
                                                       std::size_t size)
{
    // The upper bound lets the loops below, which run while id <= count, step past count without
    // wrapping to 0.
    if (size == 0 || size > std::numeric_limits<std::uint32_t>::max() - 1)
        throw std::runtime_error("legacy generator: a shape needs a size from 1");
    const auto count = static_cast<std::uint32_t>(size);
    std::map<std::string, Lines> files;
    // Looking up a name creates an empty entry, so a file that a loader lists is written even when
    // the shape puts no rows in it.
    for (const ImportVelkDb::ImportLoader& loader : ImportVelkDb::importLoaders)
        for (const LegacyFileIndex file : loader.files)
            files[legacyFileNames[file]];
    switch (shape) {
    case Shape::categoryChain:
        // Each category names the next one as its parent: for size 3, 1 points to 2, 2 to 3, and 3
        // is the root. The item sits in category 1, at the far end from the root, and parents
        // follow their children in the file.
        for (std::uint32_t id = 1; id <= count; ++id)
            files["LogCategory.txt"].add("%u^\"Log group %u\"^-1^%d", id, id,
                                         id == count ? -1 : static_cast<std::int32_t>(id + 1));
        shapeItem(files, "Deep item", false);
        break;
    case Shape::wideStruct:
        files["LogCategory.txt"].add("1^\"Log group 1\"^-1^-1");
        // Struct 1 gets one fragment per field. Fragment indexes start at 0 and field ids at 1,
        // hence id - 1.
        for (std::uint32_t id = 1; id <= count; ++id) {
            shapeField(files["Field.txt"], id);
            files["Struct.txt"].add("1^%u^0^%u^\"\"^-1^0^\"\"", id - 1, id);
        }
        shapeItem(files, "Wide item", true);
        break;
    case Shape::deepNesting:
        files["LogCategory.txt"].add("1^\"Log group 1\"^-1^-1");
        shapeField(files["Field.txt"], 1);
        // For size 3, struct 1 holds struct 2, which holds struct 3, and that one holds the only
        // field. For size 1 the loop doesn't run and struct 1 holds the field itself.
        for (std::uint32_t level = 1; level < count; ++level)
            files["Struct.txt"].add("%u^0^1^%u^\"Level %u\"^-1^0^\"\"", level, level + 1, level + 1);
        files["Struct.txt"].add("%u^0^0^1^\"\"^-1^0^\"\"", count);
        shapeItem(files, "Nested item", true);
        break;
    }
    LegacyGenerator::RowCounts rows = writeFiles(directory, files);
    // The category chain has no entity at all; the other shapes have exactly one, and it names
    // struct 1.
    rows[entitiesWithStruct] = shape == Shape::categoryChain ? 0 : 1;
    return rows;
}

LegacyGenerator::RowCounts LegacyGenerator::write(const std::filesystem::path& directory, double scale)
{
    // Written as a negation so that NaN, for which any comparison is false, is refused along with
    // zero and negative scales.
    if (!(scale > 0))
        throw std::runtime_error("legacy generator: the scale must be above 0");
    // A fresh Generator per call starts from the same seed with empty files, so earlier calls have
    // no effect on the result.
    return Generator(scale).write(directory);
}

} // namespace Bench
