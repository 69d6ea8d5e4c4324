#pragma once

// The texts of the struct fragments' conditions (specifier kind 5) and
// array operations (kind 7): "field operator value", as in "12 <= 0x10".
// An operator written with an "f" prefix ("f<=") takes the value as the id
// of another field instead of a constant.
//
// Operator codes:   0    1    2    3    4    5    6    7
//   condition       <    <=   =    !=   >=   >    %    !%
//   operation       +    -    *    /    %    min  max

#include "Lang/Strings.h"
#include "Legacy/IdLists.h"
#include "Legacy/RowText.h"

#include <cstdint>

// Reads a condition or an operation text. It must be present, not empty and
// give exactly three fields when cut at blanks. The field id is read leniently
// in base 10 ("0x0C" reads 0); the operator, trimmed of white space and taken
// without regard to case, must be one of its kind's; the value is read
// strictly in any base as a signed 64-bit number and must read.
// Returns false and leaves every output unchanged when the text does not read.
bool parseConditionSpecifier(const RowText& text, std::uint32_t& fieldId, std::int32_t& op, std::int64_t& value,
                             bool& valueIsField);
bool parseOperationSpecifier(const RowText& text, std::uint32_t& fieldId, std::int32_t& op, std::int64_t& value,
                             bool& valueIsField);

// "fieldId operator value" with the operator's text (its "f" prefix when
// valueIsField) and the value in signed decimal; the empty text for an
// operator code its kind does not have.
Lang::String formatConditionSpecifier(std::uint32_t fieldId, std::int32_t op, std::int64_t value, bool valueIsField);
Lang::String formatOperationSpecifier(std::uint32_t fieldId, std::int32_t op, std::int64_t value, bool valueIsField);

// The field id of a count field or string length text (specifier kinds 2
// and 8 to 10), read leniently as an unsigned number in any base: what does
// not read counts as 0.
std::uint32_t readSpecifierFieldId(const Lang::String& text);

// The ids of a field difference text (specifier kind 6), cut at blanks;
// ids that do not read are dropped. Two ids make a sound text.
IdList readFieldDifferenceIds(const Lang::String& text);
