#include "Targets/FormulaTextTarget.h"

#include "Targets/FuzzInput.h"

#include "Db/ExpressionInterface.h"
#include "Db/Vm/FormulaGrammar.h"
#include "Db/Vm/Scanner.h"
#include "Lang/Exception.h"

#include <string>
#include <tuple>

namespace Fuzz {
namespace {

// Takes every construct without building anything and counts the errors.
class ErrorCounter : public Db::ExpressionInterface {
public:
    void onError(const Db::Vm::Location&, const char*) override { ++errors; }

    int errors = 0; // onError calls so far
};

void scanToEnd(const std::string& text)
{
    Db::Vm::Scanner scanner(text.c_str());
    Db::Vm::Location location{1, 1, 1, 1};
    Lang::Atom value;
    auto previous = std::make_tuple(1, 1);
    for (std::size_t calls = 1;; ++calls) {
        const int code = scanner.lex(value, location);
        const auto first = std::make_tuple(location.first_line, location.first_column);
        const auto last = std::make_tuple(location.last_line, location.last_column);
        if (last < previous)
            broken("the scanner's location never goes back");
        if (code == 0)
            break;
        if (first < previous)
            broken("a token starts where the one before it ended or later");
        previous = last;
        if (calls > text.size())
            broken("the scanner reaches the end within a call per byte");
    }
    if (scanner.lex(value, location) != 0)
        broken("the scanner stays at the end");
}

void parse(const std::string& text)
{
    ErrorCounter reader;
    Db::Vm::Scanner scanner(text.c_str());
    const int result = yyparse(reader, scanner);
    if (result < 0 || result > 2)
        broken("the parser returns 0, 1 or 2");
    if (reader.errors != (result == 0 ? 0 : 1))
        broken("the parser reports exactly one error when it fails, none when it succeeds");
}

} // namespace

void runFormulaText(const std::uint8_t* data, std::size_t size)
{
    if (size > maxInputSize)
        return;
    std::string text(reinterpret_cast<const char*>(data), size);
    text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
    try {
        scanToEnd(text);
        parse(text);
    } catch (const Lang::Exception&) {
    }
}

} // namespace Fuzz
