/*
 * Turns specifier texts into their parts and back. The condition and operation functions pass
 * their own operator table to the shared parseSpecifier and formatSpecifier, so a rule changed in
 * a helper changes for both kinds. An operator's code is its index in that table, which ties
 * reading and writing together. Nothing is kept between calls.
 */
#include "Legacy/StructSpecifiers.h"

#include "Legacy/StrictNumbers.h"
#include "Legacy/Tokens.h"
#include "Lang/NumberReaders.h"
#include "Xtl/Format.h"

#include <array>
#include <span>
#include <string_view>
#include <vector>

namespace {

// By operator code; the "f" forms add the prefix.
constexpr std::array<const char*, 8> conditionOperators = {"<", "<=", "=", "!=", ">=", ">", "%", "!%"};
// Code 7 exists only for conditions, as this table ends at 6. Reordering either table changes the
// meaning of codes already handed out.
constexpr std::array<const char*, 7> operationOperators = {"+", "-", "*", "/", "%", "min", "max"};

bool isSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Only ASCII letters are lowered, so "MIN" matches "min" and "F<=" matches "f<=". A text of white
// space alone becomes empty and matches no operator.
Lang::String trimmedLower(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    Lang::String lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// The code of an operator text and whether it had the "f" prefix; false
// when operators has no such text.
bool lookUpOperator(std::span<const char* const> operators, const Lang::String& text, std::int32_t& code,
                    bool& prefixed)
{
    for (std::size_t i = 0; i < operators.size(); ++i) {
        const std::string_view plain = operators[i];
        // For "f<=" the size is 2 + 1 and the rest equals "<=", giving code 1 with the prefix. The
        // size test comes first and keeps text[0] within the text.
        const bool prefixedForm = text.size() == plain.size() + 1 && text[0] == 'f' && text.substr(1) == plain;
        if (text == plain || prefixedForm) {
            code = static_cast<std::int32_t>(i);
            prefixed = text.size() != plain.size();
            return true;
        }
    }
    return false;
}

bool parseSpecifier(std::span<const char* const> operators, const RowText& text, std::uint32_t& fieldId,
                    std::int32_t& op, std::int64_t& value, bool& valueIsField)
{
    if (!text.has_value() || text->empty())
        return false;
    // splitTokens writes zero bytes into its buffer and the tokens point into it, so this copy
    // must live until the last token is read.
    Lang::String copy = *text;
    std::vector<char*> tokens;
    splitTokens(" ", copy.data(), tokens);
    // Runs of blanks count as one cut, so "12  <=  5" passes, while "12 <=5" gives two tokens and
    // fails.
    if (tokens.size() != 3)
        return false;
    std::int32_t code = 0;
    bool prefixed = false;
    if (!lookUpOperator(operators, trimmedLower(tokens[1]), code, prefixed))
        return false;
    std::int64_t number = 0;
    if (!parseInt64(tokens[2], 0, number))
        return false;
    // Outputs are set only after the operator and value have read, which keeps them unchanged on
    // failure. An unreadable field id does not fail the text.
    fieldId = Lang::readUnsigned32(tokens[0], 10).value;
    op = code;
    value = number;
    valueIsField = prefixed;
    return true;
}

Lang::String formatSpecifier(std::span<const char* const> operators, std::uint32_t fieldId, std::int32_t op,
                             std::int64_t value, bool valueIsField)
{
    if (op < 0 || static_cast<std::size_t>(op) >= operators.size())
        return Lang::String();
    // Field 12, code 1, value 16 with the prefix gives "12 f<= 16"; a value once read from "0x10"
    // comes back in decimal.
    return Xtl::format("%u %s%s %lld", fieldId, valueIsField ? "f" : "", operators[static_cast<std::size_t>(op)],
                       static_cast<long long>(value));
}

} // namespace

bool parseConditionSpecifier(const RowText& text, std::uint32_t& fieldId, std::int32_t& op, std::int64_t& value,
                             bool& valueIsField)
{
    return parseSpecifier(conditionOperators, text, fieldId, op, value, valueIsField);
}

bool parseOperationSpecifier(const RowText& text, std::uint32_t& fieldId, std::int32_t& op, std::int64_t& value,
                             bool& valueIsField)
{
    return parseSpecifier(operationOperators, text, fieldId, op, value, valueIsField);
}

Lang::String formatConditionSpecifier(std::uint32_t fieldId, std::int32_t op, std::int64_t value, bool valueIsField)
{
    return formatSpecifier(conditionOperators, fieldId, op, value, valueIsField);
}

Lang::String formatOperationSpecifier(std::uint32_t fieldId, std::int32_t op, std::int64_t value, bool valueIsField)
{
    return formatSpecifier(operationOperators, fieldId, op, value, valueIsField);
}

std::uint32_t readSpecifierFieldId(const Lang::String& text)
{
    // Base 0 lets "0x0C" read as 12, unlike the base 10 field id in parseSpecifier.
    return Lang::readUnsigned32(text.c_str(), 0).value;
}

IdList readFieldDifferenceIds(const Lang::String& text)
{
    Lang::String copy = text;
    IdList ids;
    splitIdList(" ", copy.data(), ids, true);
    return ids;
}
