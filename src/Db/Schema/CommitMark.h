#pragma once

namespace Db {

// The modified mark of an object during its commit. The mark is cleared at
// once, so that a commit reaching the object again through its references
// finds nothing to do; it is put back when the commit leaves, by a false
// result or an exception, before it stores the object's row.
class CommitMark {
public:
    explicit CommitMark(bool& modified) noexcept : m_modified(modified) { m_modified = false; }
    ~CommitMark()
    {
        if (!m_stored)
            m_modified = true;
    }

    CommitMark(const CommitMark&) = delete;
    CommitMark& operator=(const CommitMark&) = delete;

    // The row is about to be written: the mark stays cleared whatever the
    // write gives, also where the commit itself marked the object again.
    void keepCleared() noexcept
    {
        m_stored = true;
        m_modified = false;
    }

private:
    bool& m_modified;      // the object's mark
    bool m_stored = false; // the store is reached
};

} // namespace Db
