// SHA-256 of src/Db/Vm/Text/FormulaGrammar.y: 3d974db3dacdfb0ebe04940ca58af10563e01db1ffbe636e3e8fa9f7a15bd32e
/* A Bison parser, made by GNU Bison 3.8.2.  */

/* Bison implementation for Yacc-like parsers in C

   Copyright (C) 1984, 1989-1990, 2000-2015, 2018-2021 Free Software Foundation,
   Inc.

   This program is free software: you can redistribute it and/or modify
   it under the terms of the GNU General Public License as published by
   the Free Software Foundation, either version 3 of the License, or
   (at your option) any later version.

   This program is distributed in the hope that it will be useful,
   but WITHOUT ANY WARRANTY; without even the implied warranty of
   MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.  See the
   GNU General Public License for more details.

   You should have received a copy of the GNU General Public License
   along with this program.  If not, see <https://www.gnu.org/licenses/>.  */

/* As a special exception, you may create a larger work that contains
   part or all of the Bison parser skeleton and distribute that work
   under terms of your choice, so long as that work isn't itself a
   parser generator using the skeleton or a modified version thereof
   as a parser skeleton.  Alternatively, if you modify or redistribute
   the parser skeleton itself, you may (at your option) remove this
   special exception, which will cause the skeleton and the resulting
   Bison output files to be licensed under the GNU General Public
   License without this special exception.

   This special exception was added by the Free Software Foundation in
   version 2.2 of Bison.  */

/* C LALR(1) parser skeleton written by Richard Stallman, by
   simplifying the original so-called "semantic" parser.  */

/* DO NOT RELY ON FEATURES THAT ARE NOT DOCUMENTED in the manual,
   especially those whose name start with YY_ or yy_.  They are
   private implementation details that can be changed or removed.  */

/* All symbols defined below should begin with yy or YY, to avoid
   infringing on user name space.  This should be done even for local
   variables, as they might otherwise be expanded by user macros.
   There are some unavoidable exceptions within include files to
   define necessary library symbols; they are noted "INFRINGES ON
   USER NAME SPACE" below.  */

/* Identify Bison output, and Bison version.  */
#define YYBISON 30802

/* Bison version string.  */
#define YYBISON_VERSION "3.8.2"

/* Skeleton name.  */
#define YYSKELETON_NAME "yacc.c"

/* Pure parsers.  */
#define YYPURE 2

/* Push parsers.  */
#define YYPUSH 0

/* Pull parsers.  */
#define YYPULL 1





# ifndef YY_CAST
#  ifdef __cplusplus
#   define YY_CAST(Type, Val) static_cast<Type> (Val)
#   define YY_REINTERPRET_CAST(Type, Val) reinterpret_cast<Type> (Val)
#  else
#   define YY_CAST(Type, Val) ((Type) (Val))
#   define YY_REINTERPRET_CAST(Type, Val) ((Type) (Val))
#  endif
# endif
# ifndef YY_NULLPTR
#  if defined __cplusplus
#   if 201103L <= __cplusplus
#    define YY_NULLPTR nullptr
#   else
#    define YY_NULLPTR 0
#   endif
#  else
#   define YY_NULLPTR ((void*)0)
#  endif
# endif

#include "Db/Vm/Text/FormulaGrammar.h"
/* Symbol kind.  */
enum yysymbol_kind_t
{
  YYSYMBOL_YYEMPTY = -2,
  YYSYMBOL_YYEOF = 0,                      /* "$end"  */
  YYSYMBOL_YYerror = 1,                    /* error  */
  YYSYMBOL_YYUNDEF = 2,                    /* "invalid token"  */
  YYSYMBOL_IDENTIFIER = 3,                 /* IDENTIFIER  */
  YYSYMBOL_TYPEDEF_NAME = 4,               /* TYPEDEF_NAME  */
  YYSYMBOL_INTEGER = 5,                    /* INTEGER  */
  YYSYMBOL_FLOATING = 6,                   /* FLOATING  */
  YYSYMBOL_CHARACTER = 7,                  /* CHARACTER  */
  YYSYMBOL_STRING = 8,                     /* STRING  */
  YYSYMBOL_ELLIPSIS = 9,                   /* ELLIPSIS  */
  YYSYMBOL_ADDEQ = 10,                     /* ADDEQ  */
  YYSYMBOL_SUBEQ = 11,                     /* SUBEQ  */
  YYSYMBOL_MULEQ = 12,                     /* MULEQ  */
  YYSYMBOL_DIVEQ = 13,                     /* DIVEQ  */
  YYSYMBOL_MODEQ = 14,                     /* MODEQ  */
  YYSYMBOL_XOREQ = 15,                     /* XOREQ  */
  YYSYMBOL_ANDEQ = 16,                     /* ANDEQ  */
  YYSYMBOL_OREQ = 17,                      /* OREQ  */
  YYSYMBOL_SL = 18,                        /* SL  */
  YYSYMBOL_SR = 19,                        /* SR  */
  YYSYMBOL_SLEQ = 20,                      /* SLEQ  */
  YYSYMBOL_SREQ = 21,                      /* SREQ  */
  YYSYMBOL_EQ = 22,                        /* EQ  */
  YYSYMBOL_NOTEQ = 23,                     /* NOTEQ  */
  YYSYMBOL_LTEQ = 24,                      /* LTEQ  */
  YYSYMBOL_GTEQ = 25,                      /* GTEQ  */
  YYSYMBOL_ANDAND = 26,                    /* ANDAND  */
  YYSYMBOL_OROR = 27,                      /* OROR  */
  YYSYMBOL_PLUSPLUS = 28,                  /* PLUSPLUS  */
  YYSYMBOL_MINUSMINUS = 29,                /* MINUSMINUS  */
  YYSYMBOL_ARROW = 30,                     /* ARROW  */
  YYSYMBOL_AUTO = 31,                      /* AUTO  */
  YYSYMBOL_BREAK = 32,                     /* BREAK  */
  YYSYMBOL_CASE = 33,                      /* CASE  */
  YYSYMBOL_CHAR = 34,                      /* CHAR  */
  YYSYMBOL_CONST = 35,                     /* CONST  */
  YYSYMBOL_CONTINUE = 36,                  /* CONTINUE  */
  YYSYMBOL_DEFAULT = 37,                   /* DEFAULT  */
  YYSYMBOL_DEFINED = 38,                   /* DEFINED  */
  YYSYMBOL_DO = 39,                        /* DO  */
  YYSYMBOL_DOUBLE = 40,                    /* DOUBLE  */
  YYSYMBOL_ELSE = 41,                      /* ELSE  */
  YYSYMBOL_ENUM = 42,                      /* ENUM  */
  YYSYMBOL_EXTERN = 43,                    /* EXTERN  */
  YYSYMBOL_FLOAT = 44,                     /* FLOAT  */
  YYSYMBOL_FOR = 45,                       /* FOR  */
  YYSYMBOL_GOTO = 46,                      /* GOTO  */
  YYSYMBOL_IF = 47,                        /* IF  */
  YYSYMBOL_INT = 48,                       /* INT  */
  YYSYMBOL_INT64 = 49,                     /* INT64  */
  YYSYMBOL_LONG = 50,                      /* LONG  */
  YYSYMBOL_REGISTER = 51,                  /* REGISTER  */
  YYSYMBOL_RETURN = 52,                    /* RETURN  */
  YYSYMBOL_SHORT = 53,                     /* SHORT  */
  YYSYMBOL_SIGNED = 54,                    /* SIGNED  */
  YYSYMBOL_SIZEOF = 55,                    /* SIZEOF  */
  YYSYMBOL_STATIC = 56,                    /* STATIC  */
  YYSYMBOL_STRUCT = 57,                    /* STRUCT  */
  YYSYMBOL_SWITCH = 58,                    /* SWITCH  */
  YYSYMBOL_TYPEDEF = 59,                   /* TYPEDEF  */
  YYSYMBOL_UNION = 60,                     /* UNION  */
  YYSYMBOL_UNSIGNED = 61,                  /* UNSIGNED  */
  YYSYMBOL_VOID = 62,                      /* VOID  */
  YYSYMBOL_VOLATILE = 63,                  /* VOLATILE  */
  YYSYMBOL_WHILE = 64,                     /* WHILE  */
  YYSYMBOL_OFFSETOF = 65,                  /* OFFSETOF  */
  YYSYMBOL_LOG10 = 66,                     /* LOG10  */
  YYSYMBOL_POW = 67,                       /* POW  */
  YYSYMBOL_SQRT = 68,                      /* SQRT  */
  YYSYMBOL_AT_INDEX = 69,                  /* AT_INDEX  */
  YYSYMBOL_AT_COUNT = 70,                  /* AT_COUNT  */
  YYSYMBOL_SIN = 71,                       /* SIN  */
  YYSYMBOL_COS = 72,                       /* COS  */
  YYSYMBOL_TAN = 73,                       /* TAN  */
  YYSYMBOL_ARCSIN = 74,                    /* ARCSIN  */
  YYSYMBOL_ARCCOS = 75,                    /* ARCCOS  */
  YYSYMBOL_ARCTAN = 76,                    /* ARCTAN  */
  YYSYMBOL_77_ = 77,                       /* ','  */
  YYSYMBOL_78_ = 78,                       /* '='  */
  YYSYMBOL_CONDITIONAL = 79,               /* CONDITIONAL  */
  YYSYMBOL_80_ = 80,                       /* '|'  */
  YYSYMBOL_81_ = 81,                       /* '^'  */
  YYSYMBOL_82_ = 82,                       /* '&'  */
  YYSYMBOL_83_ = 83,                       /* '>'  */
  YYSYMBOL_84_ = 84,                       /* '<'  */
  YYSYMBOL_85_ = 85,                       /* '-'  */
  YYSYMBOL_86_ = 86,                       /* '+'  */
  YYSYMBOL_87_ = 87,                       /* '%'  */
  YYSYMBOL_88_ = 88,                       /* '/'  */
  YYSYMBOL_89_ = 89,                       /* '*'  */
  YYSYMBOL_TYPECAST = 90,                  /* TYPECAST  */
  YYSYMBOL_OP_DELETE = 91,                 /* OP_DELETE  */
  YYSYMBOL_OP_NEW = 92,                    /* OP_NEW  */
  YYSYMBOL_INDIRECTION = 93,               /* INDIRECTION  */
  YYSYMBOL_ADDRESSOF = 94,                 /* ADDRESSOF  */
  YYSYMBOL_POS = 95,                       /* POS  */
  YYSYMBOL_NEG = 96,                       /* NEG  */
  YYSYMBOL_97_ = 97,                       /* '~'  */
  YYSYMBOL_98_ = 98,                       /* '!'  */
  YYSYMBOL_PREDEC = 99,                    /* PREDEC  */
  YYSYMBOL_PREINC = 100,                   /* PREINC  */
  YYSYMBOL_101_ = 101,                     /* '.'  */
  YYSYMBOL_ARRAY_INDEX = 102,              /* ARRAY_INDEX  */
  YYSYMBOL_FUNCTION_CALL = 103,            /* FUNCTION_CALL  */
  YYSYMBOL_POSTDEC = 104,                  /* POSTDEC  */
  YYSYMBOL_POSTINC = 105,                  /* POSTINC  */
  YYSYMBOL_106_ = 106,                     /* '('  */
  YYSYMBOL_107_ = 107,                     /* ')'  */
  YYSYMBOL_108_ = 108,                     /* '['  */
  YYSYMBOL_109_ = 109,                     /* ']'  */
  YYSYMBOL_110_ = 110,                     /* '?'  */
  YYSYMBOL_111_ = 111,                     /* ':'  */
  YYSYMBOL_112_ = 112,                     /* '{'  */
  YYSYMBOL_113_ = 113,                     /* '}'  */
  YYSYMBOL_114_ = 114,                     /* ';'  */
  YYSYMBOL_YYACCEPT = 115,                 /* $accept  */
  YYSYMBOL_primary_expression = 116,       /* primary_expression  */
  YYSYMBOL_type_name = 117,                /* type_name  */
  YYSYMBOL_identifier = 118,               /* identifier  */
  YYSYMBOL_identifier_or_string = 119,     /* identifier_or_string  */
  YYSYMBOL_postfix_expression = 120,       /* postfix_expression  */
  YYSYMBOL_enum_or_global_value = 121,     /* enum_or_global_value  */
  YYSYMBOL_argument_expression_list = 122, /* argument_expression_list  */
  YYSYMBOL_unary_expression = 123,         /* unary_expression  */
  YYSYMBOL_unary_operator = 124,           /* unary_operator  */
  YYSYMBOL_cast_expression = 125,          /* cast_expression  */
  YYSYMBOL_define_identifier = 126,        /* define_identifier  */
  YYSYMBOL_multiplicative_expression = 127, /* multiplicative_expression  */
  YYSYMBOL_additive_expression = 128,      /* additive_expression  */
  YYSYMBOL_shift_expression = 129,         /* shift_expression  */
  YYSYMBOL_relational_expression = 130,    /* relational_expression  */
  YYSYMBOL_equality_expression = 131,      /* equality_expression  */
  YYSYMBOL_and_expression = 132,           /* and_expression  */
  YYSYMBOL_exclusive_or_expression = 133,  /* exclusive_or_expression  */
  YYSYMBOL_inclusive_or_expression = 134,  /* inclusive_or_expression  */
  YYSYMBOL_logical_and_expression = 135,   /* logical_and_expression  */
  YYSYMBOL_136_1 = 136,                    /* $@1  */
  YYSYMBOL_logical_or_expression = 137,    /* logical_or_expression  */
  YYSYMBOL_138_2 = 138,                    /* $@2  */
  YYSYMBOL_conditional_expression = 139,   /* conditional_expression  */
  YYSYMBOL_switch_expression = 140,        /* switch_expression  */
  YYSYMBOL_constant_expression = 141,      /* constant_expression  */
  YYSYMBOL_case_list = 142,                /* case_list  */
  YYSYMBOL_case_statement = 143,           /* case_statement  */
  YYSYMBOL_default_case_statement = 144,   /* default_case_statement  */
  YYSYMBOL_expression = 145                /* expression  */
};
typedef enum yysymbol_kind_t yysymbol_kind_t;



/* Unqualified %code blocks.  */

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


#ifdef short
# undef short
#endif

/* On compilers that do not define __PTRDIFF_MAX__ etc., make sure
   <limits.h> and (if available) <stdint.h> are included
   so that the code can choose integer types of a good width.  */

#ifndef __PTRDIFF_MAX__
# include <limits.h> /* INFRINGES ON USER NAME SPACE */
# if defined __STDC_VERSION__ && 199901 <= __STDC_VERSION__
#  include <stdint.h> /* INFRINGES ON USER NAME SPACE */
#  define YY_STDINT_H
# endif
#endif

/* Narrow types that promote to a signed type and that can represent a
   signed or unsigned integer of at least N bits.  In tables they can
   save space and decrease cache pressure.  Promoting to a signed type
   helps avoid bugs in integer arithmetic.  */

#ifdef __INT_LEAST8_MAX__
typedef __INT_LEAST8_TYPE__ yytype_int8;
#elif defined YY_STDINT_H
typedef int_least8_t yytype_int8;
#else
typedef signed char yytype_int8;
#endif

#ifdef __INT_LEAST16_MAX__
typedef __INT_LEAST16_TYPE__ yytype_int16;
#elif defined YY_STDINT_H
typedef int_least16_t yytype_int16;
#else
typedef short yytype_int16;
#endif

/* Work around bug in HP-UX 11.23, which defines these macros
   incorrectly for preprocessor constants.  This workaround can likely
   be removed in 2023, as HPE has promised support for HP-UX 11.23
   (aka HP-UX 11i v2) only through the end of 2022; see Table 2 of
   <https://h20195.www2.hpe.com/V2/getpdf.aspx/4AA4-7673ENW.pdf>.  */
#ifdef __hpux
# undef UINT_LEAST8_MAX
# undef UINT_LEAST16_MAX
# define UINT_LEAST8_MAX 255
# define UINT_LEAST16_MAX 65535
#endif

#if defined __UINT_LEAST8_MAX__ && __UINT_LEAST8_MAX__ <= __INT_MAX__
typedef __UINT_LEAST8_TYPE__ yytype_uint8;
#elif (!defined __UINT_LEAST8_MAX__ && defined YY_STDINT_H \
       && UINT_LEAST8_MAX <= INT_MAX)
typedef uint_least8_t yytype_uint8;
#elif !defined __UINT_LEAST8_MAX__ && UCHAR_MAX <= INT_MAX
typedef unsigned char yytype_uint8;
#else
typedef short yytype_uint8;
#endif

#if defined __UINT_LEAST16_MAX__ && __UINT_LEAST16_MAX__ <= __INT_MAX__
typedef __UINT_LEAST16_TYPE__ yytype_uint16;
#elif (!defined __UINT_LEAST16_MAX__ && defined YY_STDINT_H \
       && UINT_LEAST16_MAX <= INT_MAX)
typedef uint_least16_t yytype_uint16;
#elif !defined __UINT_LEAST16_MAX__ && USHRT_MAX <= INT_MAX
typedef unsigned short yytype_uint16;
#else
typedef int yytype_uint16;
#endif

#ifndef YYPTRDIFF_T
# if defined __PTRDIFF_TYPE__ && defined __PTRDIFF_MAX__
#  define YYPTRDIFF_T __PTRDIFF_TYPE__
#  define YYPTRDIFF_MAXIMUM __PTRDIFF_MAX__
# elif defined PTRDIFF_MAX
#  ifndef ptrdiff_t
#   include <stddef.h> /* INFRINGES ON USER NAME SPACE */
#  endif
#  define YYPTRDIFF_T ptrdiff_t
#  define YYPTRDIFF_MAXIMUM PTRDIFF_MAX
# else
#  define YYPTRDIFF_T long
#  define YYPTRDIFF_MAXIMUM LONG_MAX
# endif
#endif

#ifndef YYSIZE_T
# ifdef __SIZE_TYPE__
#  define YYSIZE_T __SIZE_TYPE__
# elif defined size_t
#  define YYSIZE_T size_t
# elif defined __STDC_VERSION__ && 199901 <= __STDC_VERSION__
#  include <stddef.h> /* INFRINGES ON USER NAME SPACE */
#  define YYSIZE_T size_t
# else
#  define YYSIZE_T unsigned
# endif
#endif

#define YYSIZE_MAXIMUM                                  \
  YY_CAST (YYPTRDIFF_T,                                 \
           (YYPTRDIFF_MAXIMUM < YY_CAST (YYSIZE_T, -1)  \
            ? YYPTRDIFF_MAXIMUM                         \
            : YY_CAST (YYSIZE_T, -1)))

#define YYSIZEOF(X) YY_CAST (YYPTRDIFF_T, sizeof (X))


/* Stored state numbers (used for stacks). */
typedef yytype_uint8 yy_state_t;

/* State numbers in computations.  */
typedef int yy_state_fast_t;

#ifndef YY_
# if defined YYENABLE_NLS && YYENABLE_NLS
#  if ENABLE_NLS
#   include <libintl.h> /* INFRINGES ON USER NAME SPACE */
#   define YY_(Msgid) dgettext ("bison-runtime", Msgid)
#  endif
# endif
# ifndef YY_
#  define YY_(Msgid) Msgid
# endif
#endif


#ifndef YY_ATTRIBUTE_PURE
# if defined __GNUC__ && 2 < __GNUC__ + (96 <= __GNUC_MINOR__)
#  define YY_ATTRIBUTE_PURE __attribute__ ((__pure__))
# else
#  define YY_ATTRIBUTE_PURE
# endif
#endif

#ifndef YY_ATTRIBUTE_UNUSED
# if defined __GNUC__ && 2 < __GNUC__ + (7 <= __GNUC_MINOR__)
#  define YY_ATTRIBUTE_UNUSED __attribute__ ((__unused__))
# else
#  define YY_ATTRIBUTE_UNUSED
# endif
#endif

/* Suppress unused-variable warnings by "using" E.  */
#if ! defined lint || defined __GNUC__
# define YY_USE(E) ((void) (E))
#else
# define YY_USE(E) /* empty */
#endif

/* Suppress an incorrect diagnostic about yylval being uninitialized.  */
#if defined __GNUC__ && ! defined __ICC && 406 <= __GNUC__ * 100 + __GNUC_MINOR__
# if __GNUC__ * 100 + __GNUC_MINOR__ < 407
#  define YY_IGNORE_MAYBE_UNINITIALIZED_BEGIN                           \
    _Pragma ("GCC diagnostic push")                                     \
    _Pragma ("GCC diagnostic ignored \"-Wuninitialized\"")
# else
#  define YY_IGNORE_MAYBE_UNINITIALIZED_BEGIN                           \
    _Pragma ("GCC diagnostic push")                                     \
    _Pragma ("GCC diagnostic ignored \"-Wuninitialized\"")              \
    _Pragma ("GCC diagnostic ignored \"-Wmaybe-uninitialized\"")
# endif
# define YY_IGNORE_MAYBE_UNINITIALIZED_END      \
    _Pragma ("GCC diagnostic pop")
#else
# define YY_INITIAL_VALUE(Value) Value
#endif
#ifndef YY_IGNORE_MAYBE_UNINITIALIZED_BEGIN
# define YY_IGNORE_MAYBE_UNINITIALIZED_BEGIN
# define YY_IGNORE_MAYBE_UNINITIALIZED_END
#endif
#ifndef YY_INITIAL_VALUE
# define YY_INITIAL_VALUE(Value) /* Nothing. */
#endif

#if defined __cplusplus && defined __GNUC__ && ! defined __ICC && 6 <= __GNUC__
# define YY_IGNORE_USELESS_CAST_BEGIN                          \
    _Pragma ("GCC diagnostic push")                            \
    _Pragma ("GCC diagnostic ignored \"-Wuseless-cast\"")
# define YY_IGNORE_USELESS_CAST_END            \
    _Pragma ("GCC diagnostic pop")
#endif
#ifndef YY_IGNORE_USELESS_CAST_BEGIN
# define YY_IGNORE_USELESS_CAST_BEGIN
# define YY_IGNORE_USELESS_CAST_END
#endif


#define YY_ASSERT(E) ((void) (0 && (E)))

#if 1

/* The parser invokes alloca or malloc; define the necessary symbols.  */

# ifdef YYSTACK_USE_ALLOCA
#  if YYSTACK_USE_ALLOCA
#   ifdef __GNUC__
#    define YYSTACK_ALLOC __builtin_alloca
#   elif defined __BUILTIN_VA_ARG_INCR
#    include <alloca.h> /* INFRINGES ON USER NAME SPACE */
#   elif defined _AIX
#    define YYSTACK_ALLOC __alloca
#   elif defined _MSC_VER
#    include <malloc.h> /* INFRINGES ON USER NAME SPACE */
#    define alloca _alloca
#   else
#    define YYSTACK_ALLOC alloca
#    if ! defined _ALLOCA_H && ! defined EXIT_SUCCESS
#     include <stdlib.h> /* INFRINGES ON USER NAME SPACE */
      /* Use EXIT_SUCCESS as a witness for stdlib.h.  */
#     ifndef EXIT_SUCCESS
#      define EXIT_SUCCESS 0
#     endif
#    endif
#   endif
#  endif
# endif

# ifdef YYSTACK_ALLOC
   /* Pacify GCC's 'empty if-body' warning.  */
#  define YYSTACK_FREE(Ptr) do { /* empty */; } while (0)
#  ifndef YYSTACK_ALLOC_MAXIMUM
    /* The OS might guarantee only one guard page at the bottom of the stack,
       and a page size can be as small as 4096 bytes.  So we cannot safely
       invoke alloca (N) if N exceeds 4096.  Use a slightly smaller number
       to allow for a few compiler-allocated temporary stack slots.  */
#   define YYSTACK_ALLOC_MAXIMUM 4032 /* reasonable circa 2006 */
#  endif
# else
#  define YYSTACK_ALLOC YYMALLOC
#  define YYSTACK_FREE YYFREE
#  ifndef YYSTACK_ALLOC_MAXIMUM
#   define YYSTACK_ALLOC_MAXIMUM YYSIZE_MAXIMUM
#  endif
#  if (defined __cplusplus && ! defined EXIT_SUCCESS \
       && ! ((defined YYMALLOC || defined malloc) \
             && (defined YYFREE || defined free)))
#   include <stdlib.h> /* INFRINGES ON USER NAME SPACE */
#   ifndef EXIT_SUCCESS
#    define EXIT_SUCCESS 0
#   endif
#  endif
#  ifndef YYMALLOC
#   define YYMALLOC malloc
#   if ! defined malloc && ! defined EXIT_SUCCESS
void *malloc (YYSIZE_T); /* INFRINGES ON USER NAME SPACE */
#   endif
#  endif
#  ifndef YYFREE
#   define YYFREE free
#   if ! defined free && ! defined EXIT_SUCCESS
void free (void *); /* INFRINGES ON USER NAME SPACE */
#   endif
#  endif
# endif
#endif /* 1 */

#if (! defined yyoverflow \
     && (! defined __cplusplus \
         || (defined YYLTYPE_IS_TRIVIAL && YYLTYPE_IS_TRIVIAL \
             && defined YYSTYPE_IS_TRIVIAL && YYSTYPE_IS_TRIVIAL)))

/* A type that is properly aligned for any stack member.  */
union yyalloc
{
  yy_state_t yyss_alloc;
  YYSTYPE yyvs_alloc;
  YYLTYPE yyls_alloc;
};

/* The size of the maximum gap between one aligned stack and the next.  */
# define YYSTACK_GAP_MAXIMUM (YYSIZEOF (union yyalloc) - 1)

/* The size of an array large to enough to hold all stacks, each with
   N elements.  */
# define YYSTACK_BYTES(N) \
     ((N) * (YYSIZEOF (yy_state_t) + YYSIZEOF (YYSTYPE) \
             + YYSIZEOF (YYLTYPE)) \
      + 2 * YYSTACK_GAP_MAXIMUM)

# define YYCOPY_NEEDED 1

/* Relocate STACK from its old location to the new one.  The
   local variables YYSIZE and YYSTACKSIZE give the old and new number of
   elements in the stack, and YYPTR gives the new location of the
   stack.  Advance YYPTR to a properly aligned location for the next
   stack.  */
# define YYSTACK_RELOCATE(Stack_alloc, Stack)                           \
    do                                                                  \
      {                                                                 \
        YYPTRDIFF_T yynewbytes;                                         \
        YYCOPY (&yyptr->Stack_alloc, Stack, yysize);                    \
        Stack = &yyptr->Stack_alloc;                                    \
        yynewbytes = yystacksize * YYSIZEOF (*Stack) + YYSTACK_GAP_MAXIMUM; \
        yyptr += yynewbytes / YYSIZEOF (*yyptr);                        \
      }                                                                 \
    while (0)

#endif

#if defined YYCOPY_NEEDED && YYCOPY_NEEDED
/* Copy COUNT objects from SRC to DST.  The source and destination do
   not overlap.  */
# ifndef YYCOPY
#  if defined __GNUC__ && 1 < __GNUC__
#   define YYCOPY(Dst, Src, Count) \
      __builtin_memcpy (Dst, Src, YY_CAST (YYSIZE_T, (Count)) * sizeof (*(Src)))
#  else
#   define YYCOPY(Dst, Src, Count)              \
      do                                        \
        {                                       \
          YYPTRDIFF_T yyi;                      \
          for (yyi = 0; yyi < (Count); yyi++)   \
            (Dst)[yyi] = (Src)[yyi];            \
        }                                       \
      while (0)
#  endif
# endif
#endif /* !YYCOPY_NEEDED */

/* YYFINAL -- State number of the termination state.  */
#define YYFINAL  82
/* YYLAST -- Last index in YYTABLE.  */
#define YYLAST   143

/* YYNTOKENS -- Number of terminals.  */
#define YYNTOKENS  115
/* YYNNTS -- Number of nonterminals.  */
#define YYNNTS  31
/* YYNRULES -- Number of rules.  */
#define YYNRULES  81
/* YYNSTATES -- Number of states.  */
#define YYNSTATES  142

/* YYMAXUTOK -- Last valid token kind.  */
#define YYMAXUTOK   345


/* YYTRANSLATE(TOKEN-NUM) -- Symbol number corresponding to TOKEN-NUM
   as returned by yylex, with out-of-bounds checking.  */
#define YYTRANSLATE(YYX)                                \
  (0 <= (YYX) && (YYX) <= YYMAXUTOK                     \
   ? YY_CAST (yysymbol_kind_t, yytranslate[YYX])        \
   : YYSYMBOL_YYUNDEF)

/* YYTRANSLATE[TOKEN-NUM] -- Symbol number corresponding to TOKEN-NUM
   as returned by yylex.  */
static const yytype_int8 yytranslate[] =
{
       0,     2,     2,     2,     2,     2,     2,     2,     2,     2,
       2,     2,     2,     2,     2,     2,     2,     2,     2,     2,
       2,     2,     2,     2,     2,     2,     2,     2,     2,     2,
       2,     2,     2,    98,     2,     2,     2,    87,    82,     2,
     106,   107,    89,    86,    77,    85,   101,    88,     2,     2,
       2,     2,     2,     2,     2,     2,     2,     2,   111,   114,
      84,    78,    83,   110,     2,     2,     2,     2,     2,     2,
       2,     2,     2,     2,     2,     2,     2,     2,     2,     2,
       2,     2,     2,     2,     2,     2,     2,     2,     2,     2,
       2,   108,     2,   109,    81,     2,     2,     2,     2,     2,
       2,     2,     2,     2,     2,     2,     2,     2,     2,     2,
       2,     2,     2,     2,     2,     2,     2,     2,     2,     2,
       2,     2,     2,   112,    80,   113,    97,     2,     2,     2,
       2,     2,     2,     2,     2,     2,     2,     2,     2,     2,
       2,     2,     2,     2,     2,     2,     2,     2,     2,     2,
       2,     2,     2,     2,     2,     2,     2,     2,     2,     2,
       2,     2,     2,     2,     2,     2,     2,     2,     2,     2,
       2,     2,     2,     2,     2,     2,     2,     2,     2,     2,
       2,     2,     2,     2,     2,     2,     2,     2,     2,     2,
       2,     2,     2,     2,     2,     2,     2,     2,     2,     2,
       2,     2,     2,     2,     2,     2,     2,     2,     2,     2,
       2,     2,     2,     2,     2,     2,     2,     2,     2,     2,
       2,     2,     2,     2,     2,     2,     2,     2,     2,     2,
       2,     2,     2,     2,     2,     2,     2,     2,     2,     2,
       2,     2,     2,     2,     2,     2,     2,     2,     2,     2,
       2,     2,     2,     2,     2,     2,     1,     2,     3,     4,
       5,     6,     7,     8,     9,    10,    11,    12,    13,    14,
      15,    16,    17,    18,    19,    20,    21,    22,    23,    24,
      25,    26,    27,    28,    29,    30,    31,    32,    33,    34,
      35,    36,    37,    38,    39,    40,    41,    42,    43,    44,
      45,    46,    47,    48,    49,    50,    51,    52,    53,    54,
      55,    56,    57,    58,    59,    60,    61,    62,    63,    64,
      65,    66,    67,    68,    69,    70,    71,    72,    73,    74,
      75,    76,    79,    90,    91,    92,    93,    94,    95,    96,
      99,   100,   102,   103,   104,   105
};

#if YYDEBUG
/* YYRLINE[YYN] -- Source line where rule number YYN was defined.  */
static const yytype_int16 yyrline[] =
{
       0,   189,   189,   190,   191,   192,   193,   197,   198,   202,
     206,   207,   211,   212,   213,   214,   215,   216,   217,   218,
     219,   220,   221,   225,   229,   230,   234,   235,   236,   237,
     238,   239,   243,   244,   245,   246,   247,   248,   252,   253,
     257,   258,   262,   263,   264,   265,   269,   270,   271,   275,
     276,   277,   281,   282,   283,   284,   285,   289,   290,   291,
     295,   296,   300,   301,   305,   306,   310,   311,   311,   316,
     317,   317,   322,   323,   328,   332,   336,   337,   338,   342,
     346,   350
};
#endif

/** Accessing symbol of state STATE.  */
#define YY_ACCESSING_SYMBOL(State) YY_CAST (yysymbol_kind_t, yystos[State])

#if 1
/* The user-facing name of the symbol whose (internal) number is
   YYSYMBOL.  No bounds checking.  */
static const char *yysymbol_name (yysymbol_kind_t yysymbol) YY_ATTRIBUTE_UNUSED;

/* YYTNAME[SYMBOL-NUM] -- String name of the symbol SYMBOL-NUM.
   First, the terminals, then, starting at YYNTOKENS, nonterminals.  */
static const char *const yytname[] =
{
  "\"$end\"", "error", "\"invalid token\"", "IDENTIFIER", "TYPEDEF_NAME",
  "INTEGER", "FLOATING", "CHARACTER", "STRING", "ELLIPSIS", "ADDEQ",
  "SUBEQ", "MULEQ", "DIVEQ", "MODEQ", "XOREQ", "ANDEQ", "OREQ", "SL", "SR",
  "SLEQ", "SREQ", "EQ", "NOTEQ", "LTEQ", "GTEQ", "ANDAND", "OROR",
  "PLUSPLUS", "MINUSMINUS", "ARROW", "AUTO", "BREAK", "CASE", "CHAR",
  "CONST", "CONTINUE", "DEFAULT", "DEFINED", "DO", "DOUBLE", "ELSE",
  "ENUM", "EXTERN", "FLOAT", "FOR", "GOTO", "IF", "INT", "INT64", "LONG",
  "REGISTER", "RETURN", "SHORT", "SIGNED", "SIZEOF", "STATIC", "STRUCT",
  "SWITCH", "TYPEDEF", "UNION", "UNSIGNED", "VOID", "VOLATILE", "WHILE",
  "OFFSETOF", "LOG10", "POW", "SQRT", "AT_INDEX", "AT_COUNT", "SIN", "COS",
  "TAN", "ARCSIN", "ARCCOS", "ARCTAN", "','", "'='", "CONDITIONAL", "'|'",
  "'^'", "'&'", "'>'", "'<'", "'-'", "'+'", "'%'", "'/'", "'*'",
  "TYPECAST", "OP_DELETE", "OP_NEW", "INDIRECTION", "ADDRESSOF", "POS",
  "NEG", "'~'", "'!'", "PREDEC", "PREINC", "'.'", "ARRAY_INDEX",
  "FUNCTION_CALL", "POSTDEC", "POSTINC", "'('", "')'", "'['", "']'", "'?'",
  "':'", "'{'", "'}'", "';'", "$accept", "primary_expression", "type_name",
  "identifier", "identifier_or_string", "postfix_expression",
  "enum_or_global_value", "argument_expression_list", "unary_expression",
  "unary_operator", "cast_expression", "define_identifier",
  "multiplicative_expression", "additive_expression", "shift_expression",
  "relational_expression", "equality_expression", "and_expression",
  "exclusive_or_expression", "inclusive_or_expression",
  "logical_and_expression", "$@1", "logical_or_expression", "$@2",
  "conditional_expression", "switch_expression", "constant_expression",
  "case_list", "case_statement", "default_case_statement", "expression", YY_NULLPTR
};

static const char *
yysymbol_name (yysymbol_kind_t yysymbol)
{
  return yytname[yysymbol];
}
#endif

#define YYPACT_NINF (-100)

#define yypact_value_is_default(Yyn) \
  ((Yyn) == YYPACT_NINF)

#define YYTABLE_NINF (-11)

#define yytable_value_is_error(Yyn) \
  0

/* YYPACT[STATE-NUM] -- Index in YYTABLE of the portion describing
   STATE-NUM.  */
static const yytype_int8 yypact[] =
{
      -2,  -100,  -100,  -100,  -100,  -100,     5,     4,   -92,    -2,
      -2,    -2,    -2,    -2,    -2,    22,    -2,  -100,   -79,   -62,
     -75,  -100,  -100,  -100,  -100,   -20,   -39,    31,    -9,    32,
     -41,   -37,   -28,    55,   -25,  -100,  -100,    88,  -100,    79,
    -100,    -2,  -100,    -2,  -100,  -100,  -100,  -100,  -100,  -100,
    -100,  -100,  -100,  -100,  -100,     2,   -78,  -100,     6,    -2,
      21,    37,    -2,    -2,    -2,    -2,    -2,    -2,    -2,    -2,
      -2,    -2,    -2,    -2,    -2,    -2,    -2,    -2,    -2,  -100,
    -100,    -2,  -100,     7,     9,    12,    -2,  -100,   -64,  -100,
    -100,  -100,  -100,  -100,  -100,     3,  -100,  -100,  -100,   -20,
     -20,   -39,   -39,    31,    31,    31,    31,    -9,    -9,    32,
     -41,   -37,    -2,    -2,    11,  -100,  -100,   -12,  -100,    -2,
    -100,  -100,   -28,    55,    -2,     1,  -100,  -100,   110,    14,
      13,  -100,  -100,    17,    -2,  -100,    -2,    15,    18,  -100,
       1,  -100
};

/* YYDEFACT[STATE-NUM] -- Default reduction number in state STATE-NUM.
   Performed when YYTABLE does not specify something else to do.  Zero
   means the default is an error.  */
static const yytype_int8 yydefact[] =
{
       0,     9,     2,     4,     3,    11,     0,     0,     0,     0,
       0,     0,     0,     0,     0,     0,     7,    12,    10,     0,
      26,    13,    38,    27,    42,    46,    49,    52,    57,    60,
      62,    64,    66,    69,    72,    81,    31,     0,    40,     0,
       6,     7,    28,     0,    32,    35,    34,    33,    36,    37,
      16,    17,    15,    10,    14,     0,     8,    75,     0,     0,
       0,     0,     0,     0,     0,     0,     0,     0,     0,     0,
       0,     0,     0,     0,     0,     0,     0,     0,     0,    67,
      70,     0,     1,     0,     0,     0,     0,     5,     0,    24,
      23,    21,    22,    20,    19,     0,    45,    44,    43,    48,
      47,    50,    51,    55,    56,    54,    53,    58,    59,    61,
      63,    65,     0,     0,     0,    41,    29,     0,    39,     0,
      30,    18,    68,    71,     0,     0,    25,    73,     0,     0,
       0,    76,    77,     0,     0,    74,     0,     0,     0,    80,
      79,    78
};

/* YYPGOTO[NTERM-NUM].  */
static const yytype_int8 yypgoto[] =
{
    -100,  -100,    76,    82,    16,  -100,  -100,  -100,   113,  -100,
       8,  -100,    -6,    10,    -7,   -17,    45,    50,    52,    19,
      20,  -100,  -100,  -100,     0,  -100,   -11,    -5,  -100,  -100,
     -99
};

/* YYDEFGOTO[NTERM-NUM].  */
static const yytype_uint8 yydefgoto[] =
{
       0,    17,    55,    18,    19,    20,    21,    88,    22,    23,
      24,    40,    25,    26,    27,    28,    29,    30,    31,    32,
      33,   112,    34,   113,    57,    36,    58,   130,   131,   132,
      37
};

/* YYTABLE[YYPACT[STATE-NUM]] -- What to do in state STATE-NUM.  If
   positive, shift that token.  If negative, reduce the rule whose
   number is the opposite.  If YYTABLE_NINF, syntax error.  */
static const yytype_int16 yytable[] =
{
      35,     1,    80,     2,     3,     4,     5,     1,    38,     2,
       3,     4,     5,   119,    43,    70,    71,    44,    45,    46,
      47,    48,    49,   -10,     1,     1,    61,    59,    59,     5,
       5,    54,    85,    62,   128,   137,     6,   138,   129,    60,
       1,    76,     6,   120,    77,     5,    66,    67,    89,    68,
      69,    95,    78,     7,    74,    75,     8,   107,   108,     7,
      99,   100,     8,   103,   104,   105,   106,    63,    64,    65,
     114,    96,    97,    98,    72,    73,    90,    94,   101,   102,
       9,    79,    83,    10,    11,    81,     9,    12,    82,    10,
      11,    50,    51,    12,   118,    13,    14,    53,    56,    15,
     125,    13,    14,    52,    16,    15,    91,    92,   126,    86,
      41,    39,   121,    87,   115,   133,   116,    84,    93,   117,
      42,   109,   124,    56,   127,   134,   135,   110,   136,   139,
     111,   122,   140,   123,    35,   141,    35,     0,     0,     0,
       0,     0,    53,    53
};

static const yytype_int16 yycheck[] =
{
       0,     3,    27,     5,     6,     7,     8,     3,     3,     5,
       6,     7,     8,    77,   106,    24,    25,     9,    10,    11,
      12,    13,    14,   101,     3,     3,   101,   106,   106,     8,
       8,    15,    43,   108,    33,   134,    38,   136,    37,   101,
       3,    82,    38,   107,    81,     8,    85,    86,    59,    18,
      19,    62,    80,    55,    22,    23,    58,    74,    75,    55,
      66,    67,    58,    70,    71,    72,    73,    87,    88,    89,
      81,    63,    64,    65,    83,    84,    60,    61,    68,    69,
      82,    26,     3,    85,    86,   110,    82,    89,     0,    85,
      86,    69,    70,    89,    86,    97,    98,    15,    16,   101,
     112,    97,    98,    81,   106,   101,    69,    70,   119,   107,
     106,   106,   109,   107,   107,     5,   107,    41,    81,   107,
       7,    76,   111,    41,   124,   111,   113,    77,   111,   114,
      78,   112,   114,   113,   134,   140,   136,    -1,    -1,    -1,
      -1,    -1,    60,    61
};

/* YYSTOS[STATE-NUM] -- The symbol kind of the accessing symbol of
   state STATE-NUM.  */
static const yytype_uint8 yystos[] =
{
       0,     3,     5,     6,     7,     8,    38,    55,    58,    82,
      85,    86,    89,    97,    98,   101,   106,   116,   118,   119,
     120,   121,   123,   124,   125,   127,   128,   129,   130,   131,
     132,   133,   134,   135,   137,   139,   140,   145,     3,   106,
     126,   106,   123,   106,   125,   125,   125,   125,   125,   125,
      69,    70,    81,   118,   119,   117,   118,   139,   141,   106,
     101,   101,   108,    87,    88,    89,    85,    86,    18,    19,
      24,    25,    83,    84,    22,    23,    82,    81,    80,    26,
      27,   110,     0,     3,   117,   141,   107,   107,   122,   141,
     119,    69,    70,    81,   119,   141,   125,   125,   125,   127,
     127,   128,   128,   129,   129,   129,   129,   130,   130,   131,
     132,   133,   136,   138,   141,   107,   107,   107,   125,    77,
     107,   109,   134,   135,   111,   112,   141,   139,    33,    37,
     142,   143,   144,     5,   111,   113,   111,   145,   145,   114,
     114,   142
};

/* YYR1[RULE-NUM] -- Symbol kind of the left-hand side of rule RULE-NUM.  */
static const yytype_uint8 yyr1[] =
{
       0,   115,   116,   116,   116,   116,   116,   117,   117,   118,
     119,   119,   120,   120,   120,   120,   120,   120,   120,   120,
     120,   120,   120,   121,   122,   122,   123,   123,   123,   123,
     123,   123,   124,   124,   124,   124,   124,   124,   125,   125,
     126,   126,   127,   127,   127,   127,   128,   128,   128,   129,
     129,   129,   130,   130,   130,   130,   130,   131,   131,   131,
     132,   132,   133,   133,   134,   134,   135,   136,   135,   137,
     138,   137,   139,   139,   140,   141,   142,   142,   142,   143,
     144,   145
};

/* YYR2[RULE-NUM] -- Number of symbols on the right-hand side of rule RULE-NUM.  */
static const yytype_int8 yyr2[] =
{
       0,     2,     1,     1,     1,     3,     2,     0,     1,     1,
       1,     1,     1,     1,     2,     2,     2,     2,     4,     3,
       3,     3,     3,     3,     1,     3,     1,     1,     2,     4,
       4,     1,     2,     2,     2,     2,     2,     2,     1,     4,
       1,     3,     1,     3,     3,     3,     1,     3,     3,     1,
       3,     3,     1,     3,     3,     3,     3,     1,     3,     3,
       1,     3,     1,     3,     1,     3,     1,     0,     4,     1,
       0,     4,     1,     5,     7,     1,     1,     1,     6,     5,
       4,     1
};


enum { YYENOMEM = -2 };

#define yyerrok         (yyerrstatus = 0)
#define yyclearin       (yychar = TOKEN_YYEMPTY)

#define YYACCEPT        goto yyacceptlab
#define YYABORT         goto yyabortlab
#define YYERROR         goto yyerrorlab
#define YYNOMEM         goto yyexhaustedlab


#define YYRECOVERING()  (!!yyerrstatus)

#define YYBACKUP(Token, Value)                                    \
  do                                                              \
    if (yychar == TOKEN_YYEMPTY)                                        \
      {                                                           \
        yychar = (Token);                                         \
        yylval = (Value);                                         \
        YYPOPSTACK (yylen);                                       \
        yystate = *yyssp;                                         \
        goto yybackup;                                            \
      }                                                           \
    else                                                          \
      {                                                           \
        yyerror (&yylloc, reader, scanner, YY_("syntax error: cannot back up")); \
        YYERROR;                                                  \
      }                                                           \
  while (0)

/* Backward compatibility with an undocumented macro.
   Use TOKEN_YYerror or TOKEN_YYUNDEF. */
#define YYERRCODE TOKEN_YYUNDEF

/* YYLLOC_DEFAULT -- Set CURRENT to span from RHS[1] to RHS[N].
   If N is 0, then set CURRENT to the empty location which ends
   the previous symbol: RHS[0] (always defined).  */

#ifndef YYLLOC_DEFAULT
# define YYLLOC_DEFAULT(Current, Rhs, N)                                \
    do                                                                  \
      if (N)                                                            \
        {                                                               \
          (Current).first_line   = YYRHSLOC (Rhs, 1).first_line;        \
          (Current).first_column = YYRHSLOC (Rhs, 1).first_column;      \
          (Current).last_line    = YYRHSLOC (Rhs, N).last_line;         \
          (Current).last_column  = YYRHSLOC (Rhs, N).last_column;       \
        }                                                               \
      else                                                              \
        {                                                               \
          (Current).first_line   = (Current).last_line   =              \
            YYRHSLOC (Rhs, 0).last_line;                                \
          (Current).first_column = (Current).last_column =              \
            YYRHSLOC (Rhs, 0).last_column;                              \
        }                                                               \
    while (0)
#endif

#define YYRHSLOC(Rhs, K) ((Rhs)[K])


/* Enable debugging if requested.  */
#if YYDEBUG

# ifndef YYFPRINTF
#  include <stdio.h> /* INFRINGES ON USER NAME SPACE */
#  define YYFPRINTF fprintf
# endif

# define YYDPRINTF(Args)                        \
do {                                            \
  if (yydebug)                                  \
    YYFPRINTF Args;                             \
} while (0)


/* YYLOCATION_PRINT -- Print the location on the stream.
   This macro was not mandated originally: define only if we know
   we won't break user code: when these are the locations we know.  */

# ifndef YYLOCATION_PRINT

#  if defined YY_LOCATION_PRINT

   /* Temporary convenience wrapper in case some people defined the
      undocumented and private YY_LOCATION_PRINT macros.  */
#   define YYLOCATION_PRINT(File, Loc)  YY_LOCATION_PRINT(File, *(Loc))

#  elif defined YYLTYPE_IS_TRIVIAL && YYLTYPE_IS_TRIVIAL

/* Print *YYLOCP on YYO.  Private, do not rely on its existence. */

YY_ATTRIBUTE_UNUSED
static int
yy_location_print_ (FILE *yyo, YYLTYPE const * const yylocp)
{
  int res = 0;
  int end_col = 0 != yylocp->last_column ? yylocp->last_column - 1 : 0;
  if (0 <= yylocp->first_line)
    {
      res += YYFPRINTF (yyo, "%d", yylocp->first_line);
      if (0 <= yylocp->first_column)
        res += YYFPRINTF (yyo, ".%d", yylocp->first_column);
    }
  if (0 <= yylocp->last_line)
    {
      if (yylocp->first_line < yylocp->last_line)
        {
          res += YYFPRINTF (yyo, "-%d", yylocp->last_line);
          if (0 <= end_col)
            res += YYFPRINTF (yyo, ".%d", end_col);
        }
      else if (0 <= end_col && yylocp->first_column < end_col)
        res += YYFPRINTF (yyo, "-%d", end_col);
    }
  return res;
}

#   define YYLOCATION_PRINT  yy_location_print_

    /* Temporary convenience wrapper in case some people defined the
       undocumented and private YY_LOCATION_PRINT macros.  */
#   define YY_LOCATION_PRINT(File, Loc)  YYLOCATION_PRINT(File, &(Loc))

#  else

#   define YYLOCATION_PRINT(File, Loc) ((void) 0)
    /* Temporary convenience wrapper in case some people defined the
       undocumented and private YY_LOCATION_PRINT macros.  */
#   define YY_LOCATION_PRINT  YYLOCATION_PRINT

#  endif
# endif /* !defined YYLOCATION_PRINT */


# define YY_SYMBOL_PRINT(Title, Kind, Value, Location)                    \
do {                                                                      \
  if (yydebug)                                                            \
    {                                                                     \
      YYFPRINTF (stderr, "%s ", Title);                                   \
      yy_symbol_print (stderr,                                            \
                  Kind, Value, Location, reader, scanner); \
      YYFPRINTF (stderr, "\n");                                           \
    }                                                                     \
} while (0)


/*-----------------------------------.
| Print this symbol's value on YYO.  |
`-----------------------------------*/

static void
yy_symbol_value_print (FILE *yyo,
                       yysymbol_kind_t yykind, YYSTYPE const * const yyvaluep, YYLTYPE const * const yylocationp, Db::ExpressionInterface& reader, Db::Vm::Scanner& scanner)
{
  FILE *yyoutput = yyo;
  YY_USE (yyoutput);
  YY_USE (yylocationp);
  YY_USE (reader);
  YY_USE (scanner);
  if (!yyvaluep)
    return;
  YY_IGNORE_MAYBE_UNINITIALIZED_BEGIN
  YY_USE (yykind);
  YY_IGNORE_MAYBE_UNINITIALIZED_END
}


/*---------------------------.
| Print this symbol on YYO.  |
`---------------------------*/

static void
yy_symbol_print (FILE *yyo,
                 yysymbol_kind_t yykind, YYSTYPE const * const yyvaluep, YYLTYPE const * const yylocationp, Db::ExpressionInterface& reader, Db::Vm::Scanner& scanner)
{
  YYFPRINTF (yyo, "%s %s (",
             yykind < YYNTOKENS ? "token" : "nterm", yysymbol_name (yykind));

  YYLOCATION_PRINT (yyo, yylocationp);
  YYFPRINTF (yyo, ": ");
  yy_symbol_value_print (yyo, yykind, yyvaluep, yylocationp, reader, scanner);
  YYFPRINTF (yyo, ")");
}

/*------------------------------------------------------------------.
| yy_stack_print -- Print the state stack from its BOTTOM up to its |
| TOP (included).                                                   |
`------------------------------------------------------------------*/

static void
yy_stack_print (yy_state_t *yybottom, yy_state_t *yytop)
{
  YYFPRINTF (stderr, "Stack now");
  for (; yybottom <= yytop; yybottom++)
    {
      int yybot = *yybottom;
      YYFPRINTF (stderr, " %d", yybot);
    }
  YYFPRINTF (stderr, "\n");
}

# define YY_STACK_PRINT(Bottom, Top)                            \
do {                                                            \
  if (yydebug)                                                  \
    yy_stack_print ((Bottom), (Top));                           \
} while (0)


/*------------------------------------------------.
| Report that the YYRULE is going to be reduced.  |
`------------------------------------------------*/

static void
yy_reduce_print (yy_state_t *yyssp, YYSTYPE *yyvsp, YYLTYPE *yylsp,
                 int yyrule, Db::ExpressionInterface& reader, Db::Vm::Scanner& scanner)
{
  int yylno = yyrline[yyrule];
  int yynrhs = yyr2[yyrule];
  int yyi;
  YYFPRINTF (stderr, "Reducing stack by rule %d (line %d):\n",
             yyrule - 1, yylno);
  /* The symbols being reduced.  */
  for (yyi = 0; yyi < yynrhs; yyi++)
    {
      YYFPRINTF (stderr, "   $%d = ", yyi + 1);
      yy_symbol_print (stderr,
                       YY_ACCESSING_SYMBOL (+yyssp[yyi + 1 - yynrhs]),
                       &yyvsp[(yyi + 1) - (yynrhs)],
                       &(yylsp[(yyi + 1) - (yynrhs)]), reader, scanner);
      YYFPRINTF (stderr, "\n");
    }
}

# define YY_REDUCE_PRINT(Rule)          \
do {                                    \
  if (yydebug)                          \
    yy_reduce_print (yyssp, yyvsp, yylsp, Rule, reader, scanner); \
} while (0)

/* Nonzero means print parse trace.  It is left uninitialized so that
   multiple parsers can coexist.  */
int yydebug;
#else /* !YYDEBUG */
# define YYDPRINTF(Args) ((void) 0)
# define YY_SYMBOL_PRINT(Title, Kind, Value, Location)
# define YY_STACK_PRINT(Bottom, Top)
# define YY_REDUCE_PRINT(Rule)
#endif /* !YYDEBUG */


/* YYINITDEPTH -- initial size of the parser's stacks.  */
#ifndef YYINITDEPTH
# define YYINITDEPTH 200
#endif

/* YYMAXDEPTH -- maximum size the stacks can grow to (effective only
   if the built-in stack extension method is used).

   Do not make this value too large; the results are undefined if
   YYSTACK_ALLOC_MAXIMUM < YYSTACK_BYTES (YYMAXDEPTH)
   evaluated with infinite-precision integer arithmetic.  */

#ifndef YYMAXDEPTH
# define YYMAXDEPTH 10000
#endif


/* Context of a parse error.  */
typedef struct
{
  yy_state_t *yyssp;
  yysymbol_kind_t yytoken;
  YYLTYPE *yylloc;
} yypcontext_t;

/* Put in YYARG at most YYARGN of the expected tokens given the
   current YYCTX, and return the number of tokens stored in YYARG.  If
   YYARG is null, return the number of expected tokens (guaranteed to
   be less than YYNTOKENS).  Return YYENOMEM on memory exhaustion.
   Return 0 if there are more than YYARGN expected tokens, yet fill
   YYARG up to YYARGN. */
static int
yypcontext_expected_tokens (const yypcontext_t *yyctx,
                            yysymbol_kind_t yyarg[], int yyargn)
{
  /* Actual size of YYARG. */
  int yycount = 0;
  int yyn = yypact[+*yyctx->yyssp];
  if (!yypact_value_is_default (yyn))
    {
      /* Start YYX at -YYN if negative to avoid negative indexes in
         YYCHECK.  In other words, skip the first -YYN actions for
         this state because they are default actions.  */
      int yyxbegin = yyn < 0 ? -yyn : 0;
      /* Stay within bounds of both yycheck and yytname.  */
      int yychecklim = YYLAST - yyn + 1;
      int yyxend = yychecklim < YYNTOKENS ? yychecklim : YYNTOKENS;
      int yyx;
      for (yyx = yyxbegin; yyx < yyxend; ++yyx)
        if (yycheck[yyx + yyn] == yyx && yyx != YYSYMBOL_YYerror
            && !yytable_value_is_error (yytable[yyx + yyn]))
          {
            if (!yyarg)
              ++yycount;
            else if (yycount == yyargn)
              return 0;
            else
              yyarg[yycount++] = YY_CAST (yysymbol_kind_t, yyx);
          }
    }
  if (yyarg && yycount == 0 && 0 < yyargn)
    yyarg[0] = YYSYMBOL_YYEMPTY;
  return yycount;
}




#ifndef yystrlen
# if defined __GLIBC__ && defined _STRING_H
#  define yystrlen(S) (YY_CAST (YYPTRDIFF_T, strlen (S)))
# else
/* Return the length of YYSTR.  */
static YYPTRDIFF_T
yystrlen (const char *yystr)
{
  YYPTRDIFF_T yylen;
  for (yylen = 0; yystr[yylen]; yylen++)
    continue;
  return yylen;
}
# endif
#endif

#ifndef yystpcpy
# if defined __GLIBC__ && defined _STRING_H && defined _GNU_SOURCE
#  define yystpcpy stpcpy
# else
/* Copy YYSRC to YYDEST, returning the address of the terminating '\0' in
   YYDEST.  */
static char *
yystpcpy (char *yydest, const char *yysrc)
{
  char *yyd = yydest;
  const char *yys = yysrc;

  while ((*yyd++ = *yys++) != '\0')
    continue;

  return yyd - 1;
}
# endif
#endif

#ifndef yytnamerr
/* Copy to YYRES the contents of YYSTR after stripping away unnecessary
   quotes and backslashes, so that it's suitable for yyerror.  The
   heuristic is that double-quoting is unnecessary unless the string
   contains an apostrophe, a comma, or backslash (other than
   backslash-backslash).  YYSTR is taken from yytname.  If YYRES is
   null, do not copy; instead, return the length of what the result
   would have been.  */
static YYPTRDIFF_T
yytnamerr (char *yyres, const char *yystr)
{
  if (*yystr == '"')
    {
      YYPTRDIFF_T yyn = 0;
      char const *yyp = yystr;
      for (;;)
        switch (*++yyp)
          {
          case '\'':
          case ',':
            goto do_not_strip_quotes;

          case '\\':
            if (*++yyp != '\\')
              goto do_not_strip_quotes;
            else
              goto append;

          append:
          default:
            if (yyres)
              yyres[yyn] = *yyp;
            yyn++;
            break;

          case '"':
            if (yyres)
              yyres[yyn] = '\0';
            return yyn;
          }
    do_not_strip_quotes: ;
    }

  if (yyres)
    return yystpcpy (yyres, yystr) - yyres;
  else
    return yystrlen (yystr);
}
#endif


static int
yy_syntax_error_arguments (const yypcontext_t *yyctx,
                           yysymbol_kind_t yyarg[], int yyargn)
{
  /* Actual size of YYARG. */
  int yycount = 0;
  /* There are many possibilities here to consider:
     - If this state is a consistent state with a default action, then
       the only way this function was invoked is if the default action
       is an error action.  In that case, don't check for expected
       tokens because there are none.
     - The only way there can be no lookahead present (in yychar) is if
       this state is a consistent state with a default action.  Thus,
       detecting the absence of a lookahead is sufficient to determine
       that there is no unexpected or expected token to report.  In that
       case, just report a simple "syntax error".
     - Don't assume there isn't a lookahead just because this state is a
       consistent state with a default action.  There might have been a
       previous inconsistent state, consistent state with a non-default
       action, or user semantic action that manipulated yychar.
     - Of course, the expected token list depends on states to have
       correct lookahead information, and it depends on the parser not
       to perform extra reductions after fetching a lookahead from the
       scanner and before detecting a syntax error.  Thus, state merging
       (from LALR or IELR) and default reductions corrupt the expected
       token list.  However, the list is correct for canonical LR with
       one exception: it will still contain any token that will not be
       accepted due to an error action in a later state.
  */
  if (yyctx->yytoken != YYSYMBOL_YYEMPTY)
    {
      int yyn;
      if (yyarg)
        yyarg[yycount] = yyctx->yytoken;
      ++yycount;
      yyn = yypcontext_expected_tokens (yyctx,
                                        yyarg ? yyarg + 1 : yyarg, yyargn - 1);
      if (yyn == YYENOMEM)
        return YYENOMEM;
      else
        yycount += yyn;
    }
  return yycount;
}

/* Copy into *YYMSG, which is of size *YYMSG_ALLOC, an error message
   about the unexpected token YYTOKEN for the state stack whose top is
   YYSSP.

   Return 0 if *YYMSG was successfully written.  Return -1 if *YYMSG is
   not large enough to hold the message.  In that case, also set
   *YYMSG_ALLOC to the required number of bytes.  Return YYENOMEM if the
   required number of bytes is too large to store.  */
static int
yysyntax_error (YYPTRDIFF_T *yymsg_alloc, char **yymsg,
                const yypcontext_t *yyctx)
{
  enum { YYARGS_MAX = 5 };
  /* Internationalized format string. */
  const char *yyformat = YY_NULLPTR;
  /* Arguments of yyformat: reported tokens (one for the "unexpected",
     one per "expected"). */
  yysymbol_kind_t yyarg[YYARGS_MAX];
  /* Cumulated lengths of YYARG.  */
  YYPTRDIFF_T yysize = 0;

  /* Actual size of YYARG. */
  int yycount = yy_syntax_error_arguments (yyctx, yyarg, YYARGS_MAX);
  if (yycount == YYENOMEM)
    return YYENOMEM;

  switch (yycount)
    {
#define YYCASE_(N, S)                       \
      case N:                               \
        yyformat = S;                       \
        break
    default: /* Avoid compiler warnings. */
      YYCASE_(0, YY_("syntax error"));
      YYCASE_(1, YY_("syntax error, unexpected %s"));
      YYCASE_(2, YY_("syntax error, unexpected %s, expecting %s"));
      YYCASE_(3, YY_("syntax error, unexpected %s, expecting %s or %s"));
      YYCASE_(4, YY_("syntax error, unexpected %s, expecting %s or %s or %s"));
      YYCASE_(5, YY_("syntax error, unexpected %s, expecting %s or %s or %s or %s"));
#undef YYCASE_
    }

  /* Compute error message size.  Don't count the "%s"s, but reserve
     room for the terminator.  */
  yysize = yystrlen (yyformat) - 2 * yycount + 1;
  {
    int yyi;
    for (yyi = 0; yyi < yycount; ++yyi)
      {
        YYPTRDIFF_T yysize1
          = yysize + yytnamerr (YY_NULLPTR, yytname[yyarg[yyi]]);
        if (yysize <= yysize1 && yysize1 <= YYSTACK_ALLOC_MAXIMUM)
          yysize = yysize1;
        else
          return YYENOMEM;
      }
  }

  if (*yymsg_alloc < yysize)
    {
      *yymsg_alloc = 2 * yysize;
      if (! (yysize <= *yymsg_alloc
             && *yymsg_alloc <= YYSTACK_ALLOC_MAXIMUM))
        *yymsg_alloc = YYSTACK_ALLOC_MAXIMUM;
      return -1;
    }

  /* Avoid sprintf, as that infringes on the user's name space.
     Don't have undefined behavior even if the translation
     produced a string with the wrong number of "%s"s.  */
  {
    char *yyp = *yymsg;
    int yyi = 0;
    while ((*yyp = *yyformat) != '\0')
      if (*yyp == '%' && yyformat[1] == 's' && yyi < yycount)
        {
          yyp += yytnamerr (yyp, yytname[yyarg[yyi++]]);
          yyformat += 2;
        }
      else
        {
          ++yyp;
          ++yyformat;
        }
  }
  return 0;
}


/*-----------------------------------------------.
| Release the memory associated to this symbol.  |
`-----------------------------------------------*/

static void
yydestruct (const char *yymsg,
            yysymbol_kind_t yykind, YYSTYPE *yyvaluep, YYLTYPE *yylocationp, Db::ExpressionInterface& reader, Db::Vm::Scanner& scanner)
{
  YY_USE (yyvaluep);
  YY_USE (yylocationp);
  YY_USE (reader);
  YY_USE (scanner);
  if (!yymsg)
    yymsg = "Deleting";
  YY_SYMBOL_PRINT (yymsg, yykind, yyvaluep, yylocationp);

  YY_IGNORE_MAYBE_UNINITIALIZED_BEGIN
  YY_USE (yykind);
  YY_IGNORE_MAYBE_UNINITIALIZED_END
}






/*----------.
| yyparse.  |
`----------*/

int
yyparse (Db::ExpressionInterface& reader, Db::Vm::Scanner& scanner)
{
/* Lookahead token kind.  */
int yychar;


/* The semantic value of the lookahead symbol.  */
/* Default value used for initialization, for pacifying older GCCs
   or non-GCC compilers.  */
YY_INITIAL_VALUE (static YYSTYPE yyval_default;)
YYSTYPE yylval YY_INITIAL_VALUE (= yyval_default);

/* Location data for the lookahead symbol.  */
static YYLTYPE yyloc_default
# if defined YYLTYPE_IS_TRIVIAL && YYLTYPE_IS_TRIVIAL
  = { 1, 1, 1, 1 }
# endif
;
YYLTYPE yylloc = yyloc_default;

    /* Number of syntax errors so far.  */
    int yynerrs = 0;

    yy_state_fast_t yystate = 0;
    /* Number of tokens to shift before error messages enabled.  */
    int yyerrstatus = 0;

    /* Refer to the stacks through separate pointers, to allow yyoverflow
       to reallocate them elsewhere.  */

    /* Their size.  */
    YYPTRDIFF_T yystacksize = YYINITDEPTH;

    /* The state stack: array, bottom, top.  */
    yy_state_t yyssa[YYINITDEPTH];
    yy_state_t *yyss = yyssa;
    yy_state_t *yyssp = yyss;

    /* The semantic value stack: array, bottom, top.  */
    YYSTYPE yyvsa[YYINITDEPTH];
    YYSTYPE *yyvs = yyvsa;
    YYSTYPE *yyvsp = yyvs;

    /* The location stack: array, bottom, top.  */
    YYLTYPE yylsa[YYINITDEPTH];
    YYLTYPE *yyls = yylsa;
    YYLTYPE *yylsp = yyls;

  int yyn;
  /* The return value of yyparse.  */
  int yyresult;
  /* Lookahead symbol kind.  */
  yysymbol_kind_t yytoken = YYSYMBOL_YYEMPTY;
  /* The variables used to return semantic value and location from the
     action routines.  */
  YYSTYPE yyval;
  YYLTYPE yyloc;

  /* The locations where the error started and ended.  */
  YYLTYPE yyerror_range[3];

  /* Buffer for error messages, and its allocated size.  */
  char yymsgbuf[128];
  char *yymsg = yymsgbuf;
  YYPTRDIFF_T yymsg_alloc = sizeof yymsgbuf;

#define YYPOPSTACK(N)   (yyvsp -= (N), yyssp -= (N), yylsp -= (N))

  /* The number of symbols on the RHS of the reduced rule.
     Keep to zero when no symbol should be popped.  */
  int yylen = 0;

  YYDPRINTF ((stderr, "Starting parse\n"));

  yychar = TOKEN_YYEMPTY; /* Cause a token to be read.  */

  yylsp[0] = yylloc;
  goto yysetstate;


/*------------------------------------------------------------.
| yynewstate -- push a new state, which is found in yystate.  |
`------------------------------------------------------------*/
yynewstate:
  /* In all cases, when you get here, the value and location stacks
     have just been pushed.  So pushing a state here evens the stacks.  */
  yyssp++;


/*--------------------------------------------------------------------.
| yysetstate -- set current state (the top of the stack) to yystate.  |
`--------------------------------------------------------------------*/
yysetstate:
  YYDPRINTF ((stderr, "Entering state %d\n", yystate));
  YY_ASSERT (0 <= yystate && yystate < YYNSTATES);
  YY_IGNORE_USELESS_CAST_BEGIN
  *yyssp = YY_CAST (yy_state_t, yystate);
  YY_IGNORE_USELESS_CAST_END
  YY_STACK_PRINT (yyss, yyssp);

  if (yyss + yystacksize - 1 <= yyssp)
#if !defined yyoverflow && !defined YYSTACK_RELOCATE
    YYNOMEM;
#else
    {
      /* Get the current used size of the three stacks, in elements.  */
      YYPTRDIFF_T yysize = yyssp - yyss + 1;

# if defined yyoverflow
      {
        /* Give user a chance to reallocate the stack.  Use copies of
           these so that the &'s don't force the real ones into
           memory.  */
        yy_state_t *yyss1 = yyss;
        YYSTYPE *yyvs1 = yyvs;
        YYLTYPE *yyls1 = yyls;

        /* Each stack pointer address is followed by the size of the
           data in use in that stack, in bytes.  This used to be a
           conditional around just the two extra args, but that might
           be undefined if yyoverflow is a macro.  */
        yyoverflow (YY_("memory exhausted"),
                    &yyss1, yysize * YYSIZEOF (*yyssp),
                    &yyvs1, yysize * YYSIZEOF (*yyvsp),
                    &yyls1, yysize * YYSIZEOF (*yylsp),
                    &yystacksize);
        yyss = yyss1;
        yyvs = yyvs1;
        yyls = yyls1;
      }
# else /* defined YYSTACK_RELOCATE */
      /* Extend the stack our own way.  */
      if (YYMAXDEPTH <= yystacksize)
        YYNOMEM;
      yystacksize *= 2;
      if (YYMAXDEPTH < yystacksize)
        yystacksize = YYMAXDEPTH;

      {
        yy_state_t *yyss1 = yyss;
        union yyalloc *yyptr =
          YY_CAST (union yyalloc *,
                   YYSTACK_ALLOC (YY_CAST (YYSIZE_T, YYSTACK_BYTES (yystacksize))));
        if (! yyptr)
          YYNOMEM;
        YYSTACK_RELOCATE (yyss_alloc, yyss);
        YYSTACK_RELOCATE (yyvs_alloc, yyvs);
        YYSTACK_RELOCATE (yyls_alloc, yyls);
#  undef YYSTACK_RELOCATE
        if (yyss1 != yyssa)
          YYSTACK_FREE (yyss1);
      }
# endif

      yyssp = yyss + yysize - 1;
      yyvsp = yyvs + yysize - 1;
      yylsp = yyls + yysize - 1;

      YY_IGNORE_USELESS_CAST_BEGIN
      YYDPRINTF ((stderr, "Stack size increased to %ld\n",
                  YY_CAST (long, yystacksize)));
      YY_IGNORE_USELESS_CAST_END

      if (yyss + yystacksize - 1 <= yyssp)
        YYABORT;
    }
#endif /* !defined yyoverflow && !defined YYSTACK_RELOCATE */


  if (yystate == YYFINAL)
    YYACCEPT;

  goto yybackup;


/*-----------.
| yybackup.  |
`-----------*/
yybackup:
  /* Do appropriate processing given the current state.  Read a
     lookahead token if we need one and don't already have one.  */

  /* First try to decide what to do without reference to lookahead token.  */
  yyn = yypact[yystate];
  if (yypact_value_is_default (yyn))
    goto yydefault;

  /* Not known => get a lookahead token if don't already have one.  */

  /* YYCHAR is either empty, or end-of-input, or a valid lookahead.  */
  if (yychar == TOKEN_YYEMPTY)
    {
      YYDPRINTF ((stderr, "Reading a token\n"));
      yychar = yylex (&yylval, &yylloc, scanner);
    }

  if (yychar <= TOKEN_YYEOF)
    {
      yychar = TOKEN_YYEOF;
      yytoken = YYSYMBOL_YYEOF;
      YYDPRINTF ((stderr, "Now at end of input.\n"));
    }
  else if (yychar == TOKEN_YYerror)
    {
      /* The scanner already issued an error message, process directly
         to error recovery.  But do not keep the error token as
         lookahead, it is too special and may lead us to an endless
         loop in error recovery. */
      yychar = TOKEN_YYUNDEF;
      yytoken = YYSYMBOL_YYerror;
      yyerror_range[1] = yylloc;
      goto yyerrlab1;
    }
  else
    {
      yytoken = YYTRANSLATE (yychar);
      YY_SYMBOL_PRINT ("Next token is", yytoken, &yylval, &yylloc);
    }

  /* If the proper action on seeing token YYTOKEN is to reduce or to
     detect an error, take that action.  */
  yyn += yytoken;
  if (yyn < 0 || YYLAST < yyn || yycheck[yyn] != yytoken)
    goto yydefault;
  yyn = yytable[yyn];
  if (yyn <= 0)
    {
      if (yytable_value_is_error (yyn))
        goto yyerrlab;
      yyn = -yyn;
      goto yyreduce;
    }

  /* Count tokens shifted since error; after three, turn off error
     status.  */
  if (yyerrstatus)
    yyerrstatus--;

  /* Shift the lookahead token.  */
  YY_SYMBOL_PRINT ("Shifting", yytoken, &yylval, &yylloc);
  yystate = yyn;
  YY_IGNORE_MAYBE_UNINITIALIZED_BEGIN
  *++yyvsp = yylval;
  YY_IGNORE_MAYBE_UNINITIALIZED_END
  *++yylsp = yylloc;

  /* Discard the shifted token.  */
  yychar = TOKEN_YYEMPTY;
  goto yynewstate;


/*-----------------------------------------------------------.
| yydefault -- do the default action for the current state.  |
`-----------------------------------------------------------*/
yydefault:
  yyn = yydefact[yystate];
  if (yyn == 0)
    goto yyerrlab;
  goto yyreduce;


/*-----------------------------.
| yyreduce -- do a reduction.  |
`-----------------------------*/
yyreduce:
  /* yyn is the number of a rule to reduce with.  */
  yylen = yyr2[yyn];

  /* If YYLEN is nonzero, implement the default value of the action:
     '$$ = $1'.

     Otherwise, the following line sets YYVAL to garbage.
     This behavior is undocumented and Bison
     users should not rely upon it.  Assigning to YYVAL
     unconditionally makes the parser a bit smaller, and it avoids a
     GCC warning that YYVAL may be used uninitialized.  */
  yyval = yyvsp[1-yylen];

  /* Default location. */
  YYLLOC_DEFAULT (yyloc, (yylsp - yylen), yylen);
  yyerror_range[1] = yyloc;
  YY_REDUCE_PRINT (yyn);
  switch (yyn)
    {
  case 2: /* primary_expression: INTEGER  */
              { reader.onIntegerConstant(yyvsp[0]); }
    break;

  case 3: /* primary_expression: CHARACTER  */
                { reader.onCharacterConstant(yyvsp[0]); }
    break;

  case 4: /* primary_expression: FLOATING  */
               { reader.onFloatingConstant(yyvsp[0]); }
    break;

  case 5: /* primary_expression: '(' constant_expression ')'  */
                                  { reader.onParenthesizedExpression(); }
    break;

  case 6: /* primary_expression: DEFINED define_identifier  */
                                { reader.onDefinedExpression(); }
    break;

  case 7: /* type_name: %empty  */
             { yyval = Lang::Atom(); }
    break;

  case 8: /* type_name: identifier  */
                 { reader.onTypeName(yyvsp[0]); }
    break;

  case 11: /* identifier_or_string: STRING  */
             { yyval = unquoted(yyvsp[0]); }
    break;

  case 14: /* postfix_expression: '.' identifier_or_string  */
                               { reader.onGetThisFieldExpression(yyvsp[0]); }
    break;

  case 15: /* postfix_expression: '.' '^'  */
              { reader.onGetThisFieldParentExpression(); }
    break;

  case 16: /* postfix_expression: '.' AT_INDEX  */
                   { reader.onGetThisIndexExpression(); }
    break;

  case 17: /* postfix_expression: '.' AT_COUNT  */
                   { reader.onGetThisCountExpression(); }
    break;

  case 18: /* postfix_expression: postfix_expression '[' constant_expression ']'  */
                                                     { reader.onGetArrayFieldExpression(); }
    break;

  case 19: /* postfix_expression: postfix_expression '.' identifier_or_string  */
                                                  { reader.onGetFieldExpression(yyvsp[0]); }
    break;

  case 20: /* postfix_expression: postfix_expression '.' '^'  */
                                 { reader.onGetFieldParentExpression(); }
    break;

  case 21: /* postfix_expression: postfix_expression '.' AT_INDEX  */
                                      { reader.onGetFieldIndexExpression(); }
    break;

  case 22: /* postfix_expression: postfix_expression '.' AT_COUNT  */
                                      { reader.onGetFieldCountExpression(); }
    break;

  case 23: /* enum_or_global_value: identifier_or_string '.' identifier_or_string  */
                                                    { reader.onEnumOrGlobalValue(yyvsp[-2], yyvsp[0]); }
    break;

  case 24: /* argument_expression_list: constant_expression  */
                          { yyval.setInt32(1); }
    break;

  case 25: /* argument_expression_list: argument_expression_list ',' constant_expression  */
                                                       { yyval.setInt32(yyvsp[-2].getInt32() + 1); }
    break;

  case 28: /* unary_expression: SIZEOF unary_expression  */
                              { reader.onSizeofExpression(); }
    break;

  case 29: /* unary_expression: SIZEOF '(' type_name ')'  */
                               { reader.onSizeofTypeExpression(); }
    break;

  case 30: /* unary_expression: identifier '(' argument_expression_list ')'  */
                                                  { reader.onFunctionCall(yyvsp[-3], yyvsp[-1]); }
    break;

  case 32: /* unary_operator: '&' cast_expression  */
                          { reader.onAddressOfExpression(); }
    break;

  case 33: /* unary_operator: '*' cast_expression  */
                          { reader.onIndirectionExpression(); }
    break;

  case 34: /* unary_operator: '+' cast_expression  */
                          { reader.onUnaryPlusExpression(); }
    break;

  case 35: /* unary_operator: '-' cast_expression  */
                          { reader.onNegateExpression(); }
    break;

  case 36: /* unary_operator: '~' cast_expression  */
                          { reader.onComplementExpression(); }
    break;

  case 37: /* unary_operator: '!' cast_expression  */
                          { reader.onNotExpression(); }
    break;

  case 39: /* cast_expression: '(' type_name ')' cast_expression  */
                                        { reader.onCastExpression(yyvsp[-2]); }
    break;

  case 40: /* define_identifier: IDENTIFIER  */
                 { reader.onTypeName(yyvsp[0]); }
    break;

  case 41: /* define_identifier: '(' IDENTIFIER ')'  */
                         { reader.onTypeName(yyvsp[-1]); }
    break;

  case 43: /* multiplicative_expression: multiplicative_expression '*' cast_expression  */
                                                    { reader.onMultiplyExpression(); }
    break;

  case 44: /* multiplicative_expression: multiplicative_expression '/' cast_expression  */
                                                    { reader.onDivideExpression(); }
    break;

  case 45: /* multiplicative_expression: multiplicative_expression '%' cast_expression  */
                                                    { reader.onModuloExpression(); }
    break;

  case 47: /* additive_expression: additive_expression '+' multiplicative_expression  */
                                                        { reader.onAddExpression(); }
    break;

  case 48: /* additive_expression: additive_expression '-' multiplicative_expression  */
                                                        { reader.onSubtractExpression(); }
    break;

  case 50: /* shift_expression: shift_expression SL additive_expression  */
                                              { reader.onShiftLeftExpression(); }
    break;

  case 51: /* shift_expression: shift_expression SR additive_expression  */
                                              { reader.onShiftRightExpression(); }
    break;

  case 53: /* relational_expression: relational_expression '<' shift_expression  */
                                                 { reader.onLessExpression(); }
    break;

  case 54: /* relational_expression: relational_expression '>' shift_expression  */
                                                 { reader.onGreaterExpression(); }
    break;

  case 55: /* relational_expression: relational_expression LTEQ shift_expression  */
                                                  { reader.onLessEqualExpression(); }
    break;

  case 56: /* relational_expression: relational_expression GTEQ shift_expression  */
                                                  { reader.onGreaterEqualExpression(); }
    break;

  case 58: /* equality_expression: equality_expression EQ relational_expression  */
                                                   { reader.onEqualExpression(); }
    break;

  case 59: /* equality_expression: equality_expression NOTEQ relational_expression  */
                                                      { reader.onNotEqualExpression(); }
    break;

  case 61: /* and_expression: and_expression '&' equality_expression  */
                                             { reader.onAndExpression(); }
    break;

  case 63: /* exclusive_or_expression: exclusive_or_expression '^' and_expression  */
                                                 { reader.onXorExpression(); }
    break;

  case 65: /* inclusive_or_expression: inclusive_or_expression '|' exclusive_or_expression  */
                                                          { reader.onOrExpression(); }
    break;

  case 67: /* $@1: %empty  */
                                    { reader.onLogicalAndOperator(); }
    break;

  case 68: /* logical_and_expression: logical_and_expression ANDAND $@1 inclusive_or_expression  */
        { reader.onLogicalAndExpression(); }
    break;

  case 70: /* $@2: %empty  */
                                 { reader.onLogicalOrOperator(); }
    break;

  case 71: /* logical_or_expression: logical_or_expression OROR $@2 logical_and_expression  */
        { reader.onLogicalOrExpression(); }
    break;

  case 73: /* conditional_expression: logical_or_expression '?' constant_expression ':' conditional_expression  */
        { reader.onConditionalExpression(); }
    break;

  case 74: /* switch_expression: SWITCH '(' constant_expression ')' '{' case_list '}'  */
                                                           { reader.onSwitchExpression(); }
    break;

  case 78: /* case_list: CASE INTEGER ':' expression ';' case_list  */
                                                { reader.onCaseList(yyvsp[-4]); }
    break;

  case 79: /* case_statement: CASE INTEGER ':' expression ';'  */
                                      { reader.onCaseStatement(yyvsp[-3]); }
    break;

  case 80: /* default_case_statement: DEFAULT ':' expression ';'  */
                                 { reader.onDefaultCaseStatement(); }
    break;



      default: break;
    }
  /* User semantic actions sometimes alter yychar, and that requires
     that yytoken be updated with the new translation.  We take the
     approach of translating immediately before every use of yytoken.
     One alternative is translating here after every semantic action,
     but that translation would be missed if the semantic action invokes
     YYABORT, YYACCEPT, or YYERROR immediately after altering yychar or
     if it invokes YYBACKUP.  In the case of YYABORT or YYACCEPT, an
     incorrect destructor might then be invoked immediately.  In the
     case of YYERROR or YYBACKUP, subsequent parser actions might lead
     to an incorrect destructor call or verbose syntax error message
     before the lookahead is translated.  */
  YY_SYMBOL_PRINT ("-> $$ =", YY_CAST (yysymbol_kind_t, yyr1[yyn]), &yyval, &yyloc);

  YYPOPSTACK (yylen);
  yylen = 0;

  *++yyvsp = yyval;
  *++yylsp = yyloc;

  /* Now 'shift' the result of the reduction.  Determine what state
     that goes to, based on the state we popped back to and the rule
     number reduced by.  */
  {
    const int yylhs = yyr1[yyn] - YYNTOKENS;
    const int yyi = yypgoto[yylhs] + *yyssp;
    yystate = (0 <= yyi && yyi <= YYLAST && yycheck[yyi] == *yyssp
               ? yytable[yyi]
               : yydefgoto[yylhs]);
  }

  goto yynewstate;


/*--------------------------------------.
| yyerrlab -- here on detecting error.  |
`--------------------------------------*/
yyerrlab:
  /* Make sure we have latest lookahead translation.  See comments at
     user semantic actions for why this is necessary.  */
  yytoken = yychar == TOKEN_YYEMPTY ? YYSYMBOL_YYEMPTY : YYTRANSLATE (yychar);
  /* If not already recovering from an error, report this error.  */
  if (!yyerrstatus)
    {
      ++yynerrs;
      {
        yypcontext_t yyctx
          = {yyssp, yytoken, &yylloc};
        char const *yymsgp = YY_("syntax error");
        int yysyntax_error_status;
        yysyntax_error_status = yysyntax_error (&yymsg_alloc, &yymsg, &yyctx);
        if (yysyntax_error_status == 0)
          yymsgp = yymsg;
        else if (yysyntax_error_status == -1)
          {
            if (yymsg != yymsgbuf)
              YYSTACK_FREE (yymsg);
            yymsg = YY_CAST (char *,
                             YYSTACK_ALLOC (YY_CAST (YYSIZE_T, yymsg_alloc)));
            if (yymsg)
              {
                yysyntax_error_status
                  = yysyntax_error (&yymsg_alloc, &yymsg, &yyctx);
                yymsgp = yymsg;
              }
            else
              {
                yymsg = yymsgbuf;
                yymsg_alloc = sizeof yymsgbuf;
                yysyntax_error_status = YYENOMEM;
              }
          }
        yyerror (&yylloc, reader, scanner, yymsgp);
        if (yysyntax_error_status == YYENOMEM)
          YYNOMEM;
      }
    }

  yyerror_range[1] = yylloc;
  if (yyerrstatus == 3)
    {
      /* If just tried and failed to reuse lookahead token after an
         error, discard it.  */

      if (yychar <= TOKEN_YYEOF)
        {
          /* Return failure if at end of input.  */
          if (yychar == TOKEN_YYEOF)
            YYABORT;
        }
      else
        {
          yydestruct ("Error: discarding",
                      yytoken, &yylval, &yylloc, reader, scanner);
          yychar = TOKEN_YYEMPTY;
        }
    }

  /* Else will try to reuse lookahead token after shifting the error
     token.  */
  goto yyerrlab1;


/*---------------------------------------------------.
| yyerrorlab -- error raised explicitly by YYERROR.  |
`---------------------------------------------------*/
yyerrorlab:
  /* Pacify compilers when the user code never invokes YYERROR and the
     label yyerrorlab therefore never appears in user code.  */
  if (0)
    YYERROR;
  ++yynerrs;

  /* Do not reclaim the symbols of the rule whose action triggered
     this YYERROR.  */
  YYPOPSTACK (yylen);
  yylen = 0;
  YY_STACK_PRINT (yyss, yyssp);
  yystate = *yyssp;
  goto yyerrlab1;


/*-------------------------------------------------------------.
| yyerrlab1 -- common code for both syntax error and YYERROR.  |
`-------------------------------------------------------------*/
yyerrlab1:
  yyerrstatus = 3;      /* Each real token shifted decrements this.  */

  /* Pop stack until we find a state that shifts the error token.  */
  for (;;)
    {
      yyn = yypact[yystate];
      if (!yypact_value_is_default (yyn))
        {
          yyn += YYSYMBOL_YYerror;
          if (0 <= yyn && yyn <= YYLAST && yycheck[yyn] == YYSYMBOL_YYerror)
            {
              yyn = yytable[yyn];
              if (0 < yyn)
                break;
            }
        }

      /* Pop the current state because it cannot handle the error token.  */
      if (yyssp == yyss)
        YYABORT;

      yyerror_range[1] = *yylsp;
      yydestruct ("Error: popping",
                  YY_ACCESSING_SYMBOL (yystate), yyvsp, yylsp, reader, scanner);
      YYPOPSTACK (1);
      yystate = *yyssp;
      YY_STACK_PRINT (yyss, yyssp);
    }

  YY_IGNORE_MAYBE_UNINITIALIZED_BEGIN
  *++yyvsp = yylval;
  YY_IGNORE_MAYBE_UNINITIALIZED_END

  yyerror_range[2] = yylloc;
  ++yylsp;
  YYLLOC_DEFAULT (*yylsp, yyerror_range, 2);

  /* Shift the error token.  */
  YY_SYMBOL_PRINT ("Shifting", YY_ACCESSING_SYMBOL (yyn), yyvsp, yylsp);

  yystate = yyn;
  goto yynewstate;


/*-------------------------------------.
| yyacceptlab -- YYACCEPT comes here.  |
`-------------------------------------*/
yyacceptlab:
  yyresult = 0;
  goto yyreturnlab;


/*-----------------------------------.
| yyabortlab -- YYABORT comes here.  |
`-----------------------------------*/
yyabortlab:
  yyresult = 1;
  goto yyreturnlab;


/*-----------------------------------------------------------.
| yyexhaustedlab -- YYNOMEM (memory exhaustion) comes here.  |
`-----------------------------------------------------------*/
yyexhaustedlab:
  yyerror (&yylloc, reader, scanner, YY_("memory exhausted"));
  yyresult = 2;
  goto yyreturnlab;


/*----------------------------------------------------------.
| yyreturnlab -- parsing is finished, clean up and return.  |
`----------------------------------------------------------*/
yyreturnlab:
  if (yychar != TOKEN_YYEMPTY)
    {
      /* Make sure we have latest lookahead translation.  See comments at
         user semantic actions for why this is necessary.  */
      yytoken = YYTRANSLATE (yychar);
      yydestruct ("Cleanup: discarding lookahead",
                  yytoken, &yylval, &yylloc, reader, scanner);
    }
  /* Do not reclaim the symbols of the rule whose action triggered
     this YYABORT or YYACCEPT.  */
  YYPOPSTACK (yylen);
  YY_STACK_PRINT (yyss, yyssp);
  while (yyssp != yyss)
    {
      yydestruct ("Cleanup: popping",
                  YY_ACCESSING_SYMBOL (+*yyssp), yyvsp, yylsp, reader, scanner);
      YYPOPSTACK (1);
    }
#ifndef yyoverflow
  if (yyss != yyssa)
    YYSTACK_FREE (yyss);
#endif
  if (yymsg != yymsgbuf)
    YYSTACK_FREE (yymsg);
  return yyresult;
}

