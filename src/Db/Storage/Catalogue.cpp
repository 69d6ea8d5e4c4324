/*
 * Holds the constant rows with which the database describes its own system tables: types,
 * enumeration values, fields, units, descriptions and categories, plus a default extension string.
 * The rows form a net held together by plain ids: a field or enumeration value names its type, a
 * type names its category and description, and a field may name the table it refers to. Small
 * constexpr helpers fill in the columns that follow a pattern, and constinit makes the compiler
 * build the arrays, so they are ready before any dynamic initialiser runs. An id changed in one
 * array must be changed wherever another row uses it.
 */
#include "Db/Storage/Catalogue.h"

#include "Db/Storage/CatalogueRows.h"
#include "Db/Storage/Ids.h"
#include "Db/Storage/SystemEnumerations.h"

namespace Db {

namespace {

// T: the built-in types the rows below name.
namespace T = BuiltinTypeId;

// Tb: ids of the system tables that field rows refer to. No database has
// table 8.
namespace Tb {
// Two fields refer to this table: tableId of IndexRecord and tableRef of FieldRecord. The first is
// marked S | F, a secondary key without the unique mark, so several index rows may carry the same
// table id. The second is F | N, so a field that points at no table is allowed.
constexpr std::int32_t Tables = 1;
// Seven field rows refer to this table, and only parentTypeId of TypeRecord may be null. Keep
// these ids apart from those in T: the fifth column of a field row takes a type from T, the last
// one a table from here. Field row 52, for example, has T::Int32 as the type its value is stored
// in and Tb::Types as the table in which that value is an id.
constexpr std::int32_t Types = 3;
// The target of keyFieldId in IndexRecord and of fieldRef in FieldRecord. An index must name its
// key field, as that row is marked F without N, while fieldRef is F | N and may be left null. In
// FieldRecord the reference is split over two neighbouring words, tableRef at offset 308 and
// fieldRef at offset 312, each with its own target table.
constexpr std::int32_t Fields = 4;
// Nine field rows refer to this table. Seven of them are marked F | N, but printFormatId of
// TypeRecord has no mark and printArgId has only N. So a table in the last column does not imply
// the foreign key mark, although in these rows each F does come with a table. Code that looks for
// references by the mark alone and code that looks at the table column will find different sets of
// fields.
constexpr std::int32_t Descriptions = 6;
// Referred to by categoryId of TypeRecord and by parent of CategoryRecord. The first may not be
// null, which is why type() below supplies a category for each built-in type. The second points
// back into the same table and so builds the category tree; it is marked N because the root has no
// parent.
constexpr std::int32_t Categories = 7;
// Used by validCount and validValue of FieldRecord, both marked F | N. The two rows keep this
// number as part of the stored description of FieldRecord, so code that follows a field's table id
// has to cope with one for which no table is found, and must not treat that alone as a sign of a
// damaged catalogue.
constexpr std::int32_t Eight = 8;
// The target of formatId in both TypeRecord and FieldRecord. Each is marked F | N, so a type and a
// field can each carry a format of their own or none. A FormatRecord takes 24 bytes: its last
// field, flags, starts at offset 16 and is 8 bytes wide, which gives the 192 bits of type 30.
constexpr std::int32_t Formats = 9;
// Only unitId of FieldRecord refers to this table, and it may be null for a field without a unit.
// The numbers in this namespace have gaps (2, 5, 10, 12 and 13 are not listed) because it names
// just the tables that field rows point at. A number absent here is therefore not known to be free
// for a new table.
constexpr std::int32_t Units = 11;
// Only formulaId of FormulaRecord refers to this table. It is marked S | F and not unique, so
// several FormulaRecord rows may belong to one formula. One such row has room for 50 instructions
// of 8 bytes starting at offset 12: 12 + 50 x 8 = 412 bytes, which is the 3296 bits given for type
// 37.
constexpr std::int32_t Formulas = 14;
} // namespace Tb

// The id of the "System" row in builtinCategoryRecords at the end of the arrays. type() writes it
// into all 42 built-in types, so the two places must change together: if that row were renumbered
// and this value were not, the built-in types would fall under whichever category then had id 1,
// or under none.
constexpr std::int32_t systemCategory = 1;

// Key marks of field rows.
constexpr std::int64_t P = FIELD_KEY_PRIMARY;
// Stands alone in one row only, the name of GlobalRecord, which makes a global's name unique in
// addition to its id. Elsewhere it appears as part of PU. Being unique is thus a mark of its own
// and does not make a field the primary key.
constexpr std::int64_t U = FIELD_KEY_UNIQUE;
// Marks the fields by which a group of rows is found. It is never combined with U here, so equal
// values are expected: the first 14 enumeration values, for instance, all carry the same parentId.
// Five of the six fields with this mark are foreign keys too; the exception is id of
// DescriptionRecord.
constexpr std::int64_t S = FIELD_KEY_SECONDARY;
// Each row with this mark also names a table from Tb in its last column, and a new foreign key has
// to keep that pairing, as the mark by itself does not say where the reference leads. It combines
// freely with S and N: parent of CategoryRecord carries all three.
constexpr std::int64_t F = FIELD_KEY_FOREIGN;
// Allows a field to hold no value. In the rows below noId stands for that, as in the parent of the
// root category. The mark is not tied to foreign keys: headId and tailId of TableRecord and
// rootId, leftId and rightId of IndexRecord have it without a table to refer to. No row combines
// it with P or U, so a primary key is never null.
constexpr std::int64_t N = FIELD_ALLOW_NULL;
// Each of the 14 record types described below has exactly one field with this pair of marks, and
// it is always the first: position 0, offset 0, type Int32. In DescriptionRecord that field is
// blockId and not id. P is not used without U, so a primary key value identifies a single record.
constexpr std::int64_t PU = P | U;

// Widths of the text fields in bits.
constexpr std::int32_t nameBits = 2048;
// 512 bits are 64 characters of 8 bits. With the two 4-byte ids in front, a DescriptionRecord
// takes 8 + 64 = 72 bytes, the 576 bits given for type 27, so a change here would also have to
// reach that length. The longest built-in text, that of Time64, has 61 characters and leaves 3
// bytes of the field over.
constexpr std::int32_t descriptionBits = 512;
// 256 bits are 32 characters, an eighth of the room other names get through nameBits. After the
// 4-byte id this makes a UnitRecord 4 + 32 = 36 bytes long, the 288 bits given for type 34. The
// width here, that type length and the stored record have to agree, or the catalogue would
// describe units wrongly.
constexpr std::int32_t unitNameBits = 256;

// A built-in type: in the system category, described by the description
// row of its own id.
constexpr TypeRecord type(std::int32_t id, NameText name, std::int32_t typeClass, std::int32_t length,
                          std::int32_t listId, std::int64_t flags, std::uint16_t packing)
{
    // The id goes in twice, first as the type's own id and then as its description id. Type 16,
    // Time32, thus refers to description 16, the text about seconds since 1970, and renumbering a
    // type means renumbering its description too. Lengths are in bits, with -1 for the string
    // types, Blob and ExpressionRecord. For a struct the length has to match its field rows: the
    // last field of TableRecord starts at byte 288 and is 4 bytes long, and 292 x 8 = 2336.
    return CatalogueRows::type(id, name, typeClass, length, listId, flags, packing, id, systemCategory);
}

using CatalogueRows::enumValue;
using CatalogueRows::field;

// Builds the row that a type finds through the description id set by type(). It takes a single id
// because a built-in type and its description share one number, so the rows below can be checked
// against builtinTypeRecords by id alone. Being constexpr, it can be used in the constinit array,
// which must not need any code at start-up.
constexpr DescriptionRecord description(std::int32_t typeId, DescriptionText text)
{
    // blockId is the primary key and must be unique, while id is only a secondary key, so the key
    // marks would let several rows share one id. The built-in texts each fit in one row, and both
    // columns get the same number. For type 3 the row has blockId 3 and id 3. The names in braces
    // must stay in the order in which the struct declares its members, as C++ requires of
    // designated initialisers.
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
    type(13, "Char8[]",            TYPE_CLASS_STRING,       -1,   T::Char8,  0,   8),
    type(14, "Char16[]",           TYPE_CLASS_STRING,       -1,   T::Char16, 0,   16),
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

// Rows for six enumerations, of which TypeClass and ComparisonType hold plain values and the other
// four hold bit flags. Each row gives its own id, the owning type, the stored name and the number,
// the last taken from the constant itself so that the catalogue follows the code. An id is not an
// array index: the row after 72 is 76, so the 119 rows run up to id 121. Nor are the values of one
// type always adjacent, as TypeClass has ids 0 to 13 and also 121. Select values by parentId, not
// by a range of ids.
constinit const EnumValueRecord builtinEnumValueRecords[builtinEnumValueCount] = {
    enumValue(  0, T::TypeClass,      "TYPE_CLASS_INVALID",           TYPE_CLASS_INVALID),
    enumValue(  1, T::TypeClass,      "TYPE_CLASS_BOOL",              TYPE_CLASS_BOOL),
    enumValue(  2, T::TypeClass,      "TYPE_CLASS_INT",               TYPE_CLASS_INT),
    enumValue(  3, T::TypeClass,      "TYPE_CLASS_CHAR",              TYPE_CLASS_CHAR),
    enumValue(  4, T::TypeClass,      "TYPE_CLASS_FLOAT",             TYPE_CLASS_FLOAT),
    enumValue(  5, T::TypeClass,      "TYPE_CLASS_ENUM",              TYPE_CLASS_ENUM),
    enumValue(  6, T::TypeClass,      "TYPE_CLASS_BITMASK",           TYPE_CLASS_BITMASK),
    enumValue(  7, T::TypeClass,      "TYPE_CLASS_BLOB",              TYPE_CLASS_BLOB),
    enumValue(  8, T::TypeClass,      "TYPE_CLASS_TIME",              TYPE_CLASS_TIME),
    enumValue(  9, T::TypeClass,      "TYPE_CLASS_STRING",            TYPE_CLASS_STRING),
    enumValue( 10, T::TypeClass,      "TYPE_CLASS_STRUCT",            TYPE_CLASS_STRUCT),
    enumValue( 11, T::TypeClass,      "TYPE_CLASS_TYPEDEF",           TYPE_CLASS_TYPEDEF),
    enumValue( 12, T::TypeClass,      "TYPE_CLASS_UNION",             TYPE_CLASS_UNION),
    enumValue( 13, T::TypeClass,      "TYPE_CLASS_IP_ADDRESS",        TYPE_CLASS_IP_ADDRESS),

    enumValue( 14, T::ComparisonType, "INVALID_COMPARISON_TYPE",      INVALID_COMPARISON_TYPE),
    enumValue( 15, T::ComparisonType, "STRING8_COMPARE",              STRING8_COMPARE),
    enumValue( 16, T::ComparisonType, "UNSIGNED_COMPARE",             UNSIGNED_COMPARE),
    enumValue( 17, T::ComparisonType, "SIGNED_COMPARE",               SIGNED_COMPARE),
    enumValue( 18, T::ComparisonType, "UINT8_COMPARE",                UINT8_COMPARE),
    enumValue( 19, T::ComparisonType, "UINT16_COMPARE",               UINT16_COMPARE),
    enumValue( 20, T::ComparisonType, "UINT32_COMPARE",               UINT32_COMPARE),
    enumValue( 21, T::ComparisonType, "UINT64_COMPARE",               UINT64_COMPARE),
    enumValue( 22, T::ComparisonType, "INT8_COMPARE",                 INT8_COMPARE),
    enumValue( 23, T::ComparisonType, "INT16_COMPARE",                INT16_COMPARE),
    enumValue( 24, T::ComparisonType, "INT32_COMPARE",                INT32_COMPARE),
    enumValue( 25, T::ComparisonType, "INT64_COMPARE",                INT64_COMPARE),

    enumValue( 26, T::FormatFlags,    "FORMAT_ALIGN_RIGHT",           FORMAT_ALIGN_RIGHT),
    enumValue( 27, T::FormatFlags,    "FORMAT_ALIGN_LEFT",            FORMAT_ALIGN_LEFT),
    enumValue( 28, T::FormatFlags,    "FORMAT_ALIGN_CENTER",          FORMAT_ALIGN_CENTER),
    enumValue( 29, T::FormatFlags,    "FORMAT_SHOW_LEADING_0",        FORMAT_SHOW_LEADING_0),
    enumValue( 30, T::FormatFlags,    "FORMAT_SHOW_BASE",             FORMAT_SHOW_BASE),
    enumValue( 31, T::FormatFlags,    "FORMAT_SHOW_POS",              FORMAT_SHOW_POS),
    enumValue( 32, T::FormatFlags,    "FORMAT_POINT_DEFAULT",         FORMAT_POINT_DEFAULT),
    enumValue( 33, T::FormatFlags,    "FORMAT_POINT_FIXED",           FORMAT_POINT_FIXED),
    enumValue( 34, T::FormatFlags,    "FORMAT_POINT_SCIENTIFIC",      FORMAT_POINT_SCIENTIFIC),
    enumValue( 35, T::FormatFlags,    "FORMAT_BASE_DEC",              FORMAT_BASE_DEC),
    enumValue( 36, T::FormatFlags,    "FORMAT_BASE_BIN",              FORMAT_BASE_BIN),
    enumValue( 37, T::FormatFlags,    "FORMAT_BASE_OCT",              FORMAT_BASE_OCT),
    enumValue( 38, T::FormatFlags,    "FORMAT_BASE_HEX",              FORMAT_BASE_HEX),
    enumValue( 39, T::FormatFlags,    "FORMAT_SHOW_RAW_VALUE",        FORMAT_SHOW_RAW_VALUE),
    enumValue( 40, T::FormatFlags,    "FORMAT_STRICT",                FORMAT_STRICT),
    enumValue( 41, T::FormatFlags,    "FORMAT_HIDE_HEADER",           FORMAT_HIDE_HEADER),
    enumValue( 42, T::FormatFlags,    "FORMAT_HIDE_BRACKET",          FORMAT_HIDE_BRACKET),
    enumValue( 43, T::FormatFlags,    "FORMAT_INLINE",                FORMAT_INLINE),
    enumValue( 44, T::FormatFlags,    "FORMAT_SHOW_INDEX",            FORMAT_SHOW_INDEX),
    enumValue( 45, T::FormatFlags,    "FORMAT_TABLE",                 FORMAT_TABLE),

    enumValue( 46, T::FieldFlags,     "FIELD_KEY_PRIMARY",            FIELD_KEY_PRIMARY),
    enumValue( 47, T::FieldFlags,     "FIELD_KEY_SECONDARY",          FIELD_KEY_SECONDARY),
    enumValue( 48, T::FieldFlags,     "FIELD_KEY_FOREIGN",            FIELD_KEY_FOREIGN),
    enumValue( 49, T::FieldFlags,     "FIELD_KEY_UNIQUE",             FIELD_KEY_UNIQUE),
    enumValue( 50, T::FieldFlags,     "FIELD_ALLOW_NULL",             FIELD_ALLOW_NULL),
    enumValue( 51, T::FieldFlags,     "FIELD_OFFSET_FIXED",           FIELD_OFFSET_FIXED),
    enumValue( 52, T::FieldFlags,     "FIELD_OFFSET_FIELD",           FIELD_OFFSET_FIELD),
    enumValue( 53, T::FieldFlags,     "FIELD_OFFSET_FORMULA",         FIELD_OFFSET_FORMULA),
    enumValue( 54, T::FieldFlags,     "FIELD_OFFSET_REVERSE",         FIELD_OFFSET_REVERSE),
    enumValue( 55, T::FieldFlags,     "FIELD_LENGTH_FIELD",           FIELD_LENGTH_FIELD),
    enumValue( 56, T::FieldFlags,     "FIELD_LENGTH_FORMULA",         FIELD_LENGTH_FORMULA),
    enumValue( 57, T::FieldFlags,     "FIELD_LENGTH_INFERRED",        FIELD_LENGTH_INFERRED),
    enumValue( 58, T::FieldFlags,     "FIELD_LENGTH_PADDING",         FIELD_LENGTH_PADDING),
    enumValue( 59, T::FieldFlags,     "FIELD_LENGTH_UNIT_BYTES",      FIELD_LENGTH_UNIT_BYTES),
    enumValue( 60, T::FieldFlags,     "FIELD_LENGTH_UNIT_CHARS",      FIELD_LENGTH_UNIT_CHARS),
    enumValue( 61, T::FieldFlags,     "FIELD_COUNT_FIELD",            FIELD_COUNT_FIELD),
    enumValue( 62, T::FieldFlags,     "FIELD_COUNT_FORMULA",          FIELD_COUNT_FORMULA),
    enumValue( 63, T::FieldFlags,     "FIELD_COUNT_INFERRED",         FIELD_COUNT_INFERRED),
    enumValue( 64, T::FieldFlags,     "FIELD_COUNT_UNTIL",            FIELD_COUNT_UNTIL),
    enumValue( 65, T::FieldFlags,     "FIELD_PACK_HI_LO",             FIELD_PACK_HI_LO),
    enumValue( 66, T::FieldFlags,     "FIELD_ENDIAN_BIG",             FIELD_ENDIAN_BIG),
    enumValue( 67, T::FieldFlags,     "FIELD_INTERNAL",               FIELD_INTERNAL),
    enumValue( 68, T::FieldFlags,     "FIELD_HIDDEN",                 FIELD_HIDDEN),
    enumValue( 69, T::FieldFlags,     "FIELD_SYNTHETIC",              FIELD_SYNTHETIC),
    enumValue( 70, T::FieldFlags,     "FIELD_DESCRIMINATOR_FORMULA",  FIELD_DESCRIMINATOR_FORMULA),
    enumValue( 71, T::FieldFlags,     "FIELD_DESCRIMINATOR_TABLE",    FIELD_DESCRIMINATOR_TABLE),
    enumValue( 72, T::FieldFlags,     "FIELD_ARRAY_OVERLAY_ELEMENTS", FIELD_ARRAY_OVERLAY_ELEMENTS),
    enumValue( 76, T::FieldFlags,     "FIELD_VALIDATION_FIELD",       FIELD_VALIDATION_FIELD),
    enumValue( 77, T::FieldFlags,     "FIELD_VALIDATION_FORMULA",     FIELD_VALIDATION_FORMULA),
    enumValue( 78, T::FieldFlags,     "FIELD_VISIBLE_FIELD",          FIELD_VISIBLE_FIELD),
    enumValue( 79, T::FieldFlags,     "FIELD_VISIBLE_FORMULA",        FIELD_VISIBLE_FORMULA),
    enumValue( 80, T::FieldFlags,     "FIELD_MIN_OFFSET_FIXED",       FIELD_MIN_OFFSET_FIXED),
    enumValue( 81, T::FieldFlags,     "FIELD_MIN_OFFSET_FIELD",       FIELD_MIN_OFFSET_FIELD),
    enumValue( 82, T::FieldFlags,     "FIELD_MIN_OFFSET_FORMULA",     FIELD_MIN_OFFSET_FORMULA),
    enumValue( 83, T::FieldFlags,     "FIELD_MAX_OFFSET_FIXED",       FIELD_MAX_OFFSET_FIXED),
    enumValue( 84, T::FieldFlags,     "FIELD_MAX_OFFSET_FIELD",       FIELD_MAX_OFFSET_FIELD),
    enumValue( 85, T::FieldFlags,     "FIELD_MAX_OFFSET_FORMULA",     FIELD_MAX_OFFSET_FORMULA),
    enumValue( 86, T::FieldFlags,     "FIELD_MIN_LENGTH_FIXED",       FIELD_MIN_LENGTH_FIXED),
    enumValue( 87, T::FieldFlags,     "FIELD_MIN_LENGTH_FIELD",       FIELD_MIN_LENGTH_FIELD),
    enumValue( 88, T::FieldFlags,     "FIELD_MIN_LENGTH_FORMULA",     FIELD_MIN_LENGTH_FORMULA),
    enumValue( 89, T::FieldFlags,     "FIELD_MAX_LENGTH_FIXED",       FIELD_MAX_LENGTH_FIXED),
    enumValue( 90, T::FieldFlags,     "FIELD_MAX_LENGTH_FIELD",       FIELD_MAX_LENGTH_FIELD),
    enumValue( 91, T::FieldFlags,     "FIELD_MAX_LENGTH_FORMULA",     FIELD_MAX_LENGTH_FORMULA),
    enumValue( 92, T::FieldFlags,     "FIELD_MIN_COUNT_FIXED",        FIELD_MIN_COUNT_FIXED),
    enumValue( 93, T::FieldFlags,     "FIELD_MIN_COUNT_FIELD",        FIELD_MIN_COUNT_FIELD),
    enumValue( 94, T::FieldFlags,     "FIELD_MIN_COUNT_FORMULA",      FIELD_MIN_COUNT_FORMULA),
    enumValue( 95, T::FieldFlags,     "FIELD_MAX_COUNT_FIXED",        FIELD_MAX_COUNT_FIXED),
    enumValue( 96, T::FieldFlags,     "FIELD_MAX_COUNT_FIELD",        FIELD_MAX_COUNT_FIELD),
    enumValue( 97, T::FieldFlags,     "FIELD_MAX_COUNT_FORMULA",      FIELD_MAX_COUNT_FORMULA),
    enumValue( 98, T::FieldFlags,     "FIELD_TTI_FIXED",              FIELD_TTI_FIXED),
    enumValue( 99, T::FieldFlags,     "FIELD_TTI_FRAME_NUMBER",       FIELD_TTI_FRAME_NUMBER),
    enumValue(100, T::FieldFlags,     "FIELD_TTI_SUBFRAME_NUMBER",    FIELD_TTI_SUBFRAME_NUMBER),
    enumValue(101, T::FieldFlags,     "FIELD_TTI_FORMULA",            FIELD_TTI_FORMULA),
    enumValue(102, T::FieldFlags,     "FIELD_TTI_REF_END",            FIELD_TTI_REF_END),

    enumValue(103, T::TypeFlags,      "TYPE_ENDIAN_LITTLE",           TYPE_ENDIAN_LITTLE),
    enumValue(104, T::TypeFlags,      "TYPE_ENDIAN_BIG",              TYPE_ENDIAN_BIG),
    enumValue(105, T::TypeFlags,      "TYPE_ENDIAN_MASK",             TYPE_ENDIAN_MASK),
    enumValue(106, T::TypeFlags,      "TYPE_SIGNED",                  TYPE_SIGNED),
    enumValue(107, T::TypeFlags,      "TYPE_NOAUTOINC",               TYPE_NOAUTOINC),
    enumValue(108, T::TypeFlags,      "TYPE_LENGTH_FIXED",            TYPE_LENGTH_FIXED),
    enumValue(109, T::TypeFlags,      "TYPE_LENGTH_FIELD",            TYPE_LENGTH_FIELD),
    enumValue(110, T::TypeFlags,      "TYPE_LENGTH_FORMULA",          TYPE_LENGTH_FORMULA),
    enumValue(111, T::TypeFlags,      "TYPE_LENGTH_INFERRED",         TYPE_LENGTH_INFERRED),
    enumValue(112, T::TypeFlags,      "TYPE_LENGTH_UNIT_BYTES",       TYPE_LENGTH_UNIT_BYTES),
    enumValue(113, T::TypeFlags,      "TYPE_LENGTH_UNIT_CHARS",       TYPE_LENGTH_UNIT_CHARS),
    enumValue(114, T::TypeFlags,      "TYPE_COUNT_FIELD",             TYPE_COUNT_FIELD),
    enumValue(115, T::TypeFlags,      "TYPE_COUNT_FORMULA",           TYPE_COUNT_FORMULA),
    enumValue(116, T::TypeFlags,      "TYPE_COUNT_INFERRED",          TYPE_COUNT_INFERRED),
    enumValue(117, T::TypeFlags,      "TYPE_INTERNAL",                TYPE_INTERNAL),
    enumValue(118, T::TypeFlags,      "TYPE_C_UNION",                 TYPE_C_UNION),

    enumValue(119, T::EnumValueFlags, "ENUM_VALUE_INTERNAL",          ENUM_VALUE_INTERNAL),
    enumValue(120, T::EnumValueFlags, "ENUM_VALUE_INVALID",           ENUM_VALUE_INVALID),

    // Added to TypeClass after the other enumerations were numbered.
    enumValue(121, T::TypeClass,      "TYPE_CLASS_MAC_ADDRESS",       TYPE_CLASS_MAC_ADDRESS),
};

// Field rows. The offsets are the stored layout's, written out rather than
// computed, so that the quirks every stored catalogue carries stay: the
// reserved row of FieldRecord declares three words (its third is validation's),
// bytes 340-343 of FieldRecord have no row, and every ExpressionRecord row
// sits at offset 0.
constinit const FieldRecord builtinFieldRecords[builtinFieldCount] = {
    //     id  record type           pos  name               type              byte  length        count  keys       refers to
    field(  0, T::TableRecord,         0, "id",              T::Int32,            0, 0,                1, PU,        noId),
    field(  1, T::TableRecord,         1, "typeId",          T::Int32,            4, 0,                1, F,         Tb::Types),
    field(  2, T::TableRecord,         2, "name",            T::Char8Array,       8, nameBits,         1, 0,         noId),
    field(  3, T::TableRecord,         3, "blockSize",       T::Uint32,         264, 0,                1, 0,         noId),
    field(  4, T::TableRecord,         4, "recordSize",      T::Uint32,         268, 0,                1, 0,         noId),
    field(  5, T::TableRecord,         5, "nRecords",        T::Uint32,         272, 0,                1, 0,         noId),
    field(  6, T::TableRecord,         6, "headId",          T::Uint32,         276, 0,                1, N,         noId),
    field(  7, T::TableRecord,         7, "tailId",          T::Uint32,         280, 0,                1, N,         noId),
    field(  8, T::TableRecord,         8, "primaryIndex",    T::Int32,          284, 0,                1, 0,         noId),
    field(  9, T::TableRecord,         9, "descId",          T::Int32,          288, 0,                1, F | N,     Tb::Descriptions),

    field( 10, T::IndexRecord,         0, "id",              T::Int32,            0, 0,                1, PU,        noId),
    field( 11, T::IndexRecord,         1, "keyFieldId",      T::Int32,            4, 0,                1, F,         Tb::Fields),
    field( 12, T::IndexRecord,         2, "keyTypeId",       T::Int32,            8, 0,                1, F,         Tb::Types),
    field( 13, T::IndexRecord,         3, "tableId",         T::Int32,           12, 0,                1, S | F,     Tb::Tables),
    field( 14, T::IndexRecord,         4, "blockSize",       T::Uint32,          16, 0,                1, 0,         noId),
    field( 15, T::IndexRecord,         5, "recordSize",      T::Uint32,          20, 0,                1, 0,         noId),
    field( 16, T::IndexRecord,         6, "keySize",         T::Uint32,          24, 0,                1, 0,         noId),
    field( 17, T::IndexRecord,         7, "keyOffset",       T::Uint32,          28, 0,                1, 0,         noId),
    field( 18, T::IndexRecord,         8, "nRecords",        T::Uint32,          32, 0,                1, 0,         noId),
    field( 19, T::IndexRecord,         9, "height",          T::Uint32,          36, 0,                1, 0,         noId),
    field( 20, T::IndexRecord,        10, "rootId",          T::Uint32,          40, 0,                1, N,         noId),
    field( 21, T::IndexRecord,        11, "leftId",          T::Uint32,          44, 0,                1, N,         noId),
    field( 22, T::IndexRecord,        12, "rightId",         T::Uint32,          48, 0,                1, N,         noId),
    field( 23, T::IndexRecord,        13, "bMulti",          T::Int32,           52, 0,                1, 0,         noId),
    field( 24, T::IndexRecord,        14, "comparison",      T::ComparisonType,  56, 0,                1, 0,         noId),

    field( 25, T::TypeRecord,          0, "id",              T::Int32,            0, 0,                1, PU,        noId),
    field( 26, T::TypeRecord,          1, "parentTypeId",    T::Int32,            4, 0,                1, F | N,     Tb::Types),
    field( 27, T::TypeRecord,          2, "typeClass",       T::TypeClass,        8, 0,                1, 0,         noId),
    field( 28, T::TypeRecord,          3, "name",            T::Char8Array,      12, nameBits,         1, 0,         noId),
    field( 29, T::TypeRecord,          4, "length",          T::Int32,          268, 0,                1, 0,         noId),
    field( 30, T::TypeRecord,          5, "listId",          T::Int32,          272, 0,                1, N,         noId),
    field( 31, T::TypeRecord,          6, "descId",          T::Int32,          276, 0,                1, F | N,     Tb::Descriptions),
    field( 32, T::TypeRecord,          7, "categoryId",      T::Int32,          280, 0,                1, F,         Tb::Categories),
    field( 33, T::TypeRecord,          8, "flags",           T::TypeFlags,      284, 0,                1, 0,         noId),
    field( 34, T::TypeRecord,          9, "count",           T::Int32,          292, 0,                1, 0,         noId),
    field( 35, T::TypeRecord,         10, "minCount",        T::Int32,          296, 0,                1, 0,         noId),
    field( 36, T::TypeRecord,         11, "maxCount",        T::Int32,          300, 0,                1, 0,         noId),
    field( 37, T::TypeRecord,         12, "ptr",             T::Int16,          304, 0,                1, 0,         noId),
    field( 38, T::TypeRecord,         13, "packing",         T::Uint16,         306, 0,                1, 0,         noId),
    field( 39, T::TypeRecord,         14, "formatId",        T::Int32,          308, 0,                1, F | N,     Tb::Formats),
    field( 40, T::TypeRecord,         15, "extractorId",     T::Uint32,         312, 0,                1, N,         noId),
    field( 41, T::TypeRecord,         16, "printFormatId",   T::Int32,          316, 0,                1, 0,         Tb::Descriptions),
    field( 42, T::TypeRecord,         17, "printArgId",      T::Int32,          320, 0,                1, N,         Tb::Descriptions),

    field( 43, T::EnumValueRecord,     0, "id",              T::Int32,            0, 0,                1, PU,        noId),
    field( 44, T::EnumValueRecord,     1, "parentId",        T::Int32,            4, 0,                1, S | F,     Tb::Types),
    field( 45, T::EnumValueRecord,     2, "name",            T::Char8Array,       8, nameBits,         1, 0,         noId),
    field( 46, T::EnumValueRecord,     3, "value",           T::Int64,          264, 0,                1, 0,         noId),
    field( 47, T::EnumValueRecord,     4, "descId",          T::Int32,          272, 0,                1, F | N,     Tb::Descriptions),
    field( 48, T::EnumValueRecord,     5, "flags",           T::EnumValueFlags, 276, 0,                1, 0,         noId),

    field( 49, T::FieldRecord,         0, "id",              T::Int32,            0, 0,                1, PU,        noId),
    field( 50, T::FieldRecord,         1, "parentId",        T::Int32,            4, 0,                1, S | F,     Tb::Types),
    field( 51, T::FieldRecord,         2, "name",            T::Char8Array,       8, nameBits,         1, 0,         noId),
    field( 52, T::FieldRecord,         3, "typeId",          T::Int32,          264, 0,                1, F,         Tb::Types),
    field( 53, T::FieldRecord,         4, "position",        T::Uint32,         268, 0,                1, 0,         noId),
    field( 54, T::FieldRecord,         5, "offset",          T::Int32,          272, 0,                1, 0,         noId),
    field( 55, T::FieldRecord,         6, "length",          T::Int32,          276, 0,                1, 0,         noId),
    field( 56, T::FieldRecord,         7, "count",           T::Uint32,         280, 0,                1, 0,         noId),
    field( 57, T::FieldRecord,         8, "validCount",      T::Int32,          284, 0,                1, F | N,     Tb::Eight),
    field( 58, T::FieldRecord,         9, "validValue",      T::Int32,          288, 0,                1, F | N,     Tb::Eight),
    field( 59, T::FieldRecord,        10, "descId",          T::Int32,          292, 0,                1, F | N,     Tb::Descriptions),
    field( 60, T::FieldRecord,        11, "flags",           T::FieldFlags,     296, 0,                1, 0,         noId),
    field( 61, T::FieldRecord,        12, "ptr",             T::Uint32,         304, 0,                1, 0,         noId),
    field( 62, T::FieldRecord,        13, "tableRef",        T::Int32,          308, 0,                1, F | N,     Tb::Tables),
    field( 63, T::FieldRecord,        14, "fieldRef",        T::Int32,          312, 0,                1, F | N,     Tb::Fields),
    field( 64, T::FieldRecord,        15, "unitId",          T::Int32,          316, 0,                1, F | N,     Tb::Units),
    field( 65, T::FieldRecord,        16, "formatId",        T::Int32,          320, 0,                1, F | N,     Tb::Formats),
    field( 66, T::FieldRecord,        17, "descriminator",   T::Int32,          324, 0,                1, 0,         noId),
    field( 67, T::FieldRecord,        18, "condition",       T::Int32,          328, 0,                1, 0,         noId),
    field( 68, T::FieldRecord,        19, "extractorId",     T::Uint32,         332, 0,                1, N,         noId),
    field( 69, T::FieldRecord,        20, "printerId",       T::Uint32,         336, 0,                1, N,         noId),
    field( 70, T::FieldRecord,        21, "reserved",        T::Uint32,         344, 0,                3, 0,         noId),
    field( 71, T::FieldRecord,        22, "validation",      T::Uint32,         352, 0,                1, 0,         noId),
    field( 72, T::FieldRecord,        23, "invalidValueTag", T::Int32,          356, 0,                1, F | N,     Tb::Descriptions),
    field( 73, T::FieldRecord,        24, "visibility",      T::Uint32,         360, 0,                1, 0,         noId),
    field( 74, T::FieldRecord,        25, "minOffset",       T::Uint32,         364, 0,                1, 0,         noId),
    field( 75, T::FieldRecord,        26, "maxOffset",       T::Uint32,         368, 0,                1, 0,         noId),
    field( 76, T::FieldRecord,        27, "minLength",       T::Uint32,         372, 0,                1, 0,         noId),
    field( 77, T::FieldRecord,        28, "maxLength",       T::Uint32,         376, 0,                1, 0,         noId),
    field( 78, T::FieldRecord,        29, "minCount",        T::Uint32,         380, 0,                1, 0,         noId),
    field( 79, T::FieldRecord,        30, "maxCount",        T::Uint32,         384, 0,                1, 0,         noId),
    field( 80, T::FieldRecord,        31, "tti",             T::Uint32,         388, 0,                1, 0,         noId),
    field( 81, T::FieldRecord,        32, "ttiFrame",        T::Int32,          392, 0,                1, 0,         noId),
    field( 82, T::FieldRecord,        33, "ttiSubframe",     T::Int32,          396, 0,                1, 0,         noId),
    field( 83, T::FieldRecord,        34, "maxTtiFrame",     T::Int32,          400, 0,                1, 0,         noId),
    field( 84, T::FieldRecord,        35, "maxTtiSubframe",  T::Uint32,         404, 0,                1, 0,         noId),

    field( 85, T::DescriptionRecord,   0, "blockId",         T::Int32,            0, 0,                1, PU,        noId),
    field( 86, T::DescriptionRecord,   1, "id",              T::Int32,            4, 0,                1, S,         noId),
    field( 87, T::DescriptionRecord,   2, "text",            T::Char8Array,       8, descriptionBits,  1, 0,         noId),

    field( 88, T::CategoryRecord,      0, "id",              T::Int32,            0, 0,                1, PU,        noId),
    field( 89, T::CategoryRecord,      1, "parent",          T::Int32,            4, 0,                1, S | F | N, Tb::Categories),
    field( 90, T::CategoryRecord,      2, "name",            T::Char8Array,       8, nameBits,         1, 0,         noId),
    field( 91, T::CategoryRecord,      3, "descId",          T::Int32,          264, 0,                1, F | N,     Tb::Descriptions),

    field( 92, T::ExpressionRecord,    0, "id",              T::Int32,            0, 0,                1, PU,        noId),
    field( 93, T::ExpressionRecord,    1, "opCode",          T::Uint16,           0, 0,                1, 0,         noId),
    field( 94, T::ExpressionRecord,    2, "flags",           T::Uint16,           0, 0,                1, 0,         noId),
    field( 95, T::ExpressionRecord,    3, "typeId",          T::Uint32,           0, 0,                1, 0,         noId),
    field( 96, T::ExpressionRecord,    4, "operand",         T::Uint64,           0, 0,                1, 0,         noId),
    field( 97, T::ExpressionRecord,    5, "conditionId",     T::Int32,            0, 0,                1, 0,         noId),

    field( 98, T::FormatRecord,        0, "id",              T::Int32,            0, 0,                1, PU,        noId),
    field( 99, T::FormatRecord,        1, "width",           T::Uint16,           4, 0,                1, 0,         noId),
    field(100, T::FormatRecord,        2, "labelWidth",      T::Uint16,           6, 0,                1, 0,         noId),
    field(101, T::FormatRecord,        3, "precision",       T::Uint16,           8, 0,                1, 0,         noId),
    field(102, T::FormatRecord,        4, "elementsPerLine", T::Uint16,          10, 0,                1, 0,         noId),
    field(103, T::FormatRecord,        5, "fill",            T::Uint16,          12, 0,                1, 0,         noId),
    field(104, T::FormatRecord,        6, "separator",       T::Uint16,          14, 0,                1, 0,         noId),
    field(105, T::FormatRecord,        7, "flags",           T::FormatFlags,     16, 0,                1, 0,         noId),

    field(106, T::GlobalRecord,        0, "id",              T::Int32,            0, 0,                1, PU,        noId),
    field(107, T::GlobalRecord,        1, "name",            T::Char8Array,       4, nameBits,         1, U,         noId),
    field(108, T::GlobalRecord,        2, "typeId",          T::Int32,          260, 0,                1, F,         Tb::Types),
    field(109, T::GlobalRecord,        3, "blockId",         T::Uint32,         264, 0,                1, 0,         noId),
    field(110, T::GlobalRecord,        4, "length",          T::Uint32,         268, 0,                1, 0,         noId),
    field(111, T::GlobalRecord,        5, "descId",          T::Int32,          272, 0,                1, F | N,     Tb::Descriptions),

    field(112, T::UnitRecord,          0, "id",              T::Int32,            0, 0,                1, PU,        noId),
    field(113, T::UnitRecord,          1, "name",            T::Char8Array,       4, unitNameBits,     1, 0,         noId),

    field(114, T::TypePrinterRecord,   0, "id",              T::Int32,            0, 0,                1, PU,        noId),
    field(115, T::TypePrinterRecord,   1, "name",            T::Char8Array,       4, nameBits,         1, 0,         noId),

    field(116, T::FieldPrinterRecord,  0, "id",              T::Int32,            0, 0,                1, PU,        noId),
    field(117, T::FieldPrinterRecord,  1, "name",            T::Char8Array,       4, nameBits,         1, 0,         noId),

    field(118, T::FormulaRecord,       0, "id",              T::Int32,            0, 0,                1, PU,        noId),
    field(119, T::FormulaRecord,       1, "formulaId",       T::Int32,            4, 0,                1, S | F,     Tb::Formulas),
    field(120, T::FormulaRecord,       2, "nInstructions",   T::Uint32,           8, 0,                1, 0,         noId),
    field(121, T::FormulaRecord,       3, "instructions",    T::Uint64,          12, 0,               50, 0,         noId),
};

// Field rows refer to these ids through unitId, so a unit must keep its number once a field uses
// it, and a new unit belongs at the end. Id 0 is a real unit, the second, and cannot serve as a
// sign for "no unit". The array bound is a separate constant: too many rows fail to compile, but
// with too few the compiler quietly fills the remaining elements from empty initialisers, so
// builtinUnitCount has to change along with the list.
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

// The number in each row is the id of the type it describes, not its place in the array: id 24
// stands at index 23 and id 41 at index 39, so look a text up by id. The texts for types 16 and 17
// also settle how time values are read. One second adds 1 to a Time32 value but 10,000,000 to a
// Time64 value, and the two count from different years, so converting between them needs both a
// scale and an offset.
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

// A tree of two levels: the root has no parent, and the other three categories hang directly below
// it. The root's id is 0, which is a valid parent, so only noId marks the end of a walk upwards.
// Going up from "System" gives 1, then 0, then noId. Row 1 must stay the system category because
// systemCategory names it by number. None of the four has a description, which the N mark on
// descId allows.
constinit const CategoryRecord builtinCategoryRecords[builtinCategoryCount] = {
    {.id = 0, .parent = noId, .name = "<Root>", .descId = noId},
    {.id = 1, .parent = 0, .name = "System", .descId = noId},
    {.id = 2, .parent = 0, .name = "Application", .descId = noId},
    {.id = 3, .parent = 0, .name = "User", .descId = noId},
};

// clang-format on

constinit const char16_t defaultExtension[3] = u"db";

} // namespace Db
