#include "Db/Storage/KeyComparison.h"

#include "Db/Storage/SystemEnumerations.h"

#include <cstring>

namespace Db {

namespace {

// The comparison of 16-bit character keys; ComparisonType has no name for it.
constexpr std::int32_t string16Compare = 11;

bool string8Less(const unsigned char* a, const unsigned char* b, std::uint32_t n)
{
    return std::strncmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b), n) < 0;
}

// From the most significant byte down; the first difference decides.
bool unsignedLess(const unsigned char* a, const unsigned char* b, std::uint32_t n)
{
    for (std::uint32_t i = n; i > 0; --i) {
        if (a[i - 1] != b[i - 1])
            return a[i - 1] < b[i - 1];
    }
    return false;
}

// The top byte carries the sign; the bytes below it compare unsigned.
bool signedLess(const unsigned char* a, const unsigned char* b, std::uint32_t n)
{
    if (n == 0)
        return false;
    const auto topA = static_cast<signed char>(a[n - 1]);
    const auto topB = static_cast<signed char>(b[n - 1]);
    if (topA != topB)
        return topA < topB;
    return unsignedLess(a, b, n - 1);
}

template <class T>
T load(const unsigned char* bytes)
{
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// A key narrower than T is ordered over its own bytes, never read at T's width.
template <class T>
bool unsignedFixedLess(const unsigned char* a, const unsigned char* b, std::uint32_t n)
{
    if (n < sizeof(T))
        return unsignedLess(a, b, n);
    return load<T>(a) < load<T>(b);
}

template <class T>
bool signedFixedLess(const unsigned char* a, const unsigned char* b, std::uint32_t n)
{
    if (n < sizeof(T))
        return signedLess(a, b, n);
    return load<T>(a) < load<T>(b);
}

// Units in order; a zero unit ends a text, so the shorter text orders first.
bool string16Less(const unsigned char* a, const unsigned char* b, std::uint32_t n)
{
    for (std::uint32_t i = 0; n - i >= 2; i += 2) {
        const auto unitA = static_cast<std::uint16_t>(a[i] | a[i + 1] << 8);
        const auto unitB = static_cast<std::uint16_t>(b[i] | b[i + 1] << 8);
        if (unitA != unitB)
            return unitA < unitB;
        if (unitA == 0)
            return false;
    }
    return false;
}

} // namespace

KeyComparator keyComparison(std::int32_t comparison) noexcept
{
    switch (comparison) {
    case STRING8_COMPARE: return string8Less;
    case SIGNED_COMPARE: return signedLess;
    case UINT8_COMPARE: return unsignedFixedLess<std::uint8_t>;
    case UINT16_COMPARE: return unsignedFixedLess<std::uint16_t>;
    case UINT32_COMPARE: return unsignedFixedLess<std::uint32_t>;
    case UINT64_COMPARE: return unsignedFixedLess<std::uint64_t>;
    case INT8_COMPARE: return signedFixedLess<std::int8_t>;
    case INT16_COMPARE: return signedFixedLess<std::int16_t>;
    case INT32_COMPARE: return signedFixedLess<std::int32_t>;
    case INT64_COMPARE: return signedFixedLess<std::int64_t>;
    case string16Compare: return string16Less;
    default: return unsignedLess;
    }
}

} // namespace Db
