#pragma once

#include "Db/Vm/Tree/DependencyMap.h"
#include "Db/Vm/Tree/ReadKey.h"
#include "Rc/Pointer.h"

#include <cstddef>
#include <map>
#include <utility>
#include <vector>

namespace Db::Vm {

class Expression;

// The reads shared in the scopes that enclose a node, as the compiler's
// rewrite hands them down: the formula's reads, and over them the reads each
// enclosing node shares, the innermost first. A node opens a Scope for its
// own reads while its operands are rewritten; nothing is copied per node.
// The maps given must outlive the scopes that hold them and stay unchanged.
class SharedReads {
public:
    // Holds no read.
    SharedReads() = default;

    // Every read of the formula, shared or not, as counted for the whole tree.
    explicit SharedReads(const DependencyMap& formula) : m_formula(&formula) {}

    SharedReads(const SharedReads&) = delete;
    SharedReads& operator=(const SharedReads&) = delete;

    // The reads shared in own, over those of the enclosing scopes, until the
    // scope ends. Scopes end in the reverse order they began.
    class Scope {
    public:
        Scope(SharedReads& reads, const DependencyMap& own);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        SharedReads& m_reads;
        std::size_t m_start; // the replaced entries before this scope
    };

    bool isShared(const ReadKey& read) const;

    // The node held for read, or null.
    Rc::Pointer<Expression> heldExpression(const ReadKey& read) const;

private:
    struct KeyLess {
        bool operator()(const ReadKey* a, const ReadKey* b) const { return *a < *b; }
    };

    // The entry of read in the innermost scope that shares it, else in the
    // formula's, or null.
    const DependencyInfo* find(const ReadKey& read) const;

    const DependencyMap* m_formula = nullptr;
    std::map<const ReadKey*, const DependencyInfo*, KeyLess> m_inner; // the innermost sharing entry
    std::vector<std::pair<const ReadKey*, const DependencyInfo*>> m_replaced; // what each scope hid, or null
};

} // namespace Db::Vm
