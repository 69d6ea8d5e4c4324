// The grammar of formula text. tools/formula/generate makes the committed
// FormulaGrammar.cpp and FormulaGrammar.h from it.

%code requires {
#include "Db/Vm/Text/Location.h"
#include "Variant/Atom.h"

namespace Db {
class ExpressionInterface;
namespace Vm {
class Scanner;
}
}

// The semantic value and the location as macros, not as declared types, so
// that the stacks are arrays of objects that are never moved bytewise.
#define YYSTYPE Lang::Atom
#define YYLTYPE Db::Vm::Location
#define YYLTYPE_IS_DECLARED 1
#define YYLTYPE_IS_TRIVIAL 1
}

%code provides {
// int yyparse(Db::ExpressionInterface& reader, Db::Vm::Scanner& scanner):
// reads the scanner's text as one formula and makes the reader's call of each
// construct as it is recognised. Returns 0 when the text is a formula; 1 after
// a syntax error and 2 when the stacks (200 entries, never grown) are full,
// each reported by exactly one reader.onError. An exception from the reader
// or the scanner passes through, the stacks released.
}

%code {
// The stacks never grow, so the skeleton's release of a grown stack is never
// reached; at -O0 the compiler cannot see that.
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"

#include "Db/Vm/Text/ExpressionInterface.h"
#include "Db/Vm/Text/Scanner.h"
#include "Db/Vm/Text/Token.h"

#include <cstdint>
#include <string>

namespace {

int yylex(Lang::Atom* value, Db::Vm::Location* location, Db::Vm::Scanner& scanner)
{
    return scanner.lex(*value, *location);
}

void yyerror(const Db::Vm::Location* location, Db::ExpressionInterface& reader, Db::Vm::Scanner&,
             const char* message)
{
    reader.onError(*location, message);
}

// A quoted name without its quotes: the first byte goes when it is a quote,
// then the last when more than one byte is left and it is a quote. A leading
// L stays, and so does the opening quote after it.
Lang::Atom unquoted(const Lang::Atom& text)
{
    std::string name = text.toString8();
    const auto isQuote = [](char c) { return c == '"' || c == '\''; };
    if (!name.empty() && isQuote(name.front()))
        name.erase(0, 1);
    if (name.size() > 1 && isQuote(name.back()))
        name.pop_back();
    return Lang::Atom(name);
}

} // namespace

// The token codes are those the scanner returns.
static_assert(TOKEN_IDENTIFIER == static_cast<int>(Db::Vm::Token::IDENTIFIER));
static_assert(TOKEN_TYPEDEF_NAME == static_cast<int>(Db::Vm::Token::TYPEDEF_NAME));
static_assert(TOKEN_INTEGER == static_cast<int>(Db::Vm::Token::INTEGER));
static_assert(TOKEN_FLOATING == static_cast<int>(Db::Vm::Token::FLOATING));
static_assert(TOKEN_CHARACTER == static_cast<int>(Db::Vm::Token::CHARACTER));
static_assert(TOKEN_STRING == static_cast<int>(Db::Vm::Token::STRING));
static_assert(TOKEN_ELLIPSIS == static_cast<int>(Db::Vm::Token::ELLIPSIS));
static_assert(TOKEN_ADDEQ == static_cast<int>(Db::Vm::Token::ADDEQ));
static_assert(TOKEN_SUBEQ == static_cast<int>(Db::Vm::Token::SUBEQ));
static_assert(TOKEN_MULEQ == static_cast<int>(Db::Vm::Token::MULEQ));
static_assert(TOKEN_DIVEQ == static_cast<int>(Db::Vm::Token::DIVEQ));
static_assert(TOKEN_MODEQ == static_cast<int>(Db::Vm::Token::MODEQ));
static_assert(TOKEN_XOREQ == static_cast<int>(Db::Vm::Token::XOREQ));
static_assert(TOKEN_ANDEQ == static_cast<int>(Db::Vm::Token::ANDEQ));
static_assert(TOKEN_OREQ == static_cast<int>(Db::Vm::Token::OREQ));
static_assert(TOKEN_SL == static_cast<int>(Db::Vm::Token::SL));
static_assert(TOKEN_SR == static_cast<int>(Db::Vm::Token::SR));
static_assert(TOKEN_SLEQ == static_cast<int>(Db::Vm::Token::SLEQ));
static_assert(TOKEN_SREQ == static_cast<int>(Db::Vm::Token::SREQ));
static_assert(TOKEN_EQ == static_cast<int>(Db::Vm::Token::EQ));
static_assert(TOKEN_NOTEQ == static_cast<int>(Db::Vm::Token::NOTEQ));
static_assert(TOKEN_LTEQ == static_cast<int>(Db::Vm::Token::LTEQ));
static_assert(TOKEN_GTEQ == static_cast<int>(Db::Vm::Token::GTEQ));
static_assert(TOKEN_ANDAND == static_cast<int>(Db::Vm::Token::ANDAND));
static_assert(TOKEN_OROR == static_cast<int>(Db::Vm::Token::OROR));
static_assert(TOKEN_PLUSPLUS == static_cast<int>(Db::Vm::Token::PLUSPLUS));
static_assert(TOKEN_MINUSMINUS == static_cast<int>(Db::Vm::Token::MINUSMINUS));
static_assert(TOKEN_ARROW == static_cast<int>(Db::Vm::Token::ARROW));
static_assert(TOKEN_AUTO == static_cast<int>(Db::Vm::Token::AUTO));
static_assert(TOKEN_BREAK == static_cast<int>(Db::Vm::Token::BREAK));
static_assert(TOKEN_CASE == static_cast<int>(Db::Vm::Token::CASE));
static_assert(TOKEN_CHAR == static_cast<int>(Db::Vm::Token::CHAR));
static_assert(TOKEN_CONST == static_cast<int>(Db::Vm::Token::CONST));
static_assert(TOKEN_CONTINUE == static_cast<int>(Db::Vm::Token::CONTINUE));
static_assert(TOKEN_DEFAULT == static_cast<int>(Db::Vm::Token::DEFAULT));
static_assert(TOKEN_DEFINED == static_cast<int>(Db::Vm::Token::DEFINED));
static_assert(TOKEN_DO == static_cast<int>(Db::Vm::Token::DO));
static_assert(TOKEN_DOUBLE == static_cast<int>(Db::Vm::Token::DOUBLE));
static_assert(TOKEN_ELSE == static_cast<int>(Db::Vm::Token::ELSE));
static_assert(TOKEN_ENUM == static_cast<int>(Db::Vm::Token::ENUM));
static_assert(TOKEN_EXTERN == static_cast<int>(Db::Vm::Token::EXTERN));
static_assert(TOKEN_FLOAT == static_cast<int>(Db::Vm::Token::FLOAT));
static_assert(TOKEN_FOR == static_cast<int>(Db::Vm::Token::FOR));
static_assert(TOKEN_GOTO == static_cast<int>(Db::Vm::Token::GOTO));
static_assert(TOKEN_IF == static_cast<int>(Db::Vm::Token::IF));
static_assert(TOKEN_INT == static_cast<int>(Db::Vm::Token::INT));
static_assert(TOKEN_INT64 == static_cast<int>(Db::Vm::Token::INT64));
static_assert(TOKEN_LONG == static_cast<int>(Db::Vm::Token::LONG));
static_assert(TOKEN_REGISTER == static_cast<int>(Db::Vm::Token::REGISTER));
static_assert(TOKEN_RETURN == static_cast<int>(Db::Vm::Token::RETURN));
static_assert(TOKEN_SHORT == static_cast<int>(Db::Vm::Token::SHORT));
static_assert(TOKEN_SIGNED == static_cast<int>(Db::Vm::Token::SIGNED));
static_assert(TOKEN_SIZEOF == static_cast<int>(Db::Vm::Token::SIZEOF));
static_assert(TOKEN_STATIC == static_cast<int>(Db::Vm::Token::STATIC));
static_assert(TOKEN_STRUCT == static_cast<int>(Db::Vm::Token::STRUCT));
static_assert(TOKEN_SWITCH == static_cast<int>(Db::Vm::Token::SWITCH));
static_assert(TOKEN_TYPEDEF == static_cast<int>(Db::Vm::Token::TYPEDEF));
static_assert(TOKEN_UNION == static_cast<int>(Db::Vm::Token::UNION));
static_assert(TOKEN_UNSIGNED == static_cast<int>(Db::Vm::Token::UNSIGNED));
static_assert(TOKEN_VOID == static_cast<int>(Db::Vm::Token::VOID));
static_assert(TOKEN_VOLATILE == static_cast<int>(Db::Vm::Token::VOLATILE));
static_assert(TOKEN_WHILE == static_cast<int>(Db::Vm::Token::WHILE));
static_assert(TOKEN_OFFSETOF == static_cast<int>(Db::Vm::Token::OFFSETOF));
static_assert(TOKEN_LOG10 == static_cast<int>(Db::Vm::Token::LOG10));
static_assert(TOKEN_POW == static_cast<int>(Db::Vm::Token::POW));
static_assert(TOKEN_SQRT == static_cast<int>(Db::Vm::Token::SQRT));
static_assert(TOKEN_AT_INDEX == static_cast<int>(Db::Vm::Token::AT_INDEX));
static_assert(TOKEN_AT_COUNT == static_cast<int>(Db::Vm::Token::AT_COUNT));
static_assert(TOKEN_SIN == static_cast<int>(Db::Vm::Token::SIN));
static_assert(TOKEN_COS == static_cast<int>(Db::Vm::Token::COS));
static_assert(TOKEN_TAN == static_cast<int>(Db::Vm::Token::TAN));
static_assert(TOKEN_ARCSIN == static_cast<int>(Db::Vm::Token::ARCSIN));
static_assert(TOKEN_ARCCOS == static_cast<int>(Db::Vm::Token::ARCCOS));
static_assert(TOKEN_ARCTAN == static_cast<int>(Db::Vm::Token::ARCTAN));
static_assert(TOKEN_CONDITIONAL == static_cast<int>(Db::Vm::Token::CONDITIONAL));
static_assert(TOKEN_TYPECAST == static_cast<int>(Db::Vm::Token::TYPECAST));
static_assert(TOKEN_OP_DELETE == static_cast<int>(Db::Vm::Token::OP_DELETE));
static_assert(TOKEN_OP_NEW == static_cast<int>(Db::Vm::Token::OP_NEW));
static_assert(TOKEN_INDIRECTION == static_cast<int>(Db::Vm::Token::INDIRECTION));
static_assert(TOKEN_ADDRESSOF == static_cast<int>(Db::Vm::Token::ADDRESSOF));
static_assert(TOKEN_POS == static_cast<int>(Db::Vm::Token::POS));
static_assert(TOKEN_NEG == static_cast<int>(Db::Vm::Token::NEG));
static_assert(TOKEN_PREDEC == static_cast<int>(Db::Vm::Token::PREDEC));
static_assert(TOKEN_PREINC == static_cast<int>(Db::Vm::Token::PREINC));
static_assert(TOKEN_ARRAY_INDEX == static_cast<int>(Db::Vm::Token::ARRAY_INDEX));
static_assert(TOKEN_FUNCTION_CALL == static_cast<int>(Db::Vm::Token::FUNCTION_CALL));
static_assert(TOKEN_POSTDEC == static_cast<int>(Db::Vm::Token::POSTDEC));
static_assert(TOKEN_POSTINC == static_cast<int>(Db::Vm::Token::POSTINC));
}

%define api.pure full
%define api.header.include {"Db/Vm/Text/FormulaGrammar.h"}
%define api.token.prefix {TOKEN_}
%define parse.error verbose
%locations
%expect 0
%parse-param {Db::ExpressionInterface& reader} {Db::Vm::Scanner& scanner}
%lex-param {Db::Vm::Scanner& scanner}

%token YYEOF 0 "$end"
%token IDENTIFIER TYPEDEF_NAME INTEGER FLOATING CHARACTER STRING ELLIPSIS ADDEQ SUBEQ MULEQ DIVEQ
%token MODEQ XOREQ ANDEQ OREQ SL SR SLEQ SREQ EQ NOTEQ LTEQ GTEQ ANDAND OROR PLUSPLUS MINUSMINUS
%token ARROW AUTO BREAK CASE CHAR CONST CONTINUE DEFAULT DEFINED DO DOUBLE ELSE ENUM EXTERN FLOAT
%token FOR GOTO IF INT INT64 LONG REGISTER RETURN SHORT SIGNED SIZEOF STATIC STRUCT SWITCH TYPEDEF
%token UNION UNSIGNED VOID VOLATILE WHILE OFFSETOF LOG10 POW SQRT AT_INDEX AT_COUNT SIN COS TAN
%token ARCSIN ARCCOS ARCTAN
%token ',' '=' CONDITIONAL '|' '^' '&' '>' '<' '-' '+' '%' '/' '*' TYPECAST OP_DELETE OP_NEW
%token INDIRECTION ADDRESSOF POS NEG '~' '!' PREDEC PREINC '.' ARRAY_INDEX FUNCTION_CALL POSTDEC
%token POSTINC '(' ')' '[' ']' '?' ':' '{' '}' ';'

%start expression

%%

primary_expression
    : INTEGER { reader.onIntegerConstant($1); }
    | CHARACTER { reader.onCharacterConstant($1); }
    | FLOATING { reader.onFloatingConstant($1); }
    | '(' constant_expression ')' { reader.onParenthesizedExpression(); }
    | DEFINED define_identifier { reader.onDefinedExpression(); }
    ;

type_name
    : %empty { $$ = Lang::Atom(); }
    | identifier { reader.onTypeName($1); }
    ;

identifier
    : IDENTIFIER
    ;

identifier_or_string
    : identifier
    | STRING { $$ = unquoted($1); }
    ;

postfix_expression
    : primary_expression
    | enum_or_global_value
    | '.' identifier_or_string { reader.onGetThisFieldExpression($2); }
    | '.' '^' { reader.onGetThisFieldParentExpression(); }
    | '.' AT_INDEX { reader.onGetThisIndexExpression(); }
    | '.' AT_COUNT { reader.onGetThisCountExpression(); }
    | postfix_expression '[' constant_expression ']' { reader.onGetArrayFieldExpression(); }
    | postfix_expression '.' identifier_or_string { reader.onGetFieldExpression($3); }
    | postfix_expression '.' '^' { reader.onGetFieldParentExpression(); }
    | postfix_expression '.' AT_INDEX { reader.onGetFieldIndexExpression(); }
    | postfix_expression '.' AT_COUNT { reader.onGetFieldCountExpression(); }
    ;

enum_or_global_value
    : identifier_or_string '.' identifier_or_string { reader.onEnumOrGlobalValue($1, $3); }
    ;

argument_expression_list
    : constant_expression { $$.setInt32(1); }
    | argument_expression_list ',' constant_expression { $$.setInt32($1.getInt32() + 1); }
    ;

unary_expression
    : postfix_expression
    | unary_operator
    | SIZEOF unary_expression { reader.onSizeofExpression(); }
    | SIZEOF '(' type_name ')' { reader.onSizeofTypeExpression(); }
    | identifier '(' argument_expression_list ')' { reader.onFunctionCall($1, $3); }
    | switch_expression
    ;

unary_operator
    : '&' cast_expression { reader.onAddressOfExpression(); }
    | '*' cast_expression { reader.onIndirectionExpression(); }
    | '+' cast_expression { reader.onUnaryPlusExpression(); }
    | '-' cast_expression { reader.onNegateExpression(); }
    | '~' cast_expression { reader.onComplementExpression(); }
    | '!' cast_expression { reader.onNotExpression(); }
    ;

cast_expression
    : unary_expression
    | '(' type_name ')' cast_expression { reader.onCastExpression($2); }
    ;

define_identifier
    : IDENTIFIER { reader.onTypeName($1); }
    | '(' IDENTIFIER ')' { reader.onTypeName($2); }
    ;

multiplicative_expression
    : cast_expression
    | multiplicative_expression '*' cast_expression { reader.onMultiplyExpression(); }
    | multiplicative_expression '/' cast_expression { reader.onDivideExpression(); }
    | multiplicative_expression '%' cast_expression { reader.onModuloExpression(); }
    ;

additive_expression
    : multiplicative_expression
    | additive_expression '+' multiplicative_expression { reader.onAddExpression(); }
    | additive_expression '-' multiplicative_expression { reader.onSubtractExpression(); }
    ;

shift_expression
    : additive_expression
    | shift_expression SL additive_expression { reader.onShiftLeftExpression(); }
    | shift_expression SR additive_expression { reader.onShiftRightExpression(); }
    ;

relational_expression
    : shift_expression
    | relational_expression '<' shift_expression { reader.onLessExpression(); }
    | relational_expression '>' shift_expression { reader.onGreaterExpression(); }
    | relational_expression LTEQ shift_expression { reader.onLessEqualExpression(); }
    | relational_expression GTEQ shift_expression { reader.onGreaterEqualExpression(); }
    ;

equality_expression
    : relational_expression
    | equality_expression EQ relational_expression { reader.onEqualExpression(); }
    | equality_expression NOTEQ relational_expression { reader.onNotEqualExpression(); }
    ;

and_expression
    : equality_expression
    | and_expression '&' equality_expression { reader.onAndExpression(); }
    ;

exclusive_or_expression
    : and_expression
    | exclusive_or_expression '^' and_expression { reader.onXorExpression(); }
    ;

inclusive_or_expression
    : exclusive_or_expression
    | inclusive_or_expression '|' exclusive_or_expression { reader.onOrExpression(); }
    ;

logical_and_expression
    : inclusive_or_expression
    | logical_and_expression ANDAND { reader.onLogicalAndOperator(); } inclusive_or_expression
        { reader.onLogicalAndExpression(); }
    ;

logical_or_expression
    : logical_and_expression
    | logical_or_expression OROR { reader.onLogicalOrOperator(); } logical_and_expression
        { reader.onLogicalOrExpression(); }
    ;

conditional_expression
    : logical_or_expression
    | logical_or_expression '?' constant_expression ':' conditional_expression
        { reader.onConditionalExpression(); }
    ;

switch_expression
    : SWITCH '(' constant_expression ')' '{' case_list '}' { reader.onSwitchExpression(); }
    ;

constant_expression
    : conditional_expression
    ;

case_list
    : case_statement
    | default_case_statement
    | CASE INTEGER ':' expression ';' case_list { reader.onCaseList($2); }
    ;

case_statement
    : CASE INTEGER ':' expression ';' { reader.onCaseStatement($2); }
    ;

default_case_statement
    : DEFAULT ':' expression ';' { reader.onDefaultCaseStatement(); }
    ;

expression
    : conditional_expression
    ;
