/*
 * Defines the rows by which a database describes its own system tables: types, enumeration values,
 * fields, units, descriptions and categories. Numeric ids tie the arrays together: a field row
 * names its parent and its own type by type id, an enumeration value names its enumeration, and a
 * type names its description and category. Small constexpr helpers build the rows, and constinit
 * makes the compiler reject a row it cannot build, so the arrays are ready before dynamic
 * initialisation runs. The ids are data as well as names, so a changed id must be changed in each
 * array that refers to it.
 */
#include "Db/Catalogue.h"

#include "Db/CatalogueRows.h"
#include "Db/Ids.h"
#include "Db/SystemEnumerations.h"

namespace Db {

namespace {

// Ids of the built-in types the rows below name.
namespace Types {
// Used by one field row, ptr of TypeRecord: 2 bytes at offset 304, so packing follows at 306. The
// ptr of FieldRecord is a Uint32 instead.
constexpr std::int32_t Int16 = 2;
// The type of every primary key row below and of every row marked F. Keys and the references to
// them share this one type, so changing one side alone would leave ids of different widths to be
// compared.
constexpr std::int32_t Int32 = 3;
// Only value of EnumValueRecord has this type: 8 bytes at 264, with descId next at 272. The width
// leaves room for the 64-bit masks as well as for plain 32-bit enumerations.
constexpr std::int32_t Int64 = 4;
// Six fields of FormatRecord have this type, from width at byte 4 to separator at 14, and 14 + 2 =
// 16 is where its flags start. It is also the type of packing in TypeRecord and of opCode and
// flags in ExpressionRecord.
constexpr std::int32_t Uint16 = 6;
// Sizes, counts and ids such as headId, rootId and extractorId. No row of this type carries F,
// even where N lets the value be null, so these ids are not declared as references to a system
// table.
constexpr std::int32_t Uint32 = 7;
// The type of operand in ExpressionRecord and of instructions in FormulaRecord. The second row has
// count 50, so it covers 50 * 8 = 400 bytes from offset 12 and ends at 412.
constexpr std::int32_t Uint64 = 8;
// Used as the list id of type row 13, where it names the element type of Char8[]. Field rows that
// hold text name Char8Array, not this id, which stands for a single character.
constexpr std::int32_t Char8 = 9;
// The element type in type row 14, Char16[]. That row has packing 16 where Char8[] has 8, matching
// the width of its element. No field row below holds 16-bit text.
constexpr std::int32_t Char16 = 10;
// Type row 13 has length -1 because the type fixes no size, so each field row of this type gives
// its own length in bits. With nameBits that is 2048 / 8 = 256 bytes. Field rows of other types
// leave the length column at 0.
constexpr std::int32_t Char8Array = 13;
// Parent of enumeration value rows 0 to 13 and 121, and the type of typeClass in TypeRecord. Its
// 32 bits are 4 bytes there: typeClass starts at 8 and name at 12.
constexpr std::int32_t TypeClass = 18;
// Parent of enumeration value rows 14 to 25. The one field of this type, comparison, closes
// IndexRecord at byte 56, so its width counts towards that record's size: 56 + 4 = 60 bytes.
constexpr std::int32_t ComparisonType = 19;
// A 64-bit mask whose values are enumeration value rows 26 to 45. The flags of FormatRecord use it
// at byte 16 and end at 24, which is the 192 bits given in type row 30.
constexpr std::int32_t FormatFlags = 20;
// The mask whose values are listed in enumeration value rows 46 to 72 and 76 to 102. The flags of
// FieldRecord take 8 bytes at 296, so ptr follows at 304. The key marks P, U, S, F and N further
// down are values of this type.
constexpr std::int32_t FieldFlags = 21;
// Parent of field rows 0 to 9. The last one, descId, starts at 288 and takes 4 bytes: 292 * 8 =
// 2336 bits, the length in type row 22. A record type's length and its field rows are written
// separately, so a new field means changing both.
constexpr std::int32_t TableRecord = 22;
// Parent of field rows 10 to 24: fifteen 4-byte fields without a gap, so 15 * 4 = 60 bytes, or the
// 480 bits of type row 23.
constexpr std::int32_t IndexRecord = 23;
// Parent of field rows 25 to 42. These describe the layout of the type rows themselves, type row
// 24 included. The last field, printArgId, starts at 320, which gives 324 * 8 = 2592 bits.
constexpr std::int32_t TypeRecord = 24;
// Parent of field rows 43 to 48. Its value field sits at 264, a multiple of 8, but its 8-byte
// flags sit at 276, which is not, so stored fields cannot be assumed to be aligned. 276 + 8 = 284
// bytes make the 2272 bits of type row 25.
constexpr std::int32_t EnumValueRecord = 25;
// Parent of field rows 49 to 84, the largest group. The last field, maxTtiSubframe, starts at 404
// and ends at 408, which gives the 3264 bits of type row 26.
constexpr std::int32_t FieldRecord = 26;
// Parent of field rows 85 to 87. Two 4-byte ids come before the text, so it starts at 8 and the
// record ends at 8 + 64 = 72 bytes, or 576 bits.
constexpr std::int32_t DescriptionRecord = 27;
// Parent of field rows 88 to 91. Its parent field refers to the table of categories itself, which
// is how the categories form a tree. The size is 264 + 4 = 268 bytes, or 2144 bits.
constexpr std::int32_t CategoryRecord = 28;
// Parent of field rows 92 to 97. Type row 29 gives it length -1, unlike the other record types
// named here, so its size cannot be worked out from the last field's offset.
constexpr std::int32_t ExpressionRecord = 29;
// Parent of field rows 98 to 105. A 4-byte id, six 2-byte numbers and 8 bytes of flags add up to 4
// + 12 + 8 = 24 bytes, or 192 bits.
constexpr std::int32_t FormatRecord = 30;
// Parent of enumeration value rows 103 to 118. The flags of TypeRecord use it at byte 284 and end
// at 292, where count starts. TYPE_SIGNED, set in many of the type rows, is one of its values.
constexpr std::int32_t TypeFlags = 31;
// Parent of field rows 106 to 111. The name follows the 4-byte id directly, at byte 4, not at 8 as
// in records with a second number before the name. The size is 272 + 4 = 276 bytes, or 2208 bits.
constexpr std::int32_t GlobalRecord = 32;
// Parent of field rows 112 and 113. A 4-byte id and a 32-byte name make 36 bytes, or 288 bits. The
// id before it, 33, belongs to void, which no field or enumeration value row refers to.
constexpr std::int32_t UnitRecord = 34;
// Parent of field rows 114 and 115. A 4-byte id and a 256-byte name make 260 bytes, or 2080 bits.
constexpr std::int32_t TypePrinterRecord = 35;
// Parent of field rows 116 and 117, which have the same layout as those of TypePrinterRecord.
// Because the sizes are equal too, a row given the wrong one of the two parents would not show up
// in the lengths.
constexpr std::int32_t FieldPrinterRecord = 36;
// Parent of field rows 118 to 121. All 50 instructions belong to the fixed size, whatever
// nInstructions says: 12 + 400 = 412 bytes, or the 3296 bits of type row 37.
constexpr std::int32_t FormulaRecord = 37;
// Parent of enumeration value rows 119 and 120, and the type of flags in EnumValueRecord. The
// address types around it, 38, 39 and 41, have no constant here because no row refers to them.
constexpr std::int32_t EnumValueFlags = 40;
} // namespace Types

// Ids of the system tables that field rows refer to. No database has table 8.
namespace Tables {
// Target of tableId in IndexRecord and of tableRef in FieldRecord. Table ids and type ids are
// separate number ranges: 1 is this table here, while type 1 is Int8.
constexpr std::int32_t Tables = 1;
// Target of typeId, keyTypeId, parentTypeId and the parentId of fields and enumeration values.
// Through parentTypeId a type row can refer to another row of its own table. Inside Tables this
// name is a table id, not the Types namespace above.
constexpr std::int32_t Types = 3;
// Target of keyFieldId in IndexRecord and of fieldRef in FieldRecord. The first has no N mark, so
// an index has to name its key field; the second may be null.
constexpr std::int32_t Fields = 4;
// Target of the descId fields and of invalidValueTag, printFormatId and printArgId. The last two
// name this table without carrying F, so a table in the last column does not by itself mean that
// the field is marked as a foreign key.
constexpr std::int32_t Descriptions = 6;
// Target of categoryId in TypeRecord and of parent in CategoryRecord. Only the second may be null,
// so a type has to belong to a category while the root category has no parent.
constexpr std::int32_t Categories = 7;
// Named by validCount and validValue of FieldRecord. The number belongs to the stored description
// of those two fields, so code that follows references must be ready to find no such table. Both
// fields carry N.
constexpr std::int32_t Eight = 8;
// Target of formatId in TypeRecord and in FieldRecord. Both rows are F | N, so a type or a field
// can do without a format.
constexpr std::int32_t Formats = 9;
// Target of unitId in FieldRecord, which may be null for a field without a unit. The built-in ids
// it can hold run from 0 for s to 7 for bits.
constexpr std::int32_t Units = 11;
// Target of formulaId in FormulaRecord. That field is a secondary key beside the record's own id
// and is not marked unique, so several rows can carry the same formulaId.
constexpr std::int32_t Formulas = 14;
} // namespace Tables

// The id of the System row in builtinCategoryRecords. type() puts each built-in type there, so
// renumbering that row without changing this constant would leave the types in another category.
constexpr std::int32_t systemCategory = 1;

// Key marks of field rows.
constexpr std::int64_t P = FIELD_KEY_PRIMARY;
// Stands alone on one row, the name of GlobalRecord: no two globals may share a name, although id
// is the primary key. Elsewhere it is used through PU.
constexpr std::int64_t U = FIELD_KEY_UNIQUE;
// Without U beside it, the values of such a key may repeat. In FieldRecord, for example, parentId
// is S | F, and field rows 0 to 9 all hold the same parent, TableRecord.
constexpr std::int64_t S = FIELD_KEY_SECONDARY;
// Every field row with this mark names its target in the last column. That column takes table ids
// from Tables, while the type column takes type ids from Types; both are plain integers, so the
// compiler does not notice a mix-up.
constexpr std::int64_t F = FIELD_KEY_FOREIGN;
// Marks a field that may hold no value. The root category relies on it: its parent and descId are
// both noId. It is not limited to foreign keys, since headId, tailId and extractorId carry it
// alone.
constexpr std::int64_t N = FIELD_ALLOW_NULL;
// Marks the first field of each record type, at position 0 and byte 0. In DescriptionRecord that
// is blockId, not id. No field row uses P without U.
constexpr std::int64_t PU = P | U;

// Widths of the text fields in bits.
constexpr std::int32_t nameBits = 2048;
// 512 / 8 = 64 bytes. The longest built-in text, the one for type 17, has 61 characters, so little
// room is left for longer wording. Widening this changes the stored layout and the 576 bits of
// type row 27 with it.
constexpr std::int32_t descriptionBits = 512;
// 256 / 8 = 32 bytes, an eighth of an ordinary name. After the 4-byte id the name ends at 36
// bytes, which type row 34 gives as 288 bits.
constexpr std::int32_t unitNameBits = 256;

// A built-in type: in the system category, described by the description
// row of its own id.
constexpr TypeRecord type(std::int32_t id, NameText name, std::int32_t typeClass, std::int32_t length,
                          std::int32_t listId, std::int64_t flags, std::uint16_t packing)
{
    // The id goes in twice, first as the row's own id and then as the id of its description. Type
    // 9, for example, becomes Char8 with descId 9, whose text is "8-bit character type".
    // Renumbering a type therefore also means renumbering its description row, besides the
    // constant in Types and the rows that use it.
    return CatalogueRows::type(id, name, typeClass, length, listId, flags, packing, id, systemCategory);
}

using CatalogueRows::enumValue;
using CatalogueRows::field;

// Builds one description row at compile time, which the constinit array below needs. The caller
// passes the id of the type being described, since type() stores that same number as the type's
// descId.
constexpr DescriptionRecord description(std::int32_t typeId, DescriptionText text)
{
    // Both ids get the same number, so description 16 has blockId 16 and id 16. blockId is the
    // primary key and must be unique, while id is just a secondary key; passing the same type id
    // twice would therefore give two rows with one primary key.
    return DescriptionRecord{.blockId = typeId, .id = typeId, .text = text};
}

} // namespace

// clang-format off

constinit const TypeRecord builtinTypeRecords[builtinTypeCount] = {
    type( 0, "Bool",               TYPE_CLASS_BOOL,         8,    noId,  0,           8),
    type( 1, "Int8",               TYPE_CLASS_INT,          8,    noId,  TYPE_SIGNED, 8),
    type( 2, "Int16",              TYPE_CLASS_INT,          16,   noId,  TYPE_SIGNED, 16),
    type( 3, "Int32",              TYPE_CLASS_INT,          32,   noId,  TYPE_SIGNED, 32),
    type( 4, "Int64",              TYPE_CLASS_INT,          64,   noId,  TYPE_SIGNED, 64),
    type( 5, "Uint8",              TYPE_CLASS_INT,          8,    noId,  0,           8),
    type( 6, "Uint16",             TYPE_CLASS_INT,          16,   noId,  0,           16),
    type( 7, "Uint32",             TYPE_CLASS_INT,          32,   noId,  0,           32),
    type( 8, "Uint64",             TYPE_CLASS_INT,          64,   noId,  0,           64),
    type( 9, "Char8",              TYPE_CLASS_CHAR,         8,    noId,  TYPE_SIGNED, 8),
    type(10, "Char16",             TYPE_CLASS_CHAR,         16,   noId,  0,           16),
    type(11, "Float32",            TYPE_CLASS_FLOAT,        32,   noId,  0,           32),
    type(12, "Float64",            TYPE_CLASS_FLOAT,        64,   noId,  0,           64),
    type(13, "Char8[]",            TYPE_CLASS_STRING,       -1,   Types::Char8,  0,   8),
    type(14, "Char16[]",           TYPE_CLASS_STRING,       -1,   Types::Char16, 0,   16),
    type(15, "Blob",               TYPE_CLASS_BLOB,         -1,   noId,  0,           1),
    type(16, "Time32",             TYPE_CLASS_TIME,         32,   noId,  0,           32),
    type(17, "Time64",             TYPE_CLASS_TIME,         64,   noId,  0,           64),
    type(18, "TypeClass",          TYPE_CLASS_ENUM,         32,   noId,  TYPE_SIGNED, 32),
    type(19, "ComparisonType",     TYPE_CLASS_ENUM,         32,   noId,  TYPE_SIGNED, 32),
    type(20, "FormatFlags",        TYPE_CLASS_BITMASK,      64,   noId,  TYPE_SIGNED, 32),
    type(21, "FieldFlags",         TYPE_CLASS_BITMASK,      64,   noId,  TYPE_SIGNED, 32),
    type(22, "TableRecord",        TYPE_CLASS_STRUCT,       2336, noId,  0,           1),
    type(23, "IndexRecord",        TYPE_CLASS_STRUCT,       480,  noId,  0,           1),
    type(24, "TypeRecord",         TYPE_CLASS_STRUCT,       2592, noId,  0,           1),
    type(25, "EnumValueRecord",    TYPE_CLASS_STRUCT,       2272, noId,  0,           1),
    type(26, "FieldRecord",        TYPE_CLASS_STRUCT,       3264, noId,  0,           1),
    type(27, "DescriptionRecord",  TYPE_CLASS_STRUCT,       576,  noId,  0,           1),
    type(28, "CategoryRecord",     TYPE_CLASS_STRUCT,       2144, noId,  0,           1),
    type(29, "ExpressionRecord",   TYPE_CLASS_STRUCT,       -1,   noId,  0,           1),
    type(30, "FormatRecord",       TYPE_CLASS_STRUCT,       192,  noId,  0,           1),
    type(31, "TypeFlags",          TYPE_CLASS_BITMASK,      64,   noId,  TYPE_SIGNED, 1),
    type(32, "GlobalRecord",       TYPE_CLASS_STRUCT,       2208, noId,  0,           1),
    type(33, "void",               TYPE_CLASS_STRUCT,       0,    noId,  0,           1),
    type(34, "UnitRecord",         TYPE_CLASS_STRUCT,       288,  noId,  0,           1),
    type(35, "TypePrinterRecord",  TYPE_CLASS_STRUCT,       2080, noId,  0,           1),
    type(36, "FieldPrinterRecord", TYPE_CLASS_STRUCT,       2080, noId,  0,           1),
    type(37, "FormulaRecord",      TYPE_CLASS_STRUCT,       3296, noId,  0,           1),
    type(38, "IPv4Address",        TYPE_CLASS_IP_ADDRESS,   32,   noId,  0,           32),
    type(39, "IPv6Address",        TYPE_CLASS_IP_ADDRESS,   128,  noId,  0,           8),
    type(40, "EnumValueFlags",     TYPE_CLASS_BITMASK,      64,   noId,  TYPE_SIGNED, 1),
    type(41, "MacAddress",         TYPE_CLASS_MAC_ADDRESS,  48,   noId,  0,           8),
};

// Each row ties a stored name to the value of the constant of that name, so the value follows the
// constant while the text must be kept in step by hand. Row ids are not array positions
// throughout: 73 to 75 are not used, so id 76 is at index 73. A new value takes a new id at the
// end, as 121 does, which leaves the existing ids alone. The array size is given separately: too
// many rows fail to compile, but too few leave value-initialised rows at the end without an error.
constinit const EnumValueRecord builtinEnumValueRecords[builtinEnumValueCount] = {
    enumValue(  0, Types::TypeClass,      "TYPE_CLASS_INVALID",           TYPE_CLASS_INVALID),
    enumValue(  1, Types::TypeClass,      "TYPE_CLASS_BOOL",              TYPE_CLASS_BOOL),
    enumValue(  2, Types::TypeClass,      "TYPE_CLASS_INT",               TYPE_CLASS_INT),
    enumValue(  3, Types::TypeClass,      "TYPE_CLASS_CHAR",              TYPE_CLASS_CHAR),
    enumValue(  4, Types::TypeClass,      "TYPE_CLASS_FLOAT",             TYPE_CLASS_FLOAT),
    enumValue(  5, Types::TypeClass,      "TYPE_CLASS_ENUM",              TYPE_CLASS_ENUM),
    enumValue(  6, Types::TypeClass,      "TYPE_CLASS_BITMASK",           TYPE_CLASS_BITMASK),
    enumValue(  7, Types::TypeClass,      "TYPE_CLASS_BLOB",              TYPE_CLASS_BLOB),
    enumValue(  8, Types::TypeClass,      "TYPE_CLASS_TIME",              TYPE_CLASS_TIME),
    enumValue(  9, Types::TypeClass,      "TYPE_CLASS_STRING",            TYPE_CLASS_STRING),
    enumValue( 10, Types::TypeClass,      "TYPE_CLASS_STRUCT",            TYPE_CLASS_STRUCT),
    enumValue( 11, Types::TypeClass,      "TYPE_CLASS_TYPEDEF",           TYPE_CLASS_TYPEDEF),
    enumValue( 12, Types::TypeClass,      "TYPE_CLASS_UNION",             TYPE_CLASS_UNION),
    enumValue( 13, Types::TypeClass,      "TYPE_CLASS_IP_ADDRESS",        TYPE_CLASS_IP_ADDRESS),

    enumValue( 14, Types::ComparisonType, "INVALID_COMPARISON_TYPE",      INVALID_COMPARISON_TYPE),
    enumValue( 15, Types::ComparisonType, "STRING8_COMPARE",              STRING8_COMPARE),
    enumValue( 16, Types::ComparisonType, "UNSIGNED_COMPARE",             UNSIGNED_COMPARE),
    enumValue( 17, Types::ComparisonType, "SIGNED_COMPARE",               SIGNED_COMPARE),
    enumValue( 18, Types::ComparisonType, "UINT8_COMPARE",                UINT8_COMPARE),
    enumValue( 19, Types::ComparisonType, "UINT16_COMPARE",               UINT16_COMPARE),
    enumValue( 20, Types::ComparisonType, "UINT32_COMPARE",               UINT32_COMPARE),
    enumValue( 21, Types::ComparisonType, "UINT64_COMPARE",               UINT64_COMPARE),
    enumValue( 22, Types::ComparisonType, "INT8_COMPARE",                 INT8_COMPARE),
    enumValue( 23, Types::ComparisonType, "INT16_COMPARE",                INT16_COMPARE),
    enumValue( 24, Types::ComparisonType, "INT32_COMPARE",                INT32_COMPARE),
    enumValue( 25, Types::ComparisonType, "INT64_COMPARE",                INT64_COMPARE),

    enumValue( 26, Types::FormatFlags,    "FORMAT_ALIGN_RIGHT",           FORMAT_ALIGN_RIGHT),
    enumValue( 27, Types::FormatFlags,    "FORMAT_ALIGN_LEFT",            FORMAT_ALIGN_LEFT),
    enumValue( 28, Types::FormatFlags,    "FORMAT_ALIGN_CENTER",          FORMAT_ALIGN_CENTER),
    enumValue( 29, Types::FormatFlags,    "FORMAT_SHOW_LEADING_0",        FORMAT_SHOW_LEADING_0),
    enumValue( 30, Types::FormatFlags,    "FORMAT_SHOW_BASE",             FORMAT_SHOW_BASE),
    enumValue( 31, Types::FormatFlags,    "FORMAT_SHOW_POS",              FORMAT_SHOW_POS),
    enumValue( 32, Types::FormatFlags,    "FORMAT_POINT_DEFAULT",         FORMAT_POINT_DEFAULT),
    enumValue( 33, Types::FormatFlags,    "FORMAT_POINT_FIXED",           FORMAT_POINT_FIXED),
    enumValue( 34, Types::FormatFlags,    "FORMAT_POINT_SCIENTIFIC",      FORMAT_POINT_SCIENTIFIC),
    enumValue( 35, Types::FormatFlags,    "FORMAT_BASE_DEC",              FORMAT_BASE_DEC),
    enumValue( 36, Types::FormatFlags,    "FORMAT_BASE_BIN",              FORMAT_BASE_BIN),
    enumValue( 37, Types::FormatFlags,    "FORMAT_BASE_OCT",              FORMAT_BASE_OCT),
    enumValue( 38, Types::FormatFlags,    "FORMAT_BASE_HEX",              FORMAT_BASE_HEX),
    enumValue( 39, Types::FormatFlags,    "FORMAT_SHOW_RAW_VALUE",        FORMAT_SHOW_RAW_VALUE),
    enumValue( 40, Types::FormatFlags,    "FORMAT_STRICT",                FORMAT_STRICT),
    enumValue( 41, Types::FormatFlags,    "FORMAT_HIDE_HEADER",           FORMAT_HIDE_HEADER),
    enumValue( 42, Types::FormatFlags,    "FORMAT_HIDE_BRACKET",          FORMAT_HIDE_BRACKET),
    enumValue( 43, Types::FormatFlags,    "FORMAT_INLINE",                FORMAT_INLINE),
    enumValue( 44, Types::FormatFlags,    "FORMAT_SHOW_INDEX",            FORMAT_SHOW_INDEX),
    enumValue( 45, Types::FormatFlags,    "FORMAT_TABLE",                 FORMAT_TABLE),

    enumValue( 46, Types::FieldFlags,     "FIELD_KEY_PRIMARY",            FIELD_KEY_PRIMARY),
    enumValue( 47, Types::FieldFlags,     "FIELD_KEY_SECONDARY",          FIELD_KEY_SECONDARY),
    enumValue( 48, Types::FieldFlags,     "FIELD_KEY_FOREIGN",            FIELD_KEY_FOREIGN),
    enumValue( 49, Types::FieldFlags,     "FIELD_KEY_UNIQUE",             FIELD_KEY_UNIQUE),
    enumValue( 50, Types::FieldFlags,     "FIELD_ALLOW_NULL",             FIELD_ALLOW_NULL),
    enumValue( 51, Types::FieldFlags,     "FIELD_OFFSET_FIXED",           FIELD_OFFSET_FIXED),
    enumValue( 52, Types::FieldFlags,     "FIELD_OFFSET_FIELD",           FIELD_OFFSET_FIELD),
    enumValue( 53, Types::FieldFlags,     "FIELD_OFFSET_FORMULA",         FIELD_OFFSET_FORMULA),
    enumValue( 54, Types::FieldFlags,     "FIELD_OFFSET_REVERSE",         FIELD_OFFSET_REVERSE),
    enumValue( 55, Types::FieldFlags,     "FIELD_LENGTH_FIELD",           FIELD_LENGTH_FIELD),
    enumValue( 56, Types::FieldFlags,     "FIELD_LENGTH_FORMULA",         FIELD_LENGTH_FORMULA),
    enumValue( 57, Types::FieldFlags,     "FIELD_LENGTH_INFERRED",        FIELD_LENGTH_INFERRED),
    enumValue( 58, Types::FieldFlags,     "FIELD_LENGTH_PADDING",         FIELD_LENGTH_PADDING),
    enumValue( 59, Types::FieldFlags,     "FIELD_LENGTH_UNIT_BYTES",      FIELD_LENGTH_UNIT_BYTES),
    enumValue( 60, Types::FieldFlags,     "FIELD_LENGTH_UNIT_CHARS",      FIELD_LENGTH_UNIT_CHARS),
    enumValue( 61, Types::FieldFlags,     "FIELD_COUNT_FIELD",            FIELD_COUNT_FIELD),
    enumValue( 62, Types::FieldFlags,     "FIELD_COUNT_FORMULA",          FIELD_COUNT_FORMULA),
    enumValue( 63, Types::FieldFlags,     "FIELD_COUNT_INFERRED",         FIELD_COUNT_INFERRED),
    enumValue( 64, Types::FieldFlags,     "FIELD_COUNT_UNTIL",            FIELD_COUNT_UNTIL),
    enumValue( 65, Types::FieldFlags,     "FIELD_PACK_HI_LO",             FIELD_PACK_HI_LO),
    enumValue( 66, Types::FieldFlags,     "FIELD_ENDIAN_BIG",             FIELD_ENDIAN_BIG),
    enumValue( 67, Types::FieldFlags,     "FIELD_INTERNAL",               FIELD_INTERNAL),
    enumValue( 68, Types::FieldFlags,     "FIELD_HIDDEN",                 FIELD_HIDDEN),
    enumValue( 69, Types::FieldFlags,     "FIELD_SYNTHETIC",              FIELD_SYNTHETIC),
    enumValue( 70, Types::FieldFlags,     "FIELD_DESCRIMINATOR_FORMULA",  FIELD_DESCRIMINATOR_FORMULA),
    enumValue( 71, Types::FieldFlags,     "FIELD_DESCRIMINATOR_TABLE",    FIELD_DESCRIMINATOR_TABLE),
    enumValue( 72, Types::FieldFlags,     "FIELD_ARRAY_OVERLAY_ELEMENTS", FIELD_ARRAY_OVERLAY_ELEMENTS),
    enumValue( 76, Types::FieldFlags,     "FIELD_VALIDATION_FIELD",       FIELD_VALIDATION_FIELD),
    enumValue( 77, Types::FieldFlags,     "FIELD_VALIDATION_FORMULA",     FIELD_VALIDATION_FORMULA),
    enumValue( 78, Types::FieldFlags,     "FIELD_VISIBLE_FIELD",          FIELD_VISIBLE_FIELD),
    enumValue( 79, Types::FieldFlags,     "FIELD_VISIBLE_FORMULA",        FIELD_VISIBLE_FORMULA),
    enumValue( 80, Types::FieldFlags,     "FIELD_MIN_OFFSET_FIXED",       FIELD_MIN_OFFSET_FIXED),
    enumValue( 81, Types::FieldFlags,     "FIELD_MIN_OFFSET_FIELD",       FIELD_MIN_OFFSET_FIELD),
    enumValue( 82, Types::FieldFlags,     "FIELD_MIN_OFFSET_FORMULA",     FIELD_MIN_OFFSET_FORMULA),
    enumValue( 83, Types::FieldFlags,     "FIELD_MAX_OFFSET_FIXED",       FIELD_MAX_OFFSET_FIXED),
    enumValue( 84, Types::FieldFlags,     "FIELD_MAX_OFFSET_FIELD",       FIELD_MAX_OFFSET_FIELD),
    enumValue( 85, Types::FieldFlags,     "FIELD_MAX_OFFSET_FORMULA",     FIELD_MAX_OFFSET_FORMULA),
    enumValue( 86, Types::FieldFlags,     "FIELD_MIN_LENGTH_FIXED",       FIELD_MIN_LENGTH_FIXED),
    enumValue( 87, Types::FieldFlags,     "FIELD_MIN_LENGTH_FIELD",       FIELD_MIN_LENGTH_FIELD),
    enumValue( 88, Types::FieldFlags,     "FIELD_MIN_LENGTH_FORMULA",     FIELD_MIN_LENGTH_FORMULA),
    enumValue( 89, Types::FieldFlags,     "FIELD_MAX_LENGTH_FIXED",       FIELD_MAX_LENGTH_FIXED),
    enumValue( 90, Types::FieldFlags,     "FIELD_MAX_LENGTH_FIELD",       FIELD_MAX_LENGTH_FIELD),
    enumValue( 91, Types::FieldFlags,     "FIELD_MAX_LENGTH_FORMULA",     FIELD_MAX_LENGTH_FORMULA),
    enumValue( 92, Types::FieldFlags,     "FIELD_MIN_COUNT_FIXED",        FIELD_MIN_COUNT_FIXED),
    enumValue( 93, Types::FieldFlags,     "FIELD_MIN_COUNT_FIELD",        FIELD_MIN_COUNT_FIELD),
    enumValue( 94, Types::FieldFlags,     "FIELD_MIN_COUNT_FORMULA",      FIELD_MIN_COUNT_FORMULA),
    enumValue( 95, Types::FieldFlags,     "FIELD_MAX_COUNT_FIXED",        FIELD_MAX_COUNT_FIXED),
    enumValue( 96, Types::FieldFlags,     "FIELD_MAX_COUNT_FIELD",        FIELD_MAX_COUNT_FIELD),
    enumValue( 97, Types::FieldFlags,     "FIELD_MAX_COUNT_FORMULA",      FIELD_MAX_COUNT_FORMULA),
    enumValue( 98, Types::FieldFlags,     "FIELD_TTI_FIXED",              FIELD_TTI_FIXED),
    enumValue( 99, Types::FieldFlags,     "FIELD_TTI_FRAME_NUMBER",       FIELD_TTI_FRAME_NUMBER),
    enumValue(100, Types::FieldFlags,     "FIELD_TTI_SUBFRAME_NUMBER",    FIELD_TTI_SUBFRAME_NUMBER),
    enumValue(101, Types::FieldFlags,     "FIELD_TTI_FORMULA",            FIELD_TTI_FORMULA),
    enumValue(102, Types::FieldFlags,     "FIELD_TTI_REF_END",            FIELD_TTI_REF_END),

    enumValue(103, Types::TypeFlags,      "TYPE_ENDIAN_LITTLE",           TYPE_ENDIAN_LITTLE),
    enumValue(104, Types::TypeFlags,      "TYPE_ENDIAN_BIG",              TYPE_ENDIAN_BIG),
    enumValue(105, Types::TypeFlags,      "TYPE_ENDIAN_MASK",             TYPE_ENDIAN_MASK),
    enumValue(106, Types::TypeFlags,      "TYPE_SIGNED",                  TYPE_SIGNED),
    enumValue(107, Types::TypeFlags,      "TYPE_NOAUTOINC",               TYPE_NOAUTOINC),
    enumValue(108, Types::TypeFlags,      "TYPE_LENGTH_FIXED",            TYPE_LENGTH_FIXED),
    enumValue(109, Types::TypeFlags,      "TYPE_LENGTH_FIELD",            TYPE_LENGTH_FIELD),
    enumValue(110, Types::TypeFlags,      "TYPE_LENGTH_FORMULA",          TYPE_LENGTH_FORMULA),
    enumValue(111, Types::TypeFlags,      "TYPE_LENGTH_INFERRED",         TYPE_LENGTH_INFERRED),
    enumValue(112, Types::TypeFlags,      "TYPE_LENGTH_UNIT_BYTES",       TYPE_LENGTH_UNIT_BYTES),
    enumValue(113, Types::TypeFlags,      "TYPE_LENGTH_UNIT_CHARS",       TYPE_LENGTH_UNIT_CHARS),
    enumValue(114, Types::TypeFlags,      "TYPE_COUNT_FIELD",             TYPE_COUNT_FIELD),
    enumValue(115, Types::TypeFlags,      "TYPE_COUNT_FORMULA",           TYPE_COUNT_FORMULA),
    enumValue(116, Types::TypeFlags,      "TYPE_COUNT_INFERRED",          TYPE_COUNT_INFERRED),
    enumValue(117, Types::TypeFlags,      "TYPE_INTERNAL",                TYPE_INTERNAL),
    enumValue(118, Types::TypeFlags,      "TYPE_C_UNION",                 TYPE_C_UNION),

    enumValue(119, Types::EnumValueFlags, "ENUM_VALUE_INTERNAL",          ENUM_VALUE_INTERNAL),
    enumValue(120, Types::EnumValueFlags, "ENUM_VALUE_INVALID",           ENUM_VALUE_INVALID),

    // Added to TypeClass after the other enumerations were numbered.
    enumValue(121, Types::TypeClass,      "TYPE_CLASS_MAC_ADDRESS",       TYPE_CLASS_MAC_ADDRESS),
};

// Field rows. The offsets are the stored layout's, written out rather than
// computed, so that the quirks every stored catalogue carries stay: the
// reserved row of FieldRecord declares three words (its third is validation's),
// bytes 340-343 of FieldRecord have no row, and every ExpressionRecord row
// sits at offset 0.
constinit const FieldRecord builtinFieldRecords[builtinFieldCount] = {
    // id  parent                     pos  name              type                   byte  length           count keys     refers to
    field(  0, Types::TableRecord,        0, "id",              Types::Int32,           0,  0,               1,  PU,       noId),
    field(  1, Types::TableRecord,        1, "typeId",          Types::Int32,           4,  0,               1,  F,        Tables::Types),
    field(  2, Types::TableRecord,        2, "name",            Types::Char8Array,      8,  nameBits,        1,  0,        noId),
    field(  3, Types::TableRecord,        3, "blockSize",       Types::Uint32,        264,  0,               1,  0,        noId),
    field(  4, Types::TableRecord,        4, "recordSize",      Types::Uint32,        268,  0,               1,  0,        noId),
    field(  5, Types::TableRecord,        5, "nRecords",        Types::Uint32,        272,  0,               1,  0,        noId),
    field(  6, Types::TableRecord,        6, "headId",          Types::Uint32,        276,  0,               1,  N,        noId),
    field(  7, Types::TableRecord,        7, "tailId",          Types::Uint32,        280,  0,               1,  N,        noId),
    field(  8, Types::TableRecord,        8, "primaryIndex",    Types::Int32,         284,  0,               1,  0,        noId),
    field(  9, Types::TableRecord,        9, "descId",          Types::Int32,         288,  0,               1,  F | N,    Tables::Descriptions),

    field( 10, Types::IndexRecord,        0, "id",              Types::Int32,           0,  0,               1,  PU,       noId),
    field( 11, Types::IndexRecord,        1, "keyFieldId",      Types::Int32,           4,  0,               1,  F,        Tables::Fields),
    field( 12, Types::IndexRecord,        2, "keyTypeId",       Types::Int32,           8,  0,               1,  F,        Tables::Types),
    field( 13, Types::IndexRecord,        3, "tableId",         Types::Int32,          12,  0,               1,  S | F,    Tables::Tables),
    field( 14, Types::IndexRecord,        4, "blockSize",       Types::Uint32,         16,  0,               1,  0,        noId),
    field( 15, Types::IndexRecord,        5, "recordSize",      Types::Uint32,         20,  0,               1,  0,        noId),
    field( 16, Types::IndexRecord,        6, "keySize",         Types::Uint32,         24,  0,               1,  0,        noId),
    field( 17, Types::IndexRecord,        7, "keyOffset",       Types::Uint32,         28,  0,               1,  0,        noId),
    field( 18, Types::IndexRecord,        8, "nRecords",        Types::Uint32,         32,  0,               1,  0,        noId),
    field( 19, Types::IndexRecord,        9, "height",          Types::Uint32,         36,  0,               1,  0,        noId),
    field( 20, Types::IndexRecord,       10, "rootId",          Types::Uint32,         40,  0,               1,  N,        noId),
    field( 21, Types::IndexRecord,       11, "leftId",          Types::Uint32,         44,  0,               1,  N,        noId),
    field( 22, Types::IndexRecord,       12, "rightId",         Types::Uint32,         48,  0,               1,  N,        noId),
    field( 23, Types::IndexRecord,       13, "bMulti",          Types::Int32,          52,  0,               1,  0,        noId),
    field( 24, Types::IndexRecord,       14, "comparison",      Types::ComparisonType, 56,  0,               1,  0,        noId),

    field( 25, Types::TypeRecord,         0, "id",              Types::Int32,           0,  0,               1,  PU,       noId),
    field( 26, Types::TypeRecord,         1, "parentTypeId",    Types::Int32,           4,  0,               1,  F | N,    Tables::Types),
    field( 27, Types::TypeRecord,         2, "typeClass",       Types::TypeClass,       8,  0,               1,  0,        noId),
    field( 28, Types::TypeRecord,         3, "name",            Types::Char8Array,     12,  nameBits,        1,  0,        noId),
    field( 29, Types::TypeRecord,         4, "length",          Types::Int32,         268,  0,               1,  0,        noId),
    field( 30, Types::TypeRecord,         5, "listId",          Types::Int32,         272,  0,               1,  N,        noId),
    field( 31, Types::TypeRecord,         6, "descId",          Types::Int32,         276,  0,               1,  F | N,    Tables::Descriptions),
    field( 32, Types::TypeRecord,         7, "categoryId",      Types::Int32,         280,  0,               1,  F,        Tables::Categories),
    field( 33, Types::TypeRecord,         8, "flags",           Types::TypeFlags,     284,  0,               1,  0,        noId),
    field( 34, Types::TypeRecord,         9, "count",           Types::Int32,         292,  0,               1,  0,        noId),
    field( 35, Types::TypeRecord,        10, "minCount",        Types::Int32,         296,  0,               1,  0,        noId),
    field( 36, Types::TypeRecord,        11, "maxCount",        Types::Int32,         300,  0,               1,  0,        noId),
    field( 37, Types::TypeRecord,        12, "ptr",             Types::Int16,         304,  0,               1,  0,        noId),
    field( 38, Types::TypeRecord,        13, "packing",         Types::Uint16,        306,  0,               1,  0,        noId),
    field( 39, Types::TypeRecord,        14, "formatId",        Types::Int32,         308,  0,               1,  F | N,    Tables::Formats),
    field( 40, Types::TypeRecord,        15, "extractorId",     Types::Uint32,        312,  0,               1,  N,        noId),
    field( 41, Types::TypeRecord,        16, "printFormatId",   Types::Int32,         316,  0,               1,  0,        Tables::Descriptions),
    field( 42, Types::TypeRecord,        17, "printArgId",      Types::Int32,         320,  0,               1,  N,        Tables::Descriptions),

    field( 43, Types::EnumValueRecord,    0, "id",              Types::Int32,           0,  0,               1,  PU,       noId),
    field( 44, Types::EnumValueRecord,    1, "parentId",        Types::Int32,           4,  0,               1,  S | F,    Tables::Types),
    field( 45, Types::EnumValueRecord,    2, "name",            Types::Char8Array,      8,  nameBits,        1,  0,        noId),
    field( 46, Types::EnumValueRecord,    3, "value",           Types::Int64,         264,  0,               1,  0,        noId),
    field( 47, Types::EnumValueRecord,    4, "descId",          Types::Int32,         272,  0,               1,  F | N,    Tables::Descriptions),
    field( 48, Types::EnumValueRecord,    5, "flags",           Types::EnumValueFlags,276,  0,               1,  0,        noId),

    field( 49, Types::FieldRecord,        0, "id",              Types::Int32,           0,  0,               1,  PU,       noId),
    field( 50, Types::FieldRecord,        1, "parentId",        Types::Int32,           4,  0,               1,  S | F,    Tables::Types),
    field( 51, Types::FieldRecord,        2, "name",            Types::Char8Array,      8,  nameBits,        1,  0,        noId),
    field( 52, Types::FieldRecord,        3, "typeId",          Types::Int32,         264,  0,               1,  F,        Tables::Types),
    field( 53, Types::FieldRecord,        4, "position",        Types::Uint32,        268,  0,               1,  0,        noId),
    field( 54, Types::FieldRecord,        5, "offset",          Types::Int32,         272,  0,               1,  0,        noId),
    field( 55, Types::FieldRecord,        6, "length",          Types::Int32,         276,  0,               1,  0,        noId),
    field( 56, Types::FieldRecord,        7, "count",           Types::Uint32,        280,  0,               1,  0,        noId),
    field( 57, Types::FieldRecord,        8, "validCount",      Types::Int32,         284,  0,               1,  F | N,    Tables::Eight),
    field( 58, Types::FieldRecord,        9, "validValue",      Types::Int32,         288,  0,               1,  F | N,    Tables::Eight),
    field( 59, Types::FieldRecord,       10, "descId",          Types::Int32,         292,  0,               1,  F | N,    Tables::Descriptions),
    field( 60, Types::FieldRecord,       11, "flags",           Types::FieldFlags,    296,  0,               1,  0,        noId),
    field( 61, Types::FieldRecord,       12, "ptr",             Types::Uint32,        304,  0,               1,  0,        noId),
    field( 62, Types::FieldRecord,       13, "tableRef",        Types::Int32,         308,  0,               1,  F | N,    Tables::Tables),
    field( 63, Types::FieldRecord,       14, "fieldRef",        Types::Int32,         312,  0,               1,  F | N,    Tables::Fields),
    field( 64, Types::FieldRecord,       15, "unitId",          Types::Int32,         316,  0,               1,  F | N,    Tables::Units),
    field( 65, Types::FieldRecord,       16, "formatId",        Types::Int32,         320,  0,               1,  F | N,    Tables::Formats),
    field( 66, Types::FieldRecord,       17, "descriminator",   Types::Int32,         324,  0,               1,  0,        noId),
    field( 67, Types::FieldRecord,       18, "condition",       Types::Int32,         328,  0,               1,  0,        noId),
    field( 68, Types::FieldRecord,       19, "extractorId",     Types::Uint32,        332,  0,               1,  N,        noId),
    field( 69, Types::FieldRecord,       20, "printerId",       Types::Uint32,        336,  0,               1,  N,        noId),
    field( 70, Types::FieldRecord,       21, "reserved",        Types::Uint32,        344,  0,               3,  0,        noId),
    field( 71, Types::FieldRecord,       22, "validation",      Types::Uint32,        352,  0,               1,  0,        noId),
    field( 72, Types::FieldRecord,       23, "invalidValueTag", Types::Int32,         356,  0,               1,  F | N,    Tables::Descriptions),
    field( 73, Types::FieldRecord,       24, "visibility",      Types::Uint32,        360,  0,               1,  0,        noId),
    field( 74, Types::FieldRecord,       25, "minOffset",       Types::Uint32,        364,  0,               1,  0,        noId),
    field( 75, Types::FieldRecord,       26, "maxOffset",       Types::Uint32,        368,  0,               1,  0,        noId),
    field( 76, Types::FieldRecord,       27, "minLength",       Types::Uint32,        372,  0,               1,  0,        noId),
    field( 77, Types::FieldRecord,       28, "maxLength",       Types::Uint32,        376,  0,               1,  0,        noId),
    field( 78, Types::FieldRecord,       29, "minCount",        Types::Uint32,        380,  0,               1,  0,        noId),
    field( 79, Types::FieldRecord,       30, "maxCount",        Types::Uint32,        384,  0,               1,  0,        noId),
    field( 80, Types::FieldRecord,       31, "tti",             Types::Uint32,        388,  0,               1,  0,        noId),
    field( 81, Types::FieldRecord,       32, "ttiFrame",        Types::Int32,         392,  0,               1,  0,        noId),
    field( 82, Types::FieldRecord,       33, "ttiSubframe",     Types::Int32,         396,  0,               1,  0,        noId),
    field( 83, Types::FieldRecord,       34, "maxTtiFrame",     Types::Int32,         400,  0,               1,  0,        noId),
    field( 84, Types::FieldRecord,       35, "maxTtiSubframe",  Types::Uint32,        404,  0,               1,  0,        noId),

    field( 85, Types::DescriptionRecord,  0, "blockId",         Types::Int32,           0,  0,               1,  PU,       noId),
    field( 86, Types::DescriptionRecord,  1, "id",              Types::Int32,           4,  0,               1,  S,        noId),
    field( 87, Types::DescriptionRecord,  2, "text",            Types::Char8Array,      8,  descriptionBits, 1,  0,        noId),

    field( 88, Types::CategoryRecord,     0, "id",              Types::Int32,           0,  0,               1,  PU,       noId),
    field( 89, Types::CategoryRecord,     1, "parent",          Types::Int32,           4,  0,               1,  S | F | N, Tables::Categories),
    field( 90, Types::CategoryRecord,     2, "name",            Types::Char8Array,      8,  nameBits,        1,  0,        noId),
    field( 91, Types::CategoryRecord,     3, "descId",          Types::Int32,         264,  0,               1,  F | N,    Tables::Descriptions),

    field( 92, Types::ExpressionRecord,   0, "id",              Types::Int32,           0,  0,               1,  PU,       noId),
    field( 93, Types::ExpressionRecord,   1, "opCode",          Types::Uint16,          0,  0,               1,  0,        noId),
    field( 94, Types::ExpressionRecord,   2, "flags",           Types::Uint16,          0,  0,               1,  0,        noId),
    field( 95, Types::ExpressionRecord,   3, "typeId",          Types::Uint32,          0,  0,               1,  0,        noId),
    field( 96, Types::ExpressionRecord,   4, "operand",         Types::Uint64,          0,  0,               1,  0,        noId),
    field( 97, Types::ExpressionRecord,   5, "conditionId",     Types::Int32,           0,  0,               1,  0,        noId),

    field( 98, Types::FormatRecord,       0, "id",              Types::Int32,           0,  0,               1,  PU,       noId),
    field( 99, Types::FormatRecord,       1, "width",           Types::Uint16,          4,  0,               1,  0,        noId),
    field(100, Types::FormatRecord,       2, "labelWidth",      Types::Uint16,          6,  0,               1,  0,        noId),
    field(101, Types::FormatRecord,       3, "precision",       Types::Uint16,          8,  0,               1,  0,        noId),
    field(102, Types::FormatRecord,       4, "elementsPerLine", Types::Uint16,         10,  0,               1,  0,        noId),
    field(103, Types::FormatRecord,       5, "fill",            Types::Uint16,         12,  0,               1,  0,        noId),
    field(104, Types::FormatRecord,       6, "separator",       Types::Uint16,         14,  0,               1,  0,        noId),
    field(105, Types::FormatRecord,       7, "flags",           Types::FormatFlags,    16,  0,               1,  0,        noId),

    field(106, Types::GlobalRecord,       0, "id",              Types::Int32,           0,  0,               1,  PU,       noId),
    field(107, Types::GlobalRecord,       1, "name",            Types::Char8Array,      4,  nameBits,        1,  U,        noId),
    field(108, Types::GlobalRecord,       2, "typeId",          Types::Int32,         260,  0,               1,  F,        Tables::Types),
    field(109, Types::GlobalRecord,       3, "blockId",         Types::Uint32,        264,  0,               1,  0,        noId),
    field(110, Types::GlobalRecord,       4, "length",          Types::Uint32,        268,  0,               1,  0,        noId),
    field(111, Types::GlobalRecord,       5, "descId",          Types::Int32,         272,  0,               1,  F | N,    Tables::Descriptions),

    field(112, Types::UnitRecord,         0, "id",              Types::Int32,           0,  0,               1,  PU,       noId),
    field(113, Types::UnitRecord,         1, "name",            Types::Char8Array,      4,  unitNameBits,    1,  0,        noId),

    field(114, Types::TypePrinterRecord,  0, "id",              Types::Int32,           0,  0,               1,  PU,       noId),
    field(115, Types::TypePrinterRecord,  1, "name",            Types::Char8Array,      4,  nameBits,        1,  0,        noId),

    field(116, Types::FieldPrinterRecord, 0, "id",              Types::Int32,           0,  0,               1,  PU,       noId),
    field(117, Types::FieldPrinterRecord, 1, "name",            Types::Char8Array,      4,  nameBits,        1,  0,        noId),

    field(118, Types::FormulaRecord,      0, "id",              Types::Int32,           0,  0,               1,  PU,       noId),
    field(119, Types::FormulaRecord,      1, "formulaId",       Types::Int32,           4,  0,               1,  S | F,    Tables::Formulas),
    field(120, Types::FormulaRecord,      2, "nInstructions",   Types::Uint32,          8,  0,               1,  0,        noId),
    field(121, Types::FormulaRecord,      3, "instructions",    Types::Uint64,         12,  0,              50,  0,        noId),
};

// Rows that unitId of a field can refer to. Id 0 is a real unit, seconds, so a field without a
// unit must hold noId and not 0. The ids are written out in each row, so it is the id and not the
// order of the rows that a reference depends on. Each name has to fit the 32 bytes that
// unitNameBits allows.
constinit const UnitRecord builtinUnitRecords[builtinUnitCount] = {
    {.id = 0, .name = "s"},
    {.id = 1, .name = "ms"},
    {.id = 2, .name = "Hz"},
    {.id = 3, .name = "MHz"},
    {.id = 4, .name = "dB"},
    {.id = 5, .name = "dBm"},
    {.id = 6, .name = "bytes"},
    {.id = 7, .name = "bits"},
};

// Texts that the type rows reach through descId, keyed by the id of the type they describe. Find a
// row by its id, not by its array position: the two agree up to 22, but id 24 is at index 23 and
// id 41 at index 39. The texts for 16 and 17 also fix how the time types count: Time32 in seconds
// from 1970, Time64 in steps of 100 ns from 1601, so a Time64 value of 10000000 is one second
// after its start.
constinit const DescriptionRecord builtinDescriptionRecords[builtinDescriptionCount] = {
    description( 0, "8-bit boolean value type"),
    description( 1, "Signed 8-bit integer type"),
    description( 2, "Signed 16-bit integer type"),
    description( 3, "Signed 32-bit integer type"),
    description( 4, "Signed 64-bit integer type"),
    description( 5, "Unsigned 8-bit integer type"),
    description( 6, "Unsigned 16-bit integer type"),
    description( 7, "Unsigned 32-bit integer type"),
    description( 8, "Unsigned 64-bit integer type"),
    description( 9, "8-bit character type"),
    description(10, "16-bit character type"),
    description(11, "32-bit floating point type"),
    description(12, "64-bit floating point type"),
    description(13, "8-bit character array"),
    description(14, "16-bit character array"),
    description(15, "Array of untyped bits"),
    description(16, "Integer number of seconds since midnight 1/1/1970 UTC"),
    description(17, "Integer number of 100ns intervals since midnight 1/1/1601 UTC"),
    description(18, "Database Basic data types enumeration"),
    description(19, "Database comparison type enumeration"),
    description(20, "Database formatting flags"),
    description(21, "Database field flags"),
    description(22, "Database Table Record"),
    description(24, "Database Type Record"),
    description(25, "Database Enumeration value Record"),
    description(26, "Database Field Record"),
    description(27, "Database Description Record"),
    description(28, "Database Category Record"),
    description(29, "Database Expression Record"),
    description(30, "Database Format Record"),
    description(31, "Database type flags"),
    description(32, "Database Global Record"),
    description(33, "Database void type"),
    description(34, "Database Unit Record"),
    description(35, "Database Type Printer Record"),
    description(36, "Database Field Printer Record"),
    description(37, "Database Formula Record"),
    description(38, "IPv4 Address"),
    description(39, "IPv6 Address"),
    description(41, "48 bit MAC Address"),
};

// The root and its three children. The root has noId as parent, which ends a walk up the tree; it
// cannot use 0, because 0 is its own id and the walk would go round in a circle. From System, for
// example, the path is 1, then 0, then noId. The field rows for parent and descId both carry N,
// which is what permits noId in them. Id 1 must stay equal to systemCategory.
constinit const CategoryRecord builtinCategoryRecords[builtinCategoryCount] = {
    {.id = 0, .parent = noId, .name = "<Root>", .descId = noId},
    {.id = 1, .parent = 0, .name = "System", .descId = noId},
    {.id = 2, .parent = 0, .name = "Application", .descId = noId},
    {.id = 3, .parent = 0, .name = "User", .descId = noId},
};

// clang-format on

constinit const char16_t defaultExtension[3] = u"db";

} // namespace Db
