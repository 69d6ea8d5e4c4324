/*
 * Compares names without regard to ASCII case: the public functions reduce to one three-way
 * comparison of byte runs and test only its sign. Both pointer forms refuse null before measuring
 * with strlen, while NoCaseLess passes the strings' own sizes.
 */
#include "Legacy/NameOrder.h"

#include <cstring>

namespace {

unsigned folded(char c)
{
    // Without this cast a byte above 127 would be negative where char is signed and sort before
    // the letters.
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte;
}

// Three-way comparison of two byte runs, a shorter prefix first.
int compareNoCase(const char* a, std::size_t aSize, const char* b, std::size_t bSize)
{
    const std::size_t common = aSize < bSize ? aSize : bSize;
    // Equal bytes fold alike: names met together mostly share a prefix.
    std::size_t i = 0;
    while (i < common && a[i] == b[i])
        ++i;
    for (; i < common; ++i) {
        const unsigned x = folded(a[i]);
        const unsigned y = folded(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // With "ab" against "ABC" the common 2 bytes fold alike, so 2 < 3 gives -1.
    return aSize == bSize ? 0 : (aSize < bSize ? -1 : 1);
}

} // namespace

bool lessNoCase(const char* a, const char* b)
{
    return a != nullptr && b != nullptr && compareNoCase(a, std::strlen(a), b, std::strlen(b)) < 0;
}

bool equalNoCase(const char* a, const char* b)
{
    return a != nullptr && b != nullptr && compareNoCase(a, std::strlen(a), b, std::strlen(b)) == 0;
}

bool NoCaseLess::operator()(const Lang::String& a, const Lang::String& b) const
{
    return compareNoCase(a.data(), a.size(), b.data(), b.size()) < 0;
}
