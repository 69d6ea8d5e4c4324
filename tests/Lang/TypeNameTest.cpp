/*
 * Checks the type names built by Lang::typeName and its relatives, which are fixed strings and do
 * not depend on the compiler's own spelling. Simple classes get a name through LANG_TYPE_NAME,
 * while templates supply a typeNameOf overload that joins the names of their arguments. Those
 * overloads take a TypeTag, so argument-dependent lookup can find them through the type inside the
 * tag.
 */
#include "Lang/TypeName.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The registered name differs from the C++ name on purpose of the checks: the tests expect the
// registered text.
struct Record {};
LANG_TYPE_NAME(Record, "struct Db::TableRecord")

class Item {};
LANG_TYPE_NAME(Item, "class Db::Type")

template <class A, class B>
struct Cast {};

template <class A, class B>
std::string typeNameOf(Lang::TypeTag<Cast<A, B>>)
{
    return "struct Lang::Cast<" + Lang::templateArgumentNames<A, B>() + ">";
}

template <class T>
class Holder {
public:
    class Inner {
        // A friend defined inside the class is needed here, because T cannot be deduced from
        // Holder<T>::Inner in a free template. Each instantiation of Holder brings its own
        // overload with T already known.
        friend std::string typeNameOf(Lang::TypeTag<Inner>)
        {
            return "class Holder<" + Lang::templateArgumentName<T>() + ">::Inner";
        }
    };
};

template <class T>
std::string typeNameOf(Lang::TypeTag<Holder<T>>)
{
    return "class Holder<" + Lang::templateArgumentName<T>() + ">";
}

} // namespace

TEST(TypeName, FundamentalTypesHaveTheSystemNames)
{
    EXPECT_EQ(Lang::typeName<unsigned int>(), "unsigned int");
    EXPECT_EQ(Lang::typeName<std::uint32_t>(), "unsigned int");
    EXPECT_EQ(Lang::typeName<int>(), "int");
    EXPECT_EQ(Lang::typeName<short>(), "short");
    EXPECT_EQ(Lang::typeName<unsigned short>(), "unsigned short");
    EXPECT_EQ(Lang::typeName<std::int64_t>(), "__int64");
    EXPECT_EQ(Lang::typeName<std::uint64_t>(), "unsigned __int64");
    EXPECT_EQ(Lang::typeName<char>(), "char");
    // A char16_t is reported as wchar_t, and the 64-bit types as __int64, whatever the platform
    // calls them.
    EXPECT_EQ(Lang::typeName<char16_t>(), "wchar_t");
    EXPECT_EQ(Lang::typeName<Char32>(), "enum Char32");
    EXPECT_EQ(Lang::typeName<bool>(), "bool");
    EXPECT_EQ(Lang::typeName<float>(), "float");
    EXPECT_EQ(Lang::typeName<double>(), "double");
    EXPECT_EQ(Lang::typeName<void>(), "void");
}

TEST(TypeName, DeclaredClassesAndPointers)
{
    EXPECT_EQ(Lang::typeName<Item>(), "class Db::Type");
    EXPECT_EQ(Lang::typeName<Record>(), "struct Db::TableRecord");
    EXPECT_EQ(Lang::typeName<Item*>(), "class Db::Type *");
    // Const on the pointed-to type is part of the pointer's name and follows the class name.
    EXPECT_EQ(Lang::typeName<const Item*>(), "class Db::Type const *");
    EXPECT_EQ(Lang::typeId<Item*>().name(), "class Db::Type *");
}

TEST(TypeName, TopLevelConstIsDroppedAsTypeInformationDoes)
{
    EXPECT_EQ(Lang::typeName<const Item>(), "class Db::Type");
    // As a template argument the const stays, with a trailing space that shows up again in
    // "Holder<class Db::Type const >".
    EXPECT_EQ(Lang::templateArgumentName<const Item>(), "class Db::Type const ");
    EXPECT_EQ(Lang::templateArgumentName<Item>(), "class Db::Type");
}

TEST(TypeName, TemplatesComposeTheirArguments)
{
    EXPECT_EQ((Lang::typeName<Cast<void, void>>()), "struct Lang::Cast<void,void>");
    EXPECT_EQ((Lang::typeName<Cast<Item, unsigned int>>()), "struct Lang::Cast<class Db::Type,unsigned int>");
    EXPECT_EQ(Lang::typeName<Holder<const Item>>(), "class Holder<class Db::Type const >");
    EXPECT_EQ(Lang::typeName<Holder<Item>::Inner>(), "class Holder<class Db::Type>::Inner");
}

TEST(TypeName, MemberNamesDropTheClassWord)
{
    // The leading "class " or "struct " goes, but the words inside the angle brackets stay.
    EXPECT_EQ(Lang::memberName<Holder<Item>>("operator ->"), "Holder<class Db::Type>::operator ->");
    EXPECT_EQ((Lang::memberName<Cast<void, void>>("run")), "Lang::Cast<void,void>::run");
}
