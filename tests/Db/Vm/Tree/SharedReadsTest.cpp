#include "Db/Vm/Tree/SharedReads.h"

#include "Db/Vm/Tree/Trees.h"

#include <gtest/gtest.h>

using namespace Db::Vm;

namespace {

ReadKey key(const char* text) { return {text, {}}; }

} // namespace

// The formula's reads answer from every entry; a scope only from what it
// shares, over what encloses it, and only while it lasts.
TEST(SharedReads, ScopesAnswerOnlyForWhatTheyShareWhileTheyLast)
{
    const auto outer = Testing::field(1);
    const auto middle = Testing::field(2);
    const auto inner = Testing::field(3);
    DependencyMap formula;
    formula[key("a")] = {1, 2, outer}; // shared
    formula[key("b")] = {1, 1, outer}; // used once
    DependencyMap own;
    own[key("a")] = {0, 3, middle}; // not shared here: the formula's entry holds
    own[key("b")] = {2, 2, middle}; // shared here only
    own[key("d")] = {1, 1, middle}; // neither here nor outside
    DependencyMap innermost;
    innermost[key("b")] = {1, 2, inner};

    SharedReads reads(formula);
    EXPECT_TRUE(reads.isShared(key("a")));
    EXPECT_FALSE(reads.isShared(key("b")));
    EXPECT_EQ(reads.heldExpression(key("b")).get(), outer.get()); // held though not shared
    {
        const SharedReads::Scope scope(reads, own);
        EXPECT_TRUE(reads.isShared(key("a")));
        EXPECT_EQ(reads.heldExpression(key("a")).get(), outer.get());
        EXPECT_TRUE(reads.isShared(key("b")));
        EXPECT_EQ(reads.heldExpression(key("b")).get(), middle.get());
        EXPECT_FALSE(reads.isShared(key("d")));
        EXPECT_EQ(reads.heldExpression(key("d")), nullptr);
        {
            const SharedReads::Scope nested(reads, innermost);
            EXPECT_EQ(reads.heldExpression(key("b")).get(), inner.get());
        }
        EXPECT_EQ(reads.heldExpression(key("b")).get(), middle.get());
    }
    EXPECT_FALSE(reads.isShared(key("b")));
    EXPECT_EQ(reads.heldExpression(key("b")).get(), outer.get());

    // Without the formula's reads a scope shares only its own.
    SharedReads none;
    const SharedReads::Scope alone(none, own);
    EXPECT_FALSE(none.isShared(key("a")));
    EXPECT_TRUE(none.isShared(key("b")));
}
