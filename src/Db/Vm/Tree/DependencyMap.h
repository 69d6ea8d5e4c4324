#pragma once

#include "Db/Vm/Tree/ReadKey.h"
#include "Rc/Pointer.h"

#include <cstdint>
#include <map>

namespace Db::Vm {

class Expression;

// How often a formula uses one read.
struct DependencyInfo {
    std::int32_t unconditional = 0; // uses on every path through the formula
    std::int32_t total = 0;         // uses on the path that uses it most
    Rc::Pointer<Expression> node;   // one node of the read, the last one counted
};

// The compiler's count of the field and attribute reads of a subtree, keyed
// by the read (ReadKey: told apart by their trees, ordered by their texts). A
// read is shared, worth keeping in a register, when its total read as
// unsigned exceeds 1 and it is used unconditionally at least once.
class DependencyMap : public std::map<ReadKey, DependencyInfo> {
public:
    // One more unconditional use of read, by node.
    void countUse(const ReadKey& read, Expression* node);

    // Adds every entry to parent: counts summed, the node taken from here.
    void mergeInto(DependencyMap& parent) const;

    // Takes the uses of a part that may not run: its totals are added, its
    // unconditional counts are not.
    void mergeConditional(const DependencyMap& other);

    // Takes one branch of a choice: an entry used on every branch keeps the
    // smallest unconditional count, every entry the largest total. With mode
    // 1 (the first branch) an entry new here is taken as it is; with any
    // other mode it is unconditional in no branch before, so it becomes 0.
    void mergeBranch(const DependencyMap& branch, std::int32_t mode);

    bool isShared(const ReadKey& read) const;

    // Whether a read so counted is shared.
    static bool isShared(const DependencyInfo& info);

    // The node held for read, or null.
    Rc::Pointer<Expression> heldExpression(const ReadKey& read) const;
};

} // namespace Db::Vm
