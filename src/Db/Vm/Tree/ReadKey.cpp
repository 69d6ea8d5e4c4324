/*
 * Stores a read's text and shape in one shared block and compares reads by them. A thread-local
 * pointer leads to the innermost pool, and each pool remembers the one it hides, so pools form a
 * stack. pooled searches that pool before it allocates, and a key it returns keeps its bytes alive
 * after the pool is gone.
 */
#include "Db/Vm/Tree/ReadKey.h"

#include <cstring>
#include <utility>

namespace Db::Vm {

ReadKey::ReadKey(std::string_view text, std::string_view shape)
    : m_textLength(text.size()), m_shapeLength(shape.size())
{
    const std::size_t size = m_textLength + m_shapeLength;
    if (size == 0)
        return;
    // One block for both, so that a key costs one allocation.
    std::shared_ptr<char[]> bytes = std::make_shared_for_overwrite<char[]>(size);
    // An empty view may hold no pointer, which memcpy must not be given.
    if (!text.empty())
        std::memcpy(bytes.get(), text.data(), text.size());
    // No separator is stored: "ab" with "c" and "a" with "bc" give the same bytes, and only the
    // lengths tell them apart.
    if (!shape.empty())
        std::memcpy(bytes.get() + text.size(), shape.data(), shape.size());
    m_bytes = std::move(bytes);
}

namespace {

thread_local ReadKey::Pool* innermostPool = nullptr;

} // namespace

ReadKey::Pool::Pool() : m_enclosing(innermostPool) { innermostPool = this; }

ReadKey::Pool::~Pool() { innermostPool = m_enclosing; }

bool ReadKey::Pool::Less::operator()(const ReadKey& a, const std::pair<std::string_view, std::string_view>& b) const
{
    // Has to order as operator<=> does, text before shape, or lookups in m_keys would miss keys.
    return std::pair(a.text(), a.shape()) < b;
}

bool ReadKey::Pool::Less::operator()(const std::pair<std::string_view, std::string_view>& a, const ReadKey& b) const
{
    return a < std::pair(b.text(), b.shape());
}

ReadKey ReadKey::pooled(std::string_view text, std::string_view shape)
{
    if (innermostPool == nullptr)
        return {text, shape};
    std::set<ReadKey, Pool::Less>& keys = innermostPool->m_keys;
    const std::pair bytes(text, shape);
    auto at = keys.lower_bound(bytes);
    // lower_bound gives the first key not below bytes; if bytes is below it, the key is new and
    // belongs right there.
    if (at == keys.end() || keys.key_comp()(bytes, *at))
        at = keys.emplace_hint(at, text, shape);
    return *at;
}

std::string_view ReadKey::text() const { return {m_bytes.get(), m_textLength}; }

std::string_view ReadKey::shape() const { return {m_bytes.get() + m_textLength, m_shapeLength}; }

bool operator==(const ReadKey& a, const ReadKey& b)
{
    // Copies of one key, or two empty keys, are settled without reading bytes.
    if (a.m_bytes == b.m_bytes)
        return a.m_textLength == b.m_textLength && a.m_shapeLength == b.m_shapeLength;
    return a.text() == b.text() && a.shape() == b.shape();
}

std::strong_ordering operator<=>(const ReadKey& a, const ReadKey& b)
{
    if (a.m_bytes == b.m_bytes && a.m_textLength == b.m_textLength && a.m_shapeLength == b.m_shapeLength)
        return std::strong_ordering::equal;
    if (const auto order = a.text() <=> b.text(); order != 0)
        return order;
    return a.shape() <=> b.shape();
}

} // namespace Db::Vm
