// Formulas compiled from formula text.

#include "Db/Schema/Formula.h"

#include "Db/Schema/Type.h"
#include "Db/Schema/TypeCache.h"
#include "Db/Storage/Database.h"
#include "Db/Vm/ExpressionReader.h"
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

// Why a text gives no formula, in the words of the formula's writer: ""
// when no more than the refusal can be said.
std::string refusalReason(const Vm::ExpressionReader& reader, const std::string& text)
{
    if (reader.parseResult() == 2)
        return "it nests too deep";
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
