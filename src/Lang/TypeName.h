#pragma once

// Readable type names for messages: "class Db::Type", "struct Lang::Cast<void,void>",
// "unsigned int", "class Db::Type *". The compiler's own type names are mangled
// here, so every type that appears in a message declares its name itself, with
// one line beside its own declaration; no central list is edited.
//
// Declaring a name:
//   - a plain class or enumeration, in its own namespace after its declaration:
//         namespace Db { class Type ...; LANG_TYPE_NAME(Type, "class Db::Type") }
//   - a class template, by an overload in its own namespace that composes the
//     arguments with templateArgumentName / templateArgumentNames:
//         template <class T>
//         std::string typeNameOf(Lang::TypeTag<Pointer<T>>)
//         { return "class Rc::Pointer<" + Lang::templateArgumentName<T>() + ">"; }
//   - a class nested in a class template (where the outer arguments cannot be
//     deduced), by a friend defined inside the nested class:
//         friend std::string typeNameOf(Lang::TypeTag<SharedItem>) { return ...; }
// The overloads are found by argument-dependent lookup, so the declaration must
// sit in the type's namespace (or inside the class as a friend). A type used in
// a message without a declared name does not compile.

#include "Lang/Strings.h"

#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>

namespace Lang {

// The argument of every typeNameOf overload: selects the overload by type.
template <class T>
struct TypeTag {};

// Declares the readable name of Type; place it in Type's namespace.
#define LANG_TYPE_NAME(Type, Text) \
    [[maybe_unused]] inline std::string typeNameOf(::Lang::TypeTag<Type>) { return Text; }

// Fundamental types, with the names the system prints for them. The 64-bit
// integers carry the names the system gives its 64-bit kinds, whichever of long
// and long long the type is here; char16_t is the system's UTF-16 unit.
LANG_TYPE_NAME(void, "void")
LANG_TYPE_NAME(bool, "bool")
LANG_TYPE_NAME(char, "char")
LANG_TYPE_NAME(signed char, "signed char")
LANG_TYPE_NAME(unsigned char, "unsigned char")
LANG_TYPE_NAME(short, "short")
LANG_TYPE_NAME(unsigned short, "unsigned short")
LANG_TYPE_NAME(int, "int")
LANG_TYPE_NAME(unsigned int, "unsigned int")
LANG_TYPE_NAME(long, "__int64")
LANG_TYPE_NAME(unsigned long, "unsigned __int64")
LANG_TYPE_NAME(long long, "__int64")
LANG_TYPE_NAME(unsigned long long, "unsigned __int64")
LANG_TYPE_NAME(float, "float")
LANG_TYPE_NAME(double, "double")
LANG_TYPE_NAME(char16_t, "wchar_t")
LANG_TYPE_NAME(Char32, "enum Char32")

namespace TypeNameDetail {

// The declared name of an unqualified, non-pointer type.
template <class T>
std::string declared()
{
    return typeNameOf(TypeTag<T>{});
}

// The name of T with its own const written after it, without a trailing blank.
template <class T>
std::string qualified()
{
    using Bare = std::remove_cv_t<T>;
    std::string name;
    if constexpr (std::is_pointer_v<Bare>)
        name = qualified<std::remove_pointer_t<Bare>>() + " *";
    else
        name = declared<Bare>();
    if constexpr (std::is_const_v<T>)
        name += " const";
    return name;
}

} // namespace TypeNameDetail

// The run-time name of T, as type information gives it: a top-level const is
// dropped; a pointer is its pointee's name followed by " *" (the pointee's own
// const kept: "struct A const *").
template <class T>
std::string typeName()
{
    return TypeNameDetail::qualified<std::remove_cv_t<T>>();
}

// T written as a template argument inside a class name or function name: like
// typeName, but a top-level const is kept as " const " ("class Db::Type const ").
template <class T>
std::string templateArgumentName()
{
    if constexpr (std::is_const_v<T> && !std::is_pointer_v<std::remove_cv_t<T>>)
        return typeName<T>() + " const ";
    else
        return TypeNameDetail::qualified<T>();
}

// Several template arguments, separated by "," with no blank ("void,void").
template <class... Ts>
std::string templateArgumentNames()
{
    std::string names;
    const auto add = [&names](const std::string& name) {
        if (!names.empty())
            names += ',';
        names += name;
    };
    (add(templateArgumentName<Ts>()), ...);
    return names;
}

// The qualified name of a member function of class C as throw sites write it:
// the class's name without its "class " or "struct " word, "::" and the
// member's name ("Rc::Pointer<class Db::Type>::operator ->").
template <class C>
std::string memberName(const char* member)
{
    std::string owner = typeName<C>();
    for (const char* word : {"class ", "struct ", "enum "}) {
        const std::string prefix(word);
        if (owner.compare(0, prefix.size(), prefix) == 0) {
            owner.erase(0, prefix.size());
            break;
        }
    }
    return owner + "::" + member;
}

// The name of a function as throw sites write it, composed only when it is
// asked for: checks that take their caller's name on every call and throw
// with it only on a fault are handed this instead of the composed text.
class FunctionName {
public:
    // A name written out ("Db::Index::Index").
    FunctionName(const char* name) noexcept : m_compose(nullptr), m_text(name) {}

    // memberName<C>(member), later. REQUIRES: member outlives the object.
    template <class C>
    static FunctionName memberOf(const char* member) noexcept
    {
        return FunctionName(&memberName<C>, member);
    }

    // The composed name.
    operator std::string() const { return m_compose != nullptr ? m_compose(m_text) : std::string(m_text); }

private:
    FunctionName(std::string (*compose)(const char*), const char* text) noexcept : m_compose(compose), m_text(text) {}

    std::string (*m_compose)(const char*); // composes the name from m_text; null when m_text is the name
    const char* m_text;                    // the member's name, or the whole name
};

// A type's readable name, handed to exceptions that report a type. The
// counterpart of typeid for messages: Lang::typeId<T>().
class TypeId {
public:
    explicit TypeId(std::string name) : m_name(std::move(name)) {}
    const std::string& name() const noexcept { return m_name; }

private:
    std::string m_name; // as typeName gives it
};

template <class T>
TypeId typeId()
{
    return TypeId(typeName<T>());
}

} // namespace Lang
