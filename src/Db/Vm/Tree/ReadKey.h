#pragma once

#include <compare>
#include <cstddef>
#include <memory>
#include <set>
#include <string_view>
#include <utility>

namespace Db::Vm {

// A field or attribute read as the compiler tells reads apart: two reads are
// one when their trees are alike node for node (their shapes, which
// Expression::writeShape writes). Keys are ordered by the printed text first,
// so that registers are numbered and moves run in the order of the texts,
// and by the shape only among reads that print alike.
//
// A key is a value that is cheap to copy: copies share one unchanging block
// of bytes, so the maps and register loads of a compile that hold one read
// hold it once.
class ReadKey {
public:
    // The empty text and shape.
    ReadKey() = default;
    // A key of its own; equal to a pooled key of the same bytes.
    ReadKey(std::string_view text, std::string_view shape);

    // The key of text and shape: while a Pool lives on this thread, the one
    // its innermost pool holds for them, made there when new.
    static ReadKey pooled(std::string_view text, std::string_view shape);

    // Makes the keys that pooled gives on this thread share their bytes
    // while it lives: a compile keys each read once, not at every place.
    // Pools end in the reverse order they began, on the thread that began
    // them.
    class Pool {
    public:
        Pool();
        ~Pool();
        Pool(const Pool&) = delete;
        Pool& operator=(const Pool&) = delete;

    private:
        struct Less {
            using is_transparent = void;
            bool operator()(const ReadKey& a, const ReadKey& b) const { return a < b; }
            bool operator()(const ReadKey& a, const std::pair<std::string_view, std::string_view>& b) const;
            bool operator()(const std::pair<std::string_view, std::string_view>& a, const ReadKey& b) const;
        };
        friend class ReadKey;

        std::set<ReadKey, Less> m_keys; // one key for each read made here
        Pool* m_enclosing;              // the pool this one hides, or null
    };

    std::string_view text() const;  // the read as formula text
    std::string_view shape() const; // the read's tree, byte for byte

    friend bool operator==(const ReadKey& a, const ReadKey& b);
    friend std::strong_ordering operator<=>(const ReadKey& a, const ReadKey& b);

private:
    std::shared_ptr<const char[]> m_bytes; // the text, then the shape; null when both are empty
    std::size_t m_textLength = 0;          // bytes of the text
    std::size_t m_shapeLength = 0;         // bytes of the shape
};

} // namespace Db::Vm
