/*
 * Checks that Mem::CheckedPointer hands out the pointer it holds and that -> on a null one throws
 * Lang::NullPointerException. The message and the function name in the exception use the type name
 * given to LANG_TYPE_NAME, so the expected texts follow those strings and not the C++ names.
 */
#include "Lang/NullPointerException.h"
#include "Mem/CheckedPointer.h"
#include "Support/ThrowSite.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class Type {
public:
    int id() const { return 9; }
};
LANG_TYPE_NAME(Type, "class Db::Type")

struct FunctionInfo {};
LANG_TYPE_NAME(FunctionInfo, "struct Db::Vm::FunctionIdEnumerationTraits::FunctionInfo")

} // namespace

TEST(CheckedPointer, PassesANonNullPointerThrough)
{
    Type type;
    Mem::CheckedPointer<Type> p(&type);
    EXPECT_EQ(p.operator->(), &type);
    EXPECT_EQ(p->id(), 9);
}

TEST(CheckedPointer, NullAccessNamesThePointerType)
{
    Mem::CheckedPointer<Type> p;
    try {
        p->id();
        // Reached only if the access did not throw.
        FAIL();
    } catch (const Lang::NullPointerException& e) {
        EXPECT_STREQ(e.what(), "NULL class Db::Type * pointer");
        EXPECT_EQ(Testing::functionOf(e), "Mem::CheckedPointer<class Db::Type>::operator ->");
    }
    // For a const type, const comes after the registered name, in the message as well as in the
    // function name.
    Mem::CheckedPointer<const FunctionInfo> info;
    try {
        info.operator->();
        FAIL();
    } catch (const Lang::NullPointerException& e) {
        EXPECT_STREQ(e.what(), "NULL struct Db::Vm::FunctionIdEnumerationTraits::FunctionInfo const * pointer");
        EXPECT_EQ(Testing::functionOf(e),
                  "Mem::CheckedPointer<struct Db::Vm::FunctionIdEnumerationTraits::FunctionInfo const >::operator ->");
    }
}
