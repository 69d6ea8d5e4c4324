#pragma once

// The diagnostic catalogue: the constant rows of the types, enumeration
// values, fields and categories that describe the diagnostic tables and the
// State global. A new diagnostic database stores them, in array order, as
// ordinary rows of its system tables; a database opened later reads them back
// like any other schema. All ids lie in the application range.
//
// The rows are constant-initialised, so static data anywhere may read them
// during start-up; they never change. Row n of each array has id 1000001 + n.

#include "Db/Storage/CategoryRecord.h"
#include "Db/Storage/EnumValueRecord.h"
#include "Db/Storage/FieldRecord.h"
#include "Db/Storage/TypeRecord.h"

#include <cstdint>

namespace Diag::Db {

// Catalogue types. The entity tables hold EntityRecords, tblLogInfo holds
// LogInfoRecords and the State global is a LogStateRecord.
inline constexpr std::int32_t entityFlagsTypeId = 1000001;
inline constexpr std::int32_t entityRecordTypeId = 1000002;
inline constexpr std::int32_t subsystemsTypeId = 1000003;
inline constexpr std::int32_t messageSsidTypeId = 1000004;
inline constexpr std::int32_t logInfoFilterFlagsTypeId = 1000005;
inline constexpr std::int32_t logInfoStateFlagsTypeId = 1000006;
inline constexpr std::int32_t logInfoRecordTypeId = 1000007;
inline constexpr std::int32_t logStateRecordTypeId = 1000008;

// Catalogue categories: the roots of the category trees of the entities, all
// below the system catalogue's "Application".
inline constexpr std::int32_t knownLogItemsCategoryId = 1000001;
inline constexpr std::int32_t knownEventsCategoryId = 1000002;
inline constexpr std::int32_t knownMessagesBySubsystemCategoryId = 1000003;
inline constexpr std::int32_t knownMessagesByLevelCategoryId = 1000004;
inline constexpr std::int32_t knownRequestsCategoryId = 1000005;
inline constexpr std::int32_t knownResponsesCategoryId = 1000006;
inline constexpr std::int32_t knownSubsystemRequestsCategoryId = 1000007;
inline constexpr std::int32_t knownSubsystemResponsesCategoryId = 1000008;
inline constexpr std::int32_t knownNvItemsCategoryId = 1000009;
inline constexpr std::int32_t knownSubsystemV2RequestsCategoryId = 1000010;
inline constexpr std::int32_t knownSubsystemV2ImmediateResponsesCategoryId = 1000011;
inline constexpr std::int32_t knownSubsystemV2DelayedResponsesCategoryId = 1000012;

// The diagnostic tables, numbered in the order a new database creates them.
// Every one but tblLogInfo holds EntityRecords.
inline constexpr std::int32_t logsTableId = 1000001;
inline constexpr std::int32_t eventsTableId = 1000002;
inline constexpr std::int32_t debugMessagesTableId = 1000003;
inline constexpr std::int32_t requestsTableId = 1000004;
inline constexpr std::int32_t responsesTableId = 1000005;
inline constexpr std::int32_t subsystemRequestsTableId = 1000006;
inline constexpr std::int32_t subsystemResponsesTableId = 1000007;
inline constexpr std::int32_t nvItemsTableId = 1000008;
inline constexpr std::int32_t logInfoTableId = 1000009;
inline constexpr std::int32_t subsystemV2RequestsTableId = 1000010;
inline constexpr std::int32_t subsystemV2ImmediateResponsesTableId = 1000011;
inline constexpr std::int32_t subsystemV2DelayedResponsesTableId = 1000012;

// The "State" global.
inline constexpr std::int32_t stateGlobalId = 1000001;

inline constexpr std::uint32_t catalogueTypeCount = 8;
inline constexpr std::uint32_t catalogueEnumValueCount = 33;
inline constexpr std::uint32_t catalogueFieldCount = 12;
inline constexpr std::uint32_t catalogueCategoryCount = 12;

// Types 1000001..1000008 in id order.
extern const ::Db::TypeRecord catalogueTypeRecords[catalogueTypeCount];

// Ids 1000001..1000033 in id order: the values of each enumeration together,
// but for ENTITY_HAS_TIMING and TDSCDMA, which come last.
extern const ::Db::EnumValueRecord catalogueEnumValueRecords[catalogueEnumValueCount];

// Ids 1000001..1000012 in id order; the rows of one record type are
// consecutive.
extern const ::Db::FieldRecord catalogueFieldRecords[catalogueFieldCount];

// Ids 1000001..1000012 in id order, each with the parent 2 ("Application").
extern const ::Db::CategoryRecord catalogueCategoryRecords[catalogueCategoryCount];

} // namespace Diag::Db
