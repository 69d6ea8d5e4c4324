/* A Bison parser, made by GNU Bison 3.8.2.  */

/* Bison interface for Yacc-like parsers in C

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

/* DO NOT RELY ON FEATURES THAT ARE NOT DOCUMENTED in the manual,
   especially those whose name start with YY_ or yy_.  They are
   private implementation details that can be changed or removed.  */

#ifndef YY_YY_SRC_DB_VM_TEXT_FORMULAGRAMMAR_H_INCLUDED
# define YY_YY_SRC_DB_VM_TEXT_FORMULAGRAMMAR_H_INCLUDED
/* Debug traces.  */
#ifndef YYDEBUG
# define YYDEBUG 0
#endif
#if YYDEBUG
extern int yydebug;
#endif
/* "%code requires" blocks.  */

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


/* Token kinds.  */
#ifndef YYTOKENTYPE
# define YYTOKENTYPE
  enum yytokentype
  {
    TOKEN_YYEMPTY = -2,
    TOKEN_YYEOF = 0,               /* "$end"  */
    TOKEN_YYerror = 256,           /* error  */
    TOKEN_YYUNDEF = 257,           /* "invalid token"  */
    TOKEN_IDENTIFIER = 258,        /* IDENTIFIER  */
    TOKEN_TYPEDEF_NAME = 259,      /* TYPEDEF_NAME  */
    TOKEN_INTEGER = 260,           /* INTEGER  */
    TOKEN_FLOATING = 261,          /* FLOATING  */
    TOKEN_CHARACTER = 262,         /* CHARACTER  */
    TOKEN_STRING = 263,            /* STRING  */
    TOKEN_ELLIPSIS = 264,          /* ELLIPSIS  */
    TOKEN_ADDEQ = 265,             /* ADDEQ  */
    TOKEN_SUBEQ = 266,             /* SUBEQ  */
    TOKEN_MULEQ = 267,             /* MULEQ  */
    TOKEN_DIVEQ = 268,             /* DIVEQ  */
    TOKEN_MODEQ = 269,             /* MODEQ  */
    TOKEN_XOREQ = 270,             /* XOREQ  */
    TOKEN_ANDEQ = 271,             /* ANDEQ  */
    TOKEN_OREQ = 272,              /* OREQ  */
    TOKEN_SL = 273,                /* SL  */
    TOKEN_SR = 274,                /* SR  */
    TOKEN_SLEQ = 275,              /* SLEQ  */
    TOKEN_SREQ = 276,              /* SREQ  */
    TOKEN_EQ = 277,                /* EQ  */
    TOKEN_NOTEQ = 278,             /* NOTEQ  */
    TOKEN_LTEQ = 279,              /* LTEQ  */
    TOKEN_GTEQ = 280,              /* GTEQ  */
    TOKEN_ANDAND = 281,            /* ANDAND  */
    TOKEN_OROR = 282,              /* OROR  */
    TOKEN_PLUSPLUS = 283,          /* PLUSPLUS  */
    TOKEN_MINUSMINUS = 284,        /* MINUSMINUS  */
    TOKEN_ARROW = 285,             /* ARROW  */
    TOKEN_AUTO = 286,              /* AUTO  */
    TOKEN_BREAK = 287,             /* BREAK  */
    TOKEN_CASE = 288,              /* CASE  */
    TOKEN_CHAR = 289,              /* CHAR  */
    TOKEN_CONST = 290,             /* CONST  */
    TOKEN_CONTINUE = 291,          /* CONTINUE  */
    TOKEN_DEFAULT = 292,           /* DEFAULT  */
    TOKEN_DEFINED = 293,           /* DEFINED  */
    TOKEN_DO = 294,                /* DO  */
    TOKEN_DOUBLE = 295,            /* DOUBLE  */
    TOKEN_ELSE = 296,              /* ELSE  */
    TOKEN_ENUM = 297,              /* ENUM  */
    TOKEN_EXTERN = 298,            /* EXTERN  */
    TOKEN_FLOAT = 299,             /* FLOAT  */
    TOKEN_FOR = 300,               /* FOR  */
    TOKEN_GOTO = 301,              /* GOTO  */
    TOKEN_IF = 302,                /* IF  */
    TOKEN_INT = 303,               /* INT  */
    TOKEN_INT64 = 304,             /* INT64  */
    TOKEN_LONG = 305,              /* LONG  */
    TOKEN_REGISTER = 306,          /* REGISTER  */
    TOKEN_RETURN = 307,            /* RETURN  */
    TOKEN_SHORT = 308,             /* SHORT  */
    TOKEN_SIGNED = 309,            /* SIGNED  */
    TOKEN_SIZEOF = 310,            /* SIZEOF  */
    TOKEN_STATIC = 311,            /* STATIC  */
    TOKEN_STRUCT = 312,            /* STRUCT  */
    TOKEN_SWITCH = 313,            /* SWITCH  */
    TOKEN_TYPEDEF = 314,           /* TYPEDEF  */
    TOKEN_UNION = 315,             /* UNION  */
    TOKEN_UNSIGNED = 316,          /* UNSIGNED  */
    TOKEN_VOID = 317,              /* VOID  */
    TOKEN_VOLATILE = 318,          /* VOLATILE  */
    TOKEN_WHILE = 319,             /* WHILE  */
    TOKEN_OFFSETOF = 320,          /* OFFSETOF  */
    TOKEN_LOG10 = 321,             /* LOG10  */
    TOKEN_POW = 322,               /* POW  */
    TOKEN_SQRT = 323,              /* SQRT  */
    TOKEN_AT_INDEX = 324,          /* AT_INDEX  */
    TOKEN_AT_COUNT = 325,          /* AT_COUNT  */
    TOKEN_SIN = 326,               /* SIN  */
    TOKEN_COS = 327,               /* COS  */
    TOKEN_TAN = 328,               /* TAN  */
    TOKEN_ARCSIN = 329,            /* ARCSIN  */
    TOKEN_ARCCOS = 330,            /* ARCCOS  */
    TOKEN_ARCTAN = 331,            /* ARCTAN  */
    TOKEN_CONDITIONAL = 332,       /* CONDITIONAL  */
    TOKEN_TYPECAST = 333,          /* TYPECAST  */
    TOKEN_OP_DELETE = 334,         /* OP_DELETE  */
    TOKEN_OP_NEW = 335,            /* OP_NEW  */
    TOKEN_INDIRECTION = 336,       /* INDIRECTION  */
    TOKEN_ADDRESSOF = 337,         /* ADDRESSOF  */
    TOKEN_POS = 338,               /* POS  */
    TOKEN_NEG = 339,               /* NEG  */
    TOKEN_PREDEC = 340,            /* PREDEC  */
    TOKEN_PREINC = 341,            /* PREINC  */
    TOKEN_ARRAY_INDEX = 342,       /* ARRAY_INDEX  */
    TOKEN_FUNCTION_CALL = 343,     /* FUNCTION_CALL  */
    TOKEN_POSTDEC = 344,           /* POSTDEC  */
    TOKEN_POSTINC = 345            /* POSTINC  */
  };
  typedef enum yytokentype yytoken_kind_t;
#endif

/* Value type.  */
#if ! defined YYSTYPE && ! defined YYSTYPE_IS_DECLARED
typedef int YYSTYPE;
# define YYSTYPE_IS_TRIVIAL 1
# define YYSTYPE_IS_DECLARED 1
#endif

/* Location type.  */
#if ! defined YYLTYPE && ! defined YYLTYPE_IS_DECLARED
typedef struct YYLTYPE YYLTYPE;
struct YYLTYPE
{
  int first_line;
  int first_column;
  int last_line;
  int last_column;
};
# define YYLTYPE_IS_DECLARED 1
# define YYLTYPE_IS_TRIVIAL 1
#endif




int yyparse (Db::ExpressionInterface& reader, Db::Vm::Scanner& scanner);

/* "%code provides" blocks.  */

// int yyparse(Db::ExpressionInterface& reader, Db::Vm::Scanner& scanner):
// reads the scanner's text as one formula and makes the reader's call of each
// construct as it is recognised. Returns 0 when the text is a formula; 1 after
// a syntax error and 2 when the stacks (200 entries, never grown) are full,
// each reported by exactly one reader.onError. An exception from the reader
// or the scanner passes through, the stacks released.


#endif /* !YY_YY_SRC_DB_VM_TEXT_FORMULAGRAMMAR_H_INCLUDED  */
