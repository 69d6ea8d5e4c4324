#include "Db/Storage/BPlusTree.h"

namespace Db {

BPlusTree::Iterator BPlusTree::lowerBound(const unsigned char* key)
{
    return bound(key, false);
}

BPlusTree::Iterator BPlusTree::upperBound(const unsigned char* key)
{
    return bound(key, true);
}

BPlusTree::Iterator BPlusTree::bound(const unsigned char* key, bool upper)
{
    NodePtr node = m_root;
    for (std::uint32_t depth = 0; !node.constPtr().isLeaf(); ++depth) {
        if (depth >= m_height)
            corrupt(node.getId(), "bound");
        node = getChild(node, boundOf(key, node.constPtr(), upper));
    }
    // A sound tree has no empty leaf but the root, so a walk past more
    // leaves than records runs in a circle.
    for (std::uint32_t leaves = 0;; ++leaves) {
        const ConstNode leaf = node.constPtr();
        const std::uint32_t position = boundOf(key, leaf, upper);
        if (position < leaf.count() || leaf.next() == ConstNode::noNode)
            return position < leaf.count() ? Iterator(this, node, position) : end();
        if (leaves > m_nRecords)
            corrupt(node.getId(), "bound");
        const std::int32_t from = node.getId();
        node = getNode(static_cast<std::uint32_t>(leaf.next()));
        if (!node.constPtr().isLeaf() || node.constPtr().previous() != from)
            corrupt(node.getId(), "bound");
    }
}

} // namespace Db
