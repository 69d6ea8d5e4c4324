#include "Db/Vm/Text/Scanner.h"

#include "Db/Vm/Text/Literals.h"
#include "Db/Vm/Text/ScannerRules.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace Db::Vm {

namespace {

// Unsigned arithmetic, so that a huge text wraps instead of overflowing.
std::int32_t plus(std::int32_t value, std::size_t length) noexcept
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + static_cast<std::uint32_t>(length));
}

void moveOver(Location& location, std::size_t length, bool newline) noexcept
{
    location.first_line = location.last_line;
    location.first_column = location.last_column;
    location.last_column = plus(location.last_column, length);
    if (newline) {
        location.last_line = plus(location.last_line, 1);
        location.first_line = location.last_line;
        location.last_column = 1;
    }
}

} // namespace

Scanner::Scanner(const char* text)
{
    const std::size_t length = text ? std::strlen(text) : 0;
    m_text = std::make_unique<char[]>(length + 2); // zero-filled
    if (length)
        std::memcpy(m_text.get(), text, length);
    m_cursor = m_text.get();
}

int Scanner::lex(Lang::Atom& value, Location& location)
{
    for (;;) {
        const Lexeme lexeme = matchLexeme(m_cursor);
        if (lexeme.kind == LexemeKind::End)
            return 0;
        const char* start = m_cursor;
        const auto length = static_cast<std::size_t>(lexeme.end - start);
        m_cursor = lexeme.end;
        moveOver(location, length, lexeme.kind == LexemeKind::Newline);

        if (lexeme.kind == LexemeKind::Newline || lexeme.kind == LexemeKind::Skipped)
            continue;

        const std::string text(start, length);
        switch (lexeme.kind) {
        case LexemeKind::HexInteger:
            value = integerLiteral(text.c_str(), 16);
            break;
        case LexemeKind::OctalInteger:
            value = integerLiteral(text.c_str(), 8);
            break;
        case LexemeKind::DecimalInteger:
            value = integerLiteral(text.c_str(), 10);
            break;
        case LexemeKind::PointFloating:
            value = floatingLiteral(text.c_str(), true);
            break;
        case LexemeKind::ExponentFloating:
            value = floatingLiteral(text.c_str(), false);
            break;
        default:
            value = Lang::Atom(text);
            break;
        }
        return lexeme.token;
    }
}

} // namespace Db::Vm
