#pragma once

// The one way to throw a Lang::Exception:
//
//     LANG_THROW(function, exception-expression);
//
// function: the qualified name of the throwing function, written the way the
// system writes it, as anything a std::string can be built from:
//   - a literal for plain functions and for function templates, whose
//     template arguments are not written: "Lang::buffer_cast";
//   - Lang::memberName<Class>("member") inside a class (template), which
//     spells the class with its arguments:
//     Lang::memberName<Pointer>("operator ->") gives
//     "Rc::Pointer<class Db::Type>::operator ->" (Lang/TypeName.h).
// The expression is evaluated after the trace line; an expression with a
// comma outside parentheses needs no extra parentheses.
//
// A site that passes its location to the constructor instead (and emits no
// trace line) writes it with LANG_HERE(function), in the same form.
//
// In order: compose the location "file(line) : function" (the file as the
// build gives __FILE__, relative to the project root), emit the trace line,
// construct the exception, set its location, throw a copy. The function name
// is composed only when the site throws.

#include "Lang/Exception.h"
#include "Lang/Trace.h"

#include <string>

namespace Lang {

// "file(line) : function".
std::string throwLocation(const char* file, int line, const std::string& function);

template <class Make>
[[noreturn]] void throwFrom(const char* file, int line, const std::string& function, const char* expression,
                            Make make)
{
    const std::string location = throwLocation(file, line, function);
    traceThrow(location, expression);
    auto exception = make();
    throw Exception::setLocation(exception, location);
}

} // namespace Lang

#define LANG_THROW(function, ...) \
    ::Lang::throwFrom(__FILE__, __LINE__, (function), #__VA_ARGS__, [&]() { return __VA_ARGS__; })

#define LANG_HERE(function) ::Lang::throwLocation(__FILE__, __LINE__, (function))
