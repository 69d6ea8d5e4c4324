#pragma once

#include "Db/Storage/RecordText.h"
#include "Lang/TypeName.h"

#include <cstddef>
#include <cstdint>

namespace Db {

// The row of one field in __tblFields. 408 bytes, little-endian, 4-byte
// packing:
//
//   byte   0  id               the field id
//   byte   4  parentId         the owning type
//   byte   8  name             256 bytes of UTF-8
//   byte 264  typeId           the field's type
//   byte 268  position         place within the owning type
//   byte 272  offset           bit offset, or the field/formula that gives it
//   byte 276  length           bits (0: the type's length), or field/formula
//   byte 280  count            elements (1: one value), or field/formula
//   byte 284  validCount
//   byte 288  validValue
//   byte 292  descId           its description
//   byte 296  flags            a FieldFlags value (64 bits); selects what the
//                              offset, length, count, descriminator,
//                              validation, visibility and tti words hold
//   byte 304  ptr
//   byte 308  tableRef         for a foreign key: the table referred to
//   byte 312  fieldRef         for a foreign key: the field referred to
//   byte 316  unitId
//   byte 320  formatId
//   byte 324  descriminator    a field, or a formula
//   byte 328  condition
//   byte 332  extractorId      0xFFFFFFFF: none
//   byte 336  printerId        a field printer, 0xFFFFFFFF: none
//   byte 340  spare            described by no field row; 0 and carried along
//   byte 344  reserved         two words (the catalogue row declares three,
//                              its third naming validation's bytes)
//   byte 352  validation       a field or a formula
//   byte 356  invalidValueTag  a description id
//   byte 360  visibility       a field or a formula
//   byte 364  minOffset .. maxCount, six words
//   byte 388  tti              a formula or a fixed value
//   byte 392  ttiFrame         a field id
//   byte 396  ttiSubframe      a field id
//   byte 400  maxTtiFrame
//   byte 404  maxTtiSubframe
#pragma pack(push, 4)
struct FieldRecord {
    std::int32_t id;                // field id
    std::int32_t parentId;          // owning type id
    NameText name;                  // field name
    std::int32_t typeId;            // field type id
    std::uint32_t position;         // 0, 1, 2, ... within the type
    std::int32_t offset;            // bits, or a field or formula id
    std::int32_t length;            // bits (0: the type's), or a field or formula id
    std::uint32_t count;            // elements, or a field or formula id
    std::int32_t validCount;        // stored and copied only
    std::int32_t validValue;        // stored and copied only
    std::int32_t descId;            // description id, or no id
    std::int64_t flags;             // a FieldFlags value
    std::uint32_t ptr;              // non-zero: a pointer
    std::int32_t tableRef;          // referred table id, or no id
    std::int32_t fieldRef;          // referred field id, or no id
    std::int32_t unitId;            // unit id, or no id
    std::int32_t formatId;          // format id, or no id
    std::int32_t descriminator;     // a field or formula id
    std::int32_t condition;         // a formula id
    std::uint32_t extractorId;      // 0xFFFFFFFF: none
    std::uint32_t printerId;        // field printer id, 0xFFFFFFFF: none
    std::uint32_t spare;            // no meaning; 0
    std::uint32_t reserved[2];      // no meaning; 0
    std::uint32_t validation;       // a field or formula id
    std::int32_t invalidValueTag;   // description id, or no id
    std::uint32_t visibility;       // a field or formula id
    std::uint32_t minOffset;        // bound, or a field or formula id
    std::uint32_t maxOffset;        // bound, or a field or formula id
    std::uint32_t minLength;        // bound, or a field or formula id
    std::uint32_t maxLength;        // bound, or a field or formula id
    std::uint32_t minCount;         // bound, or a field or formula id
    std::uint32_t maxCount;         // bound, or a field or formula id
    std::uint32_t tti;              // a fixed value or a formula id
    std::int32_t ttiFrame;          // field id, or no id
    std::int32_t ttiSubframe;       // field id, or no id
    std::int32_t maxTtiFrame;       // largest frame number
    std::uint32_t maxTtiSubframe;   // largest subframe number
};
#pragma pack(pop)

static_assert(sizeof(FieldRecord) == 408);
static_assert(offsetof(FieldRecord, id) == 0);
static_assert(offsetof(FieldRecord, parentId) == 4);
static_assert(offsetof(FieldRecord, name) == 8);
static_assert(offsetof(FieldRecord, typeId) == 264);
static_assert(offsetof(FieldRecord, position) == 268);
static_assert(offsetof(FieldRecord, offset) == 272);
static_assert(offsetof(FieldRecord, length) == 276);
static_assert(offsetof(FieldRecord, count) == 280);
static_assert(offsetof(FieldRecord, validCount) == 284);
static_assert(offsetof(FieldRecord, validValue) == 288);
static_assert(offsetof(FieldRecord, descId) == 292);
static_assert(offsetof(FieldRecord, flags) == 296);
static_assert(offsetof(FieldRecord, ptr) == 304);
static_assert(offsetof(FieldRecord, tableRef) == 308);
static_assert(offsetof(FieldRecord, fieldRef) == 312);
static_assert(offsetof(FieldRecord, unitId) == 316);
static_assert(offsetof(FieldRecord, formatId) == 320);
static_assert(offsetof(FieldRecord, descriminator) == 324);
static_assert(offsetof(FieldRecord, condition) == 328);
static_assert(offsetof(FieldRecord, extractorId) == 332);
static_assert(offsetof(FieldRecord, printerId) == 336);
static_assert(offsetof(FieldRecord, spare) == 340);
static_assert(offsetof(FieldRecord, reserved) == 344);
static_assert(offsetof(FieldRecord, validation) == 352);
static_assert(offsetof(FieldRecord, invalidValueTag) == 356);
static_assert(offsetof(FieldRecord, visibility) == 360);
static_assert(offsetof(FieldRecord, minOffset) == 364);
static_assert(offsetof(FieldRecord, maxOffset) == 368);
static_assert(offsetof(FieldRecord, minLength) == 372);
static_assert(offsetof(FieldRecord, maxLength) == 376);
static_assert(offsetof(FieldRecord, minCount) == 380);
static_assert(offsetof(FieldRecord, maxCount) == 384);
static_assert(offsetof(FieldRecord, tti) == 388);
static_assert(offsetof(FieldRecord, ttiFrame) == 392);
static_assert(offsetof(FieldRecord, ttiSubframe) == 396);
static_assert(offsetof(FieldRecord, maxTtiFrame) == 400);
static_assert(offsetof(FieldRecord, maxTtiSubframe) == 404);

LANG_TYPE_NAME(FieldRecord, "struct Db::FieldRecord")

} // namespace Db
