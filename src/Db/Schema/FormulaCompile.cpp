// Formulas compiled from formula text.

#include "Db/Schema/Formula.h"

#include "Db/Schema/Type.h"
#include "Db/Schema/TypeCache.h"
#include "Db/Tables/Database.h"
#include "Db/Vm/Text/ExpressionReader.h"
#include "Db/Vm/Text/Location.h"
#include "Db/Vm/Text/Scanner.h"
#include "Db/Vm/Text/Token.h"
#include "Lang/Exception.h"
#include "Lang/Throw.h"

#include <array>
#include <string>
#include <string_view>

namespace Db {
namespace {

// The parser's names of the operator tokens.
constexpr std::array<std::string_view, 32> operatorTokens{
    "ADDEQ", "SUBEQ", "MULEQ", "DIVEQ", "MODEQ", "XOREQ", "ANDEQ", "OREQ", "SL",   "SR",   "SLEQ",
    "SREQ",  "EQ",    "NOTEQ", "LTEQ",  "GTEQ",  "ANDAND", "OROR", "PLUSPLUS", "MINUSMINUS", "','", "'='",
    "'|'",   "'^'",   "'&'",   "'>'",   "'<'",   "'%'",   "'/'",  "'*'",  "'?'",  "':'"};

// The first name of the text that stands alone: neither a field (after a
// ".") nor a global or enum (before one) nor a function (before "("); ""
// when there is none. The reader resolves no such name.
std::string bareName(const std::string& text)
{
    Vm::Scanner scanner(text.c_str());
    Vm::Location location{1, 1, 1, 1};
    Lang::Atom value;
    int before = 0;   // the token before the one read
    std::string name; // the one before, an identifier not after a "."
    for (int code = scanner.lex(value, location); code != 0; code = scanner.lex(value, location)) {
        if (!name.empty() && code != '(' && code != '.')
            return name;
        name.clear();
        if (code == static_cast<int>(Vm::Token::IDENTIFIER) && before != '.')
            name = value.toString8();
        before = code;
    }
    return name;
}

// Why a text gives no formula, in the words of the formula's writer: ""
// when no more than the refusal can be said.
std::string refusalReason(const Vm::ExpressionReader& reader, const std::string& text)
{
    if (reader.parseResult() == 2)
        return "it nests too deep";
    const std::string name = bareName(text);
    if (!name.empty())
        return "\"" + name + "\" names no field, global or function";
    const std::string& error = reader.firstParserError();
    const std::string unexpected = "syntax error, unexpected ";
    if (error.rfind(unexpected, 0) == 0) {
        const std::string token = error.substr(unexpected.size(), error.find(',', unexpected.size()) -
                                                                      unexpected.size());
        for (const std::string_view name : operatorTokens)
            if (token == name)
                return "an operator without operand";
    }
    if (text.find_first_not_of(" \t\r\n\v\f") == std::string::npos)
        return "it holds no expression";
    return "";
}

} // namespace

Rc::Pointer<Formula> Formula::compile(const char* text, const Rc::Pointer<Type>& type,
                                      const Rc::Pointer<TypeCache>& cache)
{
    const Rc::Pointer<Database> database(type ? type->getDatabase() : nullptr);
    Vm::ExpressionPointer expression;
    {
        Vm::ExpressionReader reader(database, cache, type);
        expression = reader.read(text);
        // A partial tree would be stored as another formula and taken for
        // the one written; no tree is no formula.
        if (!expression || !reader.succeeded()) {
            const std::string written = text != nullptr ? text : "";
            const std::string reason = refusalReason(reader, written);
            LANG_THROW("Db::Formula::compile", Lang::Exception("Failed to compile formula \"" + written + "\"" +
                                                               (reason.empty() ? "" : ": " + reason)));
        }
    }
    return fromExpression(database, expression);
}

} // namespace Db
