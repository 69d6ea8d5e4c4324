/*
 * Gives the stream's number members their bodies by forwarding to the free inserters of Xtl.
 */
#include "Xtl/BasicOstream.h"

#include "Xtl/StreamInsert.h"

namespace Xtl {

template <class C>
BasicOstream<C>& BasicOstream<C>::insertInt64(std::int64_t value)
{
    return insertInteger(*this, value);
}

template <class C>
BasicOstream<C>& BasicOstream<C>::insertUint64(std::uint64_t value)
{
    return insertInteger(*this, value);
}

template <class C>
BasicOstream<C>& BasicOstream<C>::insertDouble(double value)
{
    // The qualification is needed: inside the member, the plain name would find the member itself,
    // which takes one argument.
    return Xtl::insertDouble(*this, value);
}

template <class C>
BasicOstream<C>& BasicOstream<C>::insertFloat(float value)
{
    // Widening to double is exact, so float shares the double path.
    return Xtl::insertDouble(*this, static_cast<double>(value));
}

#define XTL_NUMBERS_FOR_UNIT(C)                                                 \
    template BasicOstream<C>& BasicOstream<C>::insertInt64(std::int64_t);       \
    template BasicOstream<C>& BasicOstream<C>::insertUint64(std::uint64_t);     \
    template BasicOstream<C>& BasicOstream<C>::insertDouble(double);            \
    template BasicOstream<C>& BasicOstream<C>::insertFloat(float);

// The member bodies are visible only here, so each unit type needs its instantiation for other
// sources to link.
XTL_NUMBERS_FOR_UNIT(char)
XTL_NUMBERS_FOR_UNIT(char16_t)
XTL_NUMBERS_FOR_UNIT(Char32)

#undef XTL_NUMBERS_FOR_UNIT

} // namespace Xtl
