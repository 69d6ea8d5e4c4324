#pragma once

// The system's printf-style engine, one template over the unit type in three
// forms: narrow (char), UTF-16 (char16_t) and UTF-32 (Char32).

#include <cstdarg>
#include <vector>

#include "Lang/Strings.h"

namespace Xtl {

// Formats the zero-terminated format into buffer from its first unit on.
// REQUIRES: buffer is not empty and every unit from the first on is zero (the
// front ends pass 256 zero units); args hold one argument of the type this
// platform passes for each conversion that reads one: int for c and for d, i,
// u, o, x, X without a size or with h or hh, long for l and w, long long for
// ll, L and j, size_t or ptrdiff_t for z and t, double for e, f, g, a (long
// double with L), void* for p, a narrow string for s and a char16_t string
// for ls and ws (null writes nothing), and for n a pointer to the signed
// integer of the size class (signed char for hh, short for h, int, long for
// l, long long for ll; null stores nothing).
// The engine throws nothing of its own: a malformed directive is written
// out as text. The buffer grows by doubling, the new units zero, and the
// written text is always followed by at least one zero unit; the result is
// the text up to the first zero unit.
template <class C>
void formatTo(std::vector<C>& buffer, const C* format, va_list args);

extern template void formatTo<char>(std::vector<char>&, const char*, va_list);
extern template void formatTo<char16_t>(std::vector<char16_t>&, const char16_t*, va_list);
extern template void formatTo<Char32>(std::vector<Char32>&, const Char32*, va_list);

} // namespace Xtl
