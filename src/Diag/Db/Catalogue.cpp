/*
 * Defines the constant rows that describe the diagnostic records: their types, the named values of
 * the flag types, the fields with their layout, and the root categories. Rows refer to one another
 * by id only: a field row names its owner type, its own type and, for a foreign key, the table it
 * points into. Small constexpr helpers fill in the columns that are the same throughout an array.
 * Lengths, offsets and ids are written by hand, so a change to a record has to be made in its type
 * row and its field rows together.
 */
#include "Diag/Db/Catalogue.h"

#include "Db/Storage/CatalogueRows.h"
#include "Db/Storage/Ids.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Diag/Db/CatalogueEnumerations.h"

namespace Diag::Db {

namespace {

using ::Db::noId;
using ::Db::CatalogueRows::enumValue;
using ::Db::CatalogueRows::field;

// Ids of the built-in types the rows below name.
namespace Types {
// A field row stores just the number, so these must equal the ids the system catalogue gives its
// types.
constexpr std::int32_t Int32 = 3;
constexpr std::int32_t Uint16 = 6;
constexpr std::int32_t Uint32 = 7;
constexpr std::int32_t Char8Array = 13;
constexpr std::int32_t Time64 = 17;
} // namespace Types

// Ids of the system tables that field rows refer to.
namespace Tables {
// Used as the last column of the field rows marked F; the other field rows pass noId there.
constexpr std::int32_t Types = 3;
constexpr std::int32_t Descriptions = 6;
constexpr std::int32_t Categories = 7;
} // namespace Tables

// "Application" of the built-in catalogue.
constexpr std::int32_t applicationCategory = 2;

// The first four types name this description, which no catalogue row
// stores; it is stored data and stays as it is.
constexpr std::int32_t entityDescription = 1000001;

// Key marks of field rows.
constexpr std::int64_t PU = ::Db::FIELD_KEY_PRIMARY | ::Db::FIELD_KEY_UNIQUE;
// Only categoryId carries this mark, along with F and N.
constexpr std::int64_t S = ::Db::FIELD_KEY_SECONDARY;
// A row with this mark also has to name the table it refers to.
constexpr std::int64_t F = ::Db::FIELD_KEY_FOREIGN;
// The entity's type, category and description references all carry it, so an entity can do without
// any of them.
constexpr std::int64_t N = ::Db::FIELD_ALLOW_NULL;

// Width of a name in bits.
constexpr std::int32_t nameBits = 2048;

// An application type of one unpacked element.
constexpr ::Db::TypeRecord type(std::int32_t id, ::Db::NameText name, std::int32_t typeClass,
                                std::int32_t length, std::int64_t flags, std::int32_t descId)
{
    // The length is in bits, while field rows give offsets in bytes, and the two must agree.
    // EntityRecord's last field, a 4-byte descId, begins at byte 272, so the record ends at byte
    // 276, and 276 * 8 = 2208.
    return ::Db::CatalogueRows::type(id, name, typeClass, length, noId, flags, 1, descId, applicationCategory);
}

// Every category made here hangs directly below "Application" and has no description. The
// designated initialisers must follow the order in which CategoryRecord declares its members.
constexpr ::Db::CategoryRecord category(std::int32_t id, ::Db::NameText name)
{
    return ::Db::CategoryRecord{.id = id, .parent = applicationCategory, .name = name, .descId = noId};
}

// Short names for the class column of the type rows. A BITMASK or ENUM type is as wide as its
// stored value, and a STRUCT as wide as all its fields together.
constexpr std::int32_t BITMASK = ::Db::TYPE_CLASS_BITMASK;
constexpr std::int32_t ENUM = ::Db::TYPE_CLASS_ENUM;
constexpr std::int32_t STRUCT = ::Db::TYPE_CLASS_STRUCT;
// Carried by EntityFlags, Subsystems and MessageSSID; the remaining type rows have flags 0.
constexpr std::int64_t SIGNED = ::Db::TYPE_SIGNED;

} // namespace

// clang-format off

constinit const ::Db::TypeRecord catalogueTypeRecords[catalogueTypeCount] = {
    type(entityFlagsTypeId,        "EntityFlags",        BITMASK, 32,   SIGNED, entityDescription),
    type(entityRecordTypeId,       "EntityRecord",       STRUCT,  2208, 0,      entityDescription),
    type(subsystemsTypeId,         "Subsystems",         ENUM,    8,    SIGNED, entityDescription),
    type(messageSsidTypeId,        "MessageSSID",        ENUM,    16,   SIGNED, entityDescription),
    type(logInfoFilterFlagsTypeId, "LogInfoFilterFlags", BITMASK, 32,   0,      noId),
    type(logInfoStateFlagsTypeId,  "LogInfoStateFlags",  BITMASK, 32,   0,      noId),
    type(logInfoRecordTypeId,      "LogInfoRecord",      STRUCT,  144,  0,      noId),
    type(logStateRecordTypeId,     "LogStateRecord",     STRUCT,  64,   0,      noId),
};

// A new value belongs at the end with the next id, even if its type's other rows stand further up,
// as with the last two rows; inserting it among them would shift the ids of stored rows. The count
// in the header must grow with it: too many rows do not compile, but a count set too high can
// leave empty rows at the end. Subsystems and MessageSSID have no value rows here. constinit
// rejects a row that would need code at start-up, so the helpers must stay constexpr.
constinit const ::Db::EnumValueRecord catalogueEnumValueRecords[catalogueEnumValueCount] = {
    enumValue(1000001, entityFlagsTypeId,        "ENTITY_EXTERNAL",   ENTITY_EXTERNAL),
    enumValue(1000002, entityFlagsTypeId,        "ENTITY_INTERNAL",   ENTITY_INTERNAL),
    enumValue(1000003, entityFlagsTypeId,        "ENTITY_OBSOLETE",   ENTITY_OBSOLETE),
    enumValue(1000004, entityFlagsTypeId,        "ENTITY_RESERVED",   ENTITY_RESERVED),

    enumValue(1000005, logInfoFilterFlagsTypeId, "COMMON",            COMMON),
    enumValue(1000006, logInfoFilterFlagsTypeId, "CDMA",              CDMA),
    enumValue(1000007, logInfoFilterFlagsTypeId, "HDR",               HDR),
    enumValue(1000008, logInfoFilterFlagsTypeId, "WCDMA",             WCDMA),
    enumValue(1000009, logInfoFilterFlagsTypeId, "UMTS",              UMTS),
    enumValue(1000010, logInfoFilterFlagsTypeId, "GSM",               GSM),
    enumValue(1000011, logInfoFilterFlagsTypeId, "GPRS",              GPRS),
    enumValue(1000012, logInfoFilterFlagsTypeId, "DUNMEREL",          DUNMEREL),
    enumValue(1000013, logInfoFilterFlagsTypeId, "PPP",               PPP),
    enumValue(1000014, logInfoFilterFlagsTypeId, "GNSS",              GNSS),
    enumValue(1000015, logInfoFilterFlagsTypeId, "SECURITY",          SECURITY),
    enumValue(1000016, logInfoFilterFlagsTypeId, "BLUETOOTH",         BLUETOOTH),
    enumValue(1000017, logInfoFilterFlagsTypeId, "UTRAN",             UTRAN),
    enumValue(1000018, logInfoFilterFlagsTypeId, "UMB",               UMB),
    enumValue(1000019, logInfoFilterFlagsTypeId, "LTE",               LTE),
    enumValue(1000020, logInfoFilterFlagsTypeId, "TOOL_GENERATED",    TOOL_GENERATED),
    enumValue(1000021, logInfoFilterFlagsTypeId, "ALL",               ALL),
    enumValue(1000022, logInfoFilterFlagsTypeId, "EVENT",             EVENT),
    enumValue(1000023, logInfoFilterFlagsTypeId, "SIGNALING",         SIGNALING),
    enumValue(1000024, logInfoFilterFlagsTypeId, "DEBUGMSG",          DEBUGMSG),
    enumValue(1000025, logInfoFilterFlagsTypeId, "UNSUPPORTED",       UNSUPPORTED),

    enumValue(1000026, logInfoStateFlagsTypeId,  "NONE",              NONE),
    enumValue(1000027, logInfoStateFlagsTypeId,  "MODE",              MODE),
    enumValue(1000028, logInfoStateFlagsTypeId,  "P_REV",             P_REV),
    enumValue(1000029, logInfoStateFlagsTypeId,  "BANDCLASS",         BANDCLASS),
    enumValue(1000030, logInfoStateFlagsTypeId,  "MODEL",             MODEL),
    enumValue(1000031, logInfoStateFlagsTypeId,  "G3PP_REV",          G3PP_REV),

    enumValue(1000032, entityFlagsTypeId,        "ENTITY_HAS_TIMING", ENTITY_HAS_TIMING),
    enumValue(1000033, logInfoFilterFlagsTypeId, "TDSCDMA",           TDSCDMA),
};

// After the owner type come the position, which restarts at 0 for each record, the name, the type,
// the byte offset and the length in bits, which is 0 except for the character array. Records have
// no padding: name starts at 4 and takes 2048 / 8 = 256 bytes, so typeId is at 260. In
// LogInfoRecord the 2-byte id puts minSize at 2, and the 4-byte fields follow at 6, 10 and 14,
// ending at 18 bytes, the 144 bits of its type row.
constinit const ::Db::FieldRecord catalogueFieldRecords[catalogueFieldCount] = {
    field(1000001, entityRecordTypeId,   0, "id",         Types::Int32,             0, 0,        1, PU,        noId),
    field(1000002, entityRecordTypeId,   1, "name",       Types::Char8Array,        4, nameBits, 1, 0,         noId),
    field(1000003, entityRecordTypeId,   2, "typeId",     Types::Int32,           260, 0,        1, F | N,     Tables::Types),
    field(1000004, entityRecordTypeId,   3, "categoryId", Types::Int32,           264, 0,        1, S | F | N, Tables::Categories),
    field(1000005, entityRecordTypeId,   4, "flags",      entityFlagsTypeId,      268, 0,        1, 0,         noId),
    field(1000006, entityRecordTypeId,   5, "descId",     Types::Int32,           272, 0,        1, F | N,     Tables::Descriptions),

    field(1000007, logInfoRecordTypeId,  0, "id",         Types::Uint16,            0, 0,        1, PU,        noId),
    field(1000008, logInfoRecordTypeId,  1, "minSize",    Types::Uint32,            2, 0,        1, N,         noId),
    field(1000009, logInfoRecordTypeId,  2, "maxSize",    Types::Uint32,            6, 0,        1, N,         noId),
    field(1000010, logInfoRecordTypeId,  3, "filter",     logInfoFilterFlagsTypeId, 10, 0,       1, N,         noId),
    field(1000011, logInfoRecordTypeId,  4, "state",      logInfoStateFlagsTypeId,  14, 0,       1, N,         noId),

    field(1000012, logStateRecordTypeId, 0, "timeStamp",  Types::Time64,            0, 0,        1, N,         noId),
};

// The rows must stay in the order of the header's ids, since row n is taken to have id 1000001 +
// n: "Known NV Items" is row 8 and has id 1000009. Ids are unique only within one kind of row;
// 1000001 is also the EntityFlags type and the first field, so an id means nothing without its
// table.
constinit const ::Db::CategoryRecord catalogueCategoryRecords[catalogueCategoryCount] = {
    category(knownLogItemsCategoryId,                      "Known Log Items"),
    category(knownEventsCategoryId,                        "Known Events"),
    category(knownMessagesBySubsystemCategoryId,           "Known Messages (By Subsystem)"),
    category(knownMessagesByLevelCategoryId,               "Known Messages (By Level)"),
    category(knownRequestsCategoryId,                      "Known Requests"),
    category(knownResponsesCategoryId,                     "Known Responses"),
    category(knownSubsystemRequestsCategoryId,             "Known Subsystem Requests"),
    category(knownSubsystemResponsesCategoryId,            "Known Subsystem Responses"),
    category(knownNvItemsCategoryId,                       "Known NV Items"),
    category(knownSubsystemV2RequestsCategoryId,           "Known Subsystem V2 Requests"),
    category(knownSubsystemV2ImmediateResponsesCategoryId, "Known Subsystem V2 Immedate Responses"),
    category(knownSubsystemV2DelayedResponsesCategoryId,   "Known Subsystem V2 Delayed Responses"),
};

// clang-format on

} // namespace Diag::Db
