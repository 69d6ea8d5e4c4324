/*
 * Compares the catalogue of the diagnostic database, meaning its types, enumeration values, fields
 * and categories, with values written out by hand. Expected and actual rows are paired by index,
 * so the order of a table counts as much as its content, and row n, from zero, must have id
 * 1000001 + n. Static asserts tie the expected lists to the catalogue's counts, so a new row does
 * not compile until it is listed here. One more test holds the field rows against the memory
 * layout of the record structures. The tests share no mutable state and can run in any order.
 */
#include "Diag/Db/Catalogue.h"
#include "Diag/Db/CatalogueEnumerations.h"
#include "Diag/Db/EntityRecord.h"
#include "Diag/Db/LogInfoRecord.h"
#include "Diag/Db/LogStateRecord.h"

#include "Db/Storage/CatalogueRowChecks.h"
#include "Lang/TypeName.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace {

using Testing::none;
using Testing::textOf;
using Testing::zeroTail;

} // namespace

// Type ids come back as parentId and typeId in the other tables: enumeration values belong to
// 1000001, 1000005 and 1000006, fields to 1000002, 1000007 and 1000008. A type inserted in the
// middle would shift the ids after it and break those references, so a new one goes at the end.
TEST(DiagCatalogue, TypeRows)
{
    struct Case {
        std::int32_t id;
        const char* name;
        std::int32_t typeClass;  // 4 enum, 5 bitmask, 9 struct
        std::int32_t length;
        std::int64_t flags;      // 2: TYPE_SIGNED
        std::int32_t descId;
    };
    const Case cases[] = {
        {1000001, "EntityFlags", 5, 32, 2, 1000001},
        {1000002, "EntityRecord", 9, 2208, 0, 1000001},
        {1000003, "Subsystems", 4, 8, 2, 1000001},
        {1000004, "MessageSSID", 4, 16, 2, 1000001},
        {1000005, "LogInfoFilterFlags", 5, 32, 0, none},
        {1000006, "LogInfoStateFlags", 5, 32, 0, none},
        {1000007, "LogInfoRecord", 9, 144, 0, none},
        {1000008, "LogStateRecord", 9, 64, 0, none},
    };
    static_assert(std::size(cases) == Diag::Db::catalogueTypeCount);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const Db::TypeRecord& row = Diag::Db::catalogueTypeRecords[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(row.id, c.id);
        EXPECT_EQ(textOf(row.name), c.name);
        EXPECT_TRUE(zeroTail(row.name));
        EXPECT_EQ(row.typeClass, c.typeClass);
        EXPECT_EQ(row.length, c.length);
        // Brace initialization refuses a narrowing conversion, so a flags type that does not fit
        // into a signed 64-bit value stops the build instead of wrapping.
        EXPECT_EQ(std::int64_t{row.flags}, c.flags);
        EXPECT_EQ(row.descId, c.descId);
        // The same in every row.
        EXPECT_EQ(row.listId, none);
        EXPECT_EQ(row.categoryId, 2);
        EXPECT_EQ(row.packing, 1);
        Testing::expectCommonTypeValues(row);
    }
}

// The rows are not grouped by parent: ENTITY_HAS_TIMING and TDSCDMA stand last, with ids 1000032
// and 1000033, away from their siblings. A new value goes at the end as well, whatever its
// enumeration, because an insertion would renumber the rows behind it.
TEST(DiagCatalogue, EnumValueRows)
{
    struct Case {
        const char* name;
        std::int32_t parentId;
        std::int64_t value;
    };
    constexpr std::int32_t entity = 1000001, filter = 1000005, state = 1000006;
    // Row n has id 1000001 + n.
    const Case cases[] = {
        {"ENTITY_EXTERNAL", entity, 0},
        {"ENTITY_INTERNAL", entity, 1},
        {"ENTITY_OBSOLETE", entity, 2},
        {"ENTITY_RESERVED", entity, 4},
        {"COMMON", filter, 0x1},
        {"CDMA", filter, 0x2},
        {"HDR", filter, 0x4},
        {"WCDMA", filter, 0x8},
        {"UMTS", filter, 0x10},
        {"GSM", filter, 0x20},
        {"GPRS", filter, 0x40},
        {"DUNMEREL", filter, 0x80},
        {"PPP", filter, 0x100},
        {"GNSS", filter, 0x200},
        {"SECURITY", filter, 0x400},
        {"BLUETOOTH", filter, 0x800},
        {"UTRAN", filter, 0x1000},
        {"UMB", filter, 0x2000},
        {"LTE", filter, 0x4000},
        {"TOOL_GENERATED", filter, 0x8000},
        {"ALL", filter, 0},
        {"EVENT", filter, 0x8000000},
        {"SIGNALING", filter, 0x10000000},
        {"DEBUGMSG", filter, 0x20000000},
        {"UNSUPPORTED", filter, 2147483648},  // positive: never a sign-extended int32
        {"NONE", state, 0},
        {"MODE", state, 0x1},
        {"P_REV", state, 0x2},
        {"BANDCLASS", state, 0x4},
        {"MODEL", state, 0x8},
        {"G3PP_REV", state, 0x10},
        {"ENTITY_HAS_TIMING", entity, 8},
        {"TDSCDMA", filter, 0x10000},
    };
    static_assert(std::size(cases) == Diag::Db::catalogueEnumValueCount);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const Db::EnumValueRecord& row = Diag::Db::catalogueEnumValueRecords[i];
        SCOPED_TRACE(c.name);
        Testing::expectEnumValueRow(row, static_cast<std::int32_t>(1000001 + i), c.parentId, c.name, c.value);
    }
}

TEST(DiagCatalogue, EnumerationsAreUnsigned32Bits)
{
    // With a signed underlying type UNSUPPORTED, 0x80000000, would widen to -2147483648 and no
    // longer match its row.
    static_assert(std::is_same_v<std::underlying_type_t<Diag::Db::EntityFlags>, std::uint32_t>);
    static_assert(std::is_same_v<std::underlying_type_t<Diag::Db::LogInfoFilterFlags>, std::uint32_t>);
    static_assert(std::is_same_v<std::underlying_type_t<Diag::Db::LogInfoStateFlags>, std::uint32_t>);
    // Widening keeps the value: what the converter stores in a 64-bit value.
    EXPECT_EQ(std::int64_t{Diag::Db::UNSUPPORTED}, std::int64_t{2147483648});
    EXPECT_EQ(std::int64_t{Diag::Db::UNSUPPORTED | Diag::Db::TDSCDMA}, std::int64_t{0x80010000});
    EXPECT_EQ(std::uint32_t{Diag::Db::ENTITY_INTERNAL | Diag::Db::ENTITY_HAS_TIMING}, 9u);
}

// Position counts from 0 within each record, and the rows of a record stand together in that
// order. The next test depends on both, as it takes position 0 for the start of a new record.
TEST(DiagCatalogue, FieldRows)
{
    struct Case {
        std::int32_t parentId;
        std::uint32_t position;
        const char* name;
        // Below 1000001 it is a type the catalogue has no row for, otherwise one of its own:
        // 1000005 is LogInfoFilterFlags.
        std::int32_t typeId;
        std::int32_t offset;  // bits
        std::int32_t length;  // bits, 0: the type's
        std::int64_t flags;
        std::int32_t tableRef;
    };
    constexpr std::int32_t entity = 1000002, logInfo = 1000007, logState = 1000008;
    // Row n has id 1000001 + n.
    const Case cases[] = {
        {entity, 0, "id", 3, 0, 0, 0x3, none},
        {entity, 1, "name", 13, 32, 2048, 0, none},
        {entity, 2, "typeId", 3, 2080, 0, 0x18, 3},
        {entity, 3, "categoryId", 3, 2112, 0, 0x1C, 7},
        {entity, 4, "flags", 1000001, 2144, 0, 0, none},
        {entity, 5, "descId", 3, 2176, 0, 0x18, 6},
        {logInfo, 0, "id", 6, 0, 0, 0x3, none},
        {logInfo, 1, "minSize", 7, 16, 0, 0x10, none},
        {logInfo, 2, "maxSize", 7, 48, 0, 0x10, none},
        {logInfo, 3, "filter", 1000005, 80, 0, 0x10, none},
        {logInfo, 4, "state", 1000006, 112, 0, 0x10, none},
        {logState, 0, "timeStamp", 17, 0, 0, 0x10, none},
    };
    static_assert(std::size(cases) == Diag::Db::catalogueFieldCount);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const Db::FieldRecord& row = Diag::Db::catalogueFieldRecords[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(row.id, static_cast<std::int32_t>(1000001 + i));
        EXPECT_EQ(row.parentId, c.parentId);
        EXPECT_EQ(row.position, c.position);
        EXPECT_EQ(textOf(row.name), c.name);
        EXPECT_TRUE(zeroTail(row.name));
        EXPECT_EQ(row.typeId, c.typeId);
        EXPECT_EQ(row.offset, c.offset);
        EXPECT_EQ(row.length, c.length);
        EXPECT_EQ(std::int64_t{row.flags}, c.flags);
        EXPECT_EQ(row.tableRef, c.tableRef);
        // The same in every row.
        EXPECT_EQ(row.count, 1u);
        Testing::expectCommonFieldValues(row);
    }
}

// The field rows describe the structures the program fills: each row's offset
// and width are its member's, and the rows of a record cover it back to back.
TEST(DiagCatalogue, FieldRowsMatchTheRecordStructures)
{
    struct Member {
        std::size_t byte;
        std::size_t bits;
    };
// A macro because offsetof needs the member's name itself, which a function could not take as an
// argument.
#define MEMBER(Record, member) Member{offsetof(Record, member), sizeof(Record::member) * 8}
    using Diag::Db::EntityRecord;
    using Diag::Db::LogInfoRecord;
    using Diag::Db::LogStateRecord;
    // Has to follow the order of catalogueFieldRecords. The static_assert below compares the
    // counts alone; two swapped entries show up in the loop as wrong offsets or widths.
    const Member members[] = {
        MEMBER(EntityRecord, id),       MEMBER(EntityRecord, name),    MEMBER(EntityRecord, typeId),
        MEMBER(EntityRecord, categoryId), MEMBER(EntityRecord, flags), MEMBER(EntityRecord, descId),
        MEMBER(LogInfoRecord, id),      MEMBER(LogInfoRecord, minSize), MEMBER(LogInfoRecord, maxSize),
        MEMBER(LogInfoRecord, filter),  MEMBER(LogInfoRecord, state),
        MEMBER(LogStateRecord, timeStamp),
    };
#undef MEMBER
    static_assert(std::size(members) == Diag::Db::catalogueFieldCount);

    // Widths of the types the rows name; a row of length 0 has its type's.
    auto typeBits = [](std::int32_t typeId) -> std::int32_t {
        // Types 3, 6, 7 and 17 have no row in catalogueTypeRecords, so their widths are written
        // out. Type 13 needs no case, because its field row gives the length 2048 itself.
        switch (typeId) {
        case 3: return 32;   // Int32
        case 6: return 16;   // Uint16
        case 7: return 32;   // Uint32
        case 17: return 64;  // Time64
        default:
            for (const Db::TypeRecord& type : Diag::Db::catalogueTypeRecords)
                if (type.id == typeId)
                    return type.length;
            // An unknown type: cast to std::size_t below, -1 becomes the largest value, which no
            // member's width equals, so the check fails.
            return -1;
        }
    };
    // Gives 0 for an unknown id. The end of a record with fields is above 0, so a wrong parentId
    // fails as well.
    auto recordBits = [](std::int32_t typeId) -> std::size_t {
        for (const Db::TypeRecord& type : Diag::Db::catalogueTypeRecords)
            if (type.id == typeId)
                return static_cast<std::size_t>(type.length);
        return 0;
    };

    // First bit after the previous field of the same record. For LogInfoRecord it runs through 16,
    // 48, 80, 112 and 144, and 144 is the length in that record's type row.
    std::size_t end = 0;
    for (std::size_t i = 0; i < std::size(members); ++i) {
        const Db::FieldRecord& row = Diag::Db::catalogueFieldRecords[i];
        SCOPED_TRACE(textOf(row.name));
        const std::int32_t bits = row.length != 0 ? row.length : typeBits(row.typeId);
        EXPECT_EQ(static_cast<std::size_t>(row.offset), members[i].byte * 8);
        EXPECT_EQ(static_cast<std::size_t>(bits), members[i].bits);
        // Without the reset the first offset of a record would be compared with the end of the
        // record before it.
        if (row.position == 0)
            end = 0;
        // A larger offset would be a gap, a smaller one an overlap. The structures must therefore
        // have no padding: minSize, 32 bits wide, starts at byte 2.
        EXPECT_EQ(static_cast<std::size_t>(row.offset), end);
        end = static_cast<std::size_t>(row.offset) + static_cast<std::size_t>(bits);
        // The index is tested first so that row i + 1 is not read past the end of the table.
        const bool lastOfRecord =
            i + 1 == std::size(members) || Diag::Db::catalogueFieldRecords[i + 1].position == 0;
        if (lastOfRecord) {
            EXPECT_EQ(end, recordBits(row.parentId));
        }
    }
    // The loop notices padding between members but not behind the last one; the size of the whole
    // structure shows that too. EntityRecord takes 276 bytes, which are 2208 bits.
    EXPECT_EQ(recordBits(Diag::Db::entityRecordTypeId), sizeof(EntityRecord) * 8);
    EXPECT_EQ(recordBits(Diag::Db::logInfoRecordTypeId), sizeof(LogInfoRecord) * 8);
    EXPECT_EQ(recordBits(Diag::Db::logStateRecordTypeId), sizeof(LogStateRecord) * 8);
}

TEST(DiagCatalogue, CategoryRows)
{
    const char* names[] = {
        "Known Log Items",
        "Known Events",
        "Known Messages (By Subsystem)",
        "Known Messages (By Level)",
        "Known Requests",
        "Known Responses",
        "Known Subsystem Requests",
        "Known Subsystem Responses",
        "Known NV Items",
        "Known Subsystem V2 Requests",
        "Known Subsystem V2 Immedate Responses",
        "Known Subsystem V2 Delayed Responses",
    };
    // Parallel to names: one index reads both lists, so a new category needs its constant at the
    // same place here.
    const std::int32_t ids[] = {
        Diag::Db::knownLogItemsCategoryId,
        Diag::Db::knownEventsCategoryId,
        Diag::Db::knownMessagesBySubsystemCategoryId,
        Diag::Db::knownMessagesByLevelCategoryId,
        Diag::Db::knownRequestsCategoryId,
        Diag::Db::knownResponsesCategoryId,
        Diag::Db::knownSubsystemRequestsCategoryId,
        Diag::Db::knownSubsystemResponsesCategoryId,
        Diag::Db::knownNvItemsCategoryId,
        Diag::Db::knownSubsystemV2RequestsCategoryId,
        Diag::Db::knownSubsystemV2ImmediateResponsesCategoryId,
        Diag::Db::knownSubsystemV2DelayedResponsesCategoryId,
    };
    static_assert(std::size(names) == Diag::Db::catalogueCategoryCount);
    for (std::size_t i = 0; i < std::size(names); ++i) {
        const Db::CategoryRecord& row = Diag::Db::catalogueCategoryRecords[i];
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(row.id, static_cast<std::int32_t>(1000001 + i));
        // Ties the constant to the row it stands for: knownEventsCategoryId, second in the list,
        // has to be 1000002.
        EXPECT_EQ(ids[i], row.id);
        EXPECT_EQ(row.parent, 2);
        EXPECT_EQ(textOf(row.name), names[i]);
        EXPECT_TRUE(zeroTail(row.name));
        EXPECT_EQ(row.descId, none);
    }
}

// Types, tables, categories and globals each count from 1000001 on their own, so one number can
// stand for several objects. An id has a meaning only together with its kind.
TEST(DiagCatalogue, IdConstants)
{
    const std::int32_t typeIds[] = {
        Diag::Db::entityFlagsTypeId,        Diag::Db::entityRecordTypeId,       Diag::Db::subsystemsTypeId,
        Diag::Db::messageSsidTypeId,        Diag::Db::logInfoFilterFlagsTypeId, Diag::Db::logInfoStateFlagsTypeId,
        Diag::Db::logInfoRecordTypeId,      Diag::Db::logStateRecordTypeId,
    };
    for (std::size_t i = 0; i < std::size(typeIds); ++i)
        EXPECT_EQ(typeIds[i], static_cast<std::int32_t>(1000001 + i)) << textOf(Diag::Db::catalogueTypeRecords[i].name);

    // In the order a new database creates the tables.
    const std::int32_t tableIds[] = {
        Diag::Db::logsTableId,
        Diag::Db::eventsTableId,
        Diag::Db::debugMessagesTableId,
        Diag::Db::requestsTableId,
        Diag::Db::responsesTableId,
        Diag::Db::subsystemRequestsTableId,
        Diag::Db::subsystemResponsesTableId,
        Diag::Db::nvItemsTableId,
        Diag::Db::logInfoTableId,
        Diag::Db::subsystemV2RequestsTableId,
        Diag::Db::subsystemV2ImmediateResponsesTableId,
        Diag::Db::subsystemV2DelayedResponsesTableId,
    };
    for (std::size_t i = 0; i < std::size(tableIds); ++i)
        EXPECT_EQ(tableIds[i], static_cast<std::int32_t>(1000001 + i)) << i;
    EXPECT_EQ(Diag::Db::stateGlobalId, 1000001);
}

// The expected text includes the struct keyword and the full namespace, not just the short name.
TEST(DiagCatalogue, RecordTypeNames)
{
    EXPECT_EQ(Lang::typeName<Diag::Db::EntityRecord>(), "struct Diag::Db::EntityRecord");
    EXPECT_EQ(Lang::typeName<Diag::Db::LogInfoRecord>(), "struct Diag::Db::LogInfoRecord");
    EXPECT_EQ(Lang::typeName<Diag::Db::LogStateRecord>(), "struct Diag::Db::LogStateRecord");
}
