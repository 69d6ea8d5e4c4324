/*
 * Interprets a printf-style format and writes the result into a zero-filled, growing vector of
 * units. run copies literal text straight to the buffer and gathers each directive into a
 * ConversionSpec until a conversion unit ends it. The convert methods then read the matching
 * argument, build its text in m_field and hand it to writeField, which pads it and appends it
 * through write. Arguments are read in format order from one shared list, so a branch must take
 * exactly the type the caller passed, or the later ones are misread.
 */
#include "Xtl/FormatTo.h"

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>

#include "Xtl/ConversionField.h"
#include "Xtl/UnitEncoding.h"

namespace Xtl {

namespace {

// The argument list, wrapped so that it can be handed to helpers by reference.
struct Arguments {
    va_list list;
};

// A UTF-16 unit in the output unit type: low 8 bits, copied, or zero-extended.
template <class C>
C fromUtf16(char16_t unit)
{
    // Narrowing can give zero for a unit that is not zero: 0x0141 becomes 0x41, but 0x0100 becomes
    // 0, where convertString stops.
    if constexpr (std::is_same_v<C, char>)
        return static_cast<char>(static_cast<unsigned char>(unit & 0xFFu));
    else if constexpr (std::is_same_v<C, char16_t>)
        return unit;
    else
        return static_cast<C>(static_cast<std::int32_t>(unit));
}

int saturatedDecimal(int value, int digit)
{
    // The sum is made in 64 bits, so 214748364 followed by 8 gives 2147483648 and is held at
    // INT_MAX rather than overflowing. A value of -1, meaning none, counts as 0.
    long long next = static_cast<long long>(value < 0 ? 0 : value) * 10 + digit;
    return next > INT_MAX ? INT_MAX : static_cast<int>(next);
}

template <class C>
class Engine {
public:
    Engine(std::vector<C>& buffer, Arguments& arguments) : m_buffer(buffer), m_arguments(arguments)
    {
        m_field.reserve(50);
    }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    void run(const C* format);

private:
    using Field = std::basic_string<C>;

    void write(const C* units, std::size_t count);
    void writeRepeated(C unit, std::size_t count);
    void writeField(const ConversionSpec& spec);

    void convertSigned(const ConversionSpec& spec);
    void convertUnsigned(ConversionSpec spec, std::uint32_t conversion);
    void convertCharacter(const ConversionSpec& spec);
    void convertString(const ConversionSpec& spec);
    void storeCount(const ConversionSpec& spec);
    void convertFloat(const ConversionSpec& spec, std::uint32_t conversion);
    double nextDouble(const ConversionSpec& spec);

    std::vector<C>& m_buffer;  // the caller's zero-filled units
    Arguments& m_arguments;    // the arguments not yet read
    // Stays below the size of a non-empty buffer, and the units from here on are still zero, so
    // the text is terminated at every step.
    std::size_t m_position = 0; // units written so far
    Field m_field;             // the converted text of one directive
};

template <class C>
void Engine<C>::write(const C* units, std::size_t count)
{
    // The test is >= so that a zero unit remains after the text: a buffer of 256 units takes 255
    // and doubles for the next. An empty buffer starts at 256, as doubling 0 would never end.
    while (m_position + count >= m_buffer.size())
        m_buffer.resize(m_buffer.empty() ? 256 : m_buffer.size() * 2, C{});
    // A zero unit ends the copy, so a zero from a %c conversion is not written and m_position
    // counts only the units stored.
    for (std::size_t i = 0; i < count && units[i] != C{}; ++i)
        m_buffer[m_position++] = units[i];
}

template <class C>
void Engine<C>::writeRepeated(C unit, std::size_t count)
{
    Field units(count, unit);
    write(units.data(), units.size());
}

template <class C>
void Engine<C>::writeField(const ConversionSpec& spec)
{
    std::size_t length = m_field.size();
    // A width of -1 means none and must not reach the cast, where it would become huge. A field
    // longer than the width is written whole.
    std::size_t width = spec.width < 0 ? 0 : static_cast<std::size_t>(spec.width);
    if (!spec.left && length < width)
        writeRepeated(fromNarrow<C>(spec.fill), width - length);
    write(m_field.data(), m_field.size());
    if (spec.left && length < width)
        writeRepeated(fromNarrow<C>(' '), width - length);
}

template <class C>
void Engine<C>::convertSigned(const ConversionSpec& spec)
{
    std::int64_t value;
    // Types smaller than int are promoted to int when passed through the ellipsis, so they are
    // read as int and cut back: 300 under hh gives 44.
    switch (spec.size) {
    case SizeChar: value = static_cast<std::int8_t>(va_arg(m_arguments.list, int)); break;
    case SizeShort: value = static_cast<std::int16_t>(va_arg(m_arguments.list, int)); break;
    case SizeLong: value = va_arg(m_arguments.list, long); break;
    case Size64: value = va_arg(m_arguments.list, long long); break;
    default: value = va_arg(m_arguments.list, int); break;
    }
    appendSignedField(m_field, spec, value);
    writeField(spec);
}

// Takes its own copy of spec, because p overrides the precision with 8 to get at least eight
// digits.
template <class C>
void Engine<C>::convertUnsigned(ConversionSpec spec, std::uint32_t conversion)
{
    std::uint64_t value;
    if (conversion == 'p') {
        value = reinterpret_cast<std::uintptr_t>(va_arg(m_arguments.list, void*));
        spec.precision = 8;
        spec.upper = true;
    } else {
        // The cast to the unsigned type precedes the widening, so an int of -1 becomes 4294967295
        // and not 64 one bits.
        switch (spec.size) {
        case SizeChar: value = static_cast<std::uint8_t>(va_arg(m_arguments.list, int)); break;
        case SizeShort: value = static_cast<std::uint16_t>(va_arg(m_arguments.list, int)); break;
        case SizeLong: value = static_cast<unsigned long>(va_arg(m_arguments.list, long)); break;
        case Size64: value = static_cast<unsigned long long>(va_arg(m_arguments.list, long long)); break;
        default: value = static_cast<unsigned>(va_arg(m_arguments.list, int)); break;
        }
    }
    const unsigned base = conversion == 'o' ? 8 : conversion == 'u' ? 10 : 16;
    appendUnsignedField(m_field, spec, value, base);
    writeField(spec);
}

// Precision and size class are not looked at. A zero argument still counts as one unit of the
// field: %5c with 0 writes four blanks and nothing more.
template <class C>
void Engine<C>::convertCharacter(const ConversionSpec& spec)
{
    // As many low bits as a unit holds.
    m_field += cutToUnit<C>(static_cast<std::uint32_t>(va_arg(m_arguments.list, int)));
    writeField(spec);
}

template <class C>
void Engine<C>::convertString(const ConversionSpec& spec)
{
    // The limit is tested before each unit is read, so a source without a final zero can be
    // printed if the precision does not exceed its length. A null source gives an empty field,
    // which is still padded.
    std::size_t limit = spec.precision < 0 ? SIZE_MAX : static_cast<std::size_t>(spec.precision);
    if (spec.size == SizeLong) {
        const char16_t* source = va_arg(m_arguments.list, const char16_t*);
        for (std::size_t i = 0; source != nullptr && i < limit && source[i] != 0; ++i) {
            C unit = fromUtf16<C>(source[i]);
            if (unit == C{})
                break;
            m_field += unit;
        }
    } else {
        const char* source = va_arg(m_arguments.list, const char*);
        for (std::size_t i = 0; source != nullptr && i < limit && source[i] != 0; ++i)
            m_field += fromNarrow<C>(source[i]);
    }
    writeField(spec);
}

template <class C>
void Engine<C>::storeCount(const ConversionSpec& spec)
{
    // The target is written at the width its size class names, so that a
    // count stored through a short or char target stays inside it.
    void* target = va_arg(m_arguments.list, void*);
    if (target == nullptr)
        return;
    long long count = static_cast<long long>(m_position);
    switch (spec.size) {
    case SizeChar: *static_cast<signed char*>(target) = static_cast<signed char>(count); break;
    case SizeShort: *static_cast<short*>(target) = static_cast<short>(count); break;
    case SizeLong: *static_cast<long*>(target) = static_cast<long>(count); break;
    case Size64: *static_cast<long long*>(target) = count; break;
    default: *static_cast<int*>(target) = static_cast<int>(count); break;
    }
}

template <class C>
double Engine<C>::nextDouble(const ConversionSpec& spec)
{
    if (!spec.longDouble)
        return va_arg(m_arguments.list, double);
    // Converting a long double outside double's range is undefined, so such values become
    // infinities first. A NaN fails both comparisons and reaches the cast.
    long double value = va_arg(m_arguments.list, long double);
    if (value > static_cast<long double>(DBL_MAX))
        return HUGE_VAL;
    if (value < -static_cast<long double>(DBL_MAX))
        return -HUGE_VAL;
    return static_cast<double>(value);
}

template <class C>
void Engine<C>::convertFloat(const ConversionSpec& spec, std::uint32_t conversion)
{
    double x = nextDouble(spec);
    if (conversion == 'a')
        appendHexFloatField(m_field, spec, x);
    else
        appendDecimalFloatField(m_field, spec, x, static_cast<char>(conversion));
    writeField(spec);
}

template <class C>
void Engine<C>::run(const C* format)
{
    const C* p = format;
    while (*p != C{}) {
        if (unitCode(*p) != '%') {
            const C* literal = p;
            while (*p != C{} && unitCode(*p) != '%')
                ++p;
            write(literal, static_cast<std::size_t>(p - literal));
            continue;
        }
        // start keeps the place of the percent sign, so that a directive cut off by the end of the
        // format can be written as it stands.
        const C* start = p++;
        if (*p == C{}) {
            write(start, 1);
            return;
        }
        ConversionSpec spec;
        m_field.clear();
        bool done = false;
        // One loop takes flags, width, precision and size until a conversion unit sets done. In
        // %-08.3lx the minus sets left, 0 the fill, 8 the width, .3 the precision, l the size, and
        // x converts.
        while (!done) {
            if (*p == C{}) {
                write(start, static_cast<std::size_t>(p - start));
                return;
            }
            std::uint32_t unit = unitCode(*p++);
            switch (unit) {
            case ' ': spec.space = true; break;
            case '#': spec.alternate = true; break;
            case '+': spec.plus = true; break;
            case '-': spec.left = true; break;
            case '0':
                // Before any width digit a 0 is the fill flag, after one it is a digit: %05d has
                // fill 0 and width 5, %10d has width 10.
                if (!spec.widthGiven)
                    spec.fill = '0';
                else
                    spec.width = saturatedDecimal(spec.width, 0);
                break;
            case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
                spec.width = saturatedDecimal(spec.widthGiven ? spec.width : 0, static_cast<int>(unit - '0'));
                spec.widthGiven = true;
                break;
            case '*': {
                int width = va_arg(m_arguments.list, int);
                if (width < 0) {
                    spec.left = true;
                    width = width == INT_MIN ? INT_MAX : -width;
                }
                spec.width = width;
                spec.widthGiven = true;
                break;
            }
            case '.':
                // A point with no digits means precision 0; a negative one from the argument list
                // means none was given.
                spec.precision = 0;
                if (*p != C{} && unitCode(*p) == '*') {
                    ++p;
                    int precision = va_arg(m_arguments.list, int);
                    spec.precision = precision < 0 ? -1 : precision;
                } else {
                    while (*p != C{} && unitCode(*p) >= '0' && unitCode(*p) <= '9')
                        spec.precision = saturatedDecimal(spec.precision, static_cast<int>(unitCode(*p++) - '0'));
                }
                break;
            case 'h':
                spec.size = spec.size == SizeShort ? SizeChar : SizeShort;
                spec.longDouble = false;
                break;
            case 'l':
                spec.size = spec.size == SizeLong ? Size64 : SizeLong;
                spec.longDouble = false;
                break;
            case 'L':
                // The size makes an integer conversion after L read 64 bits, while longDouble
                // concerns the floating-point ones. The other size letters clear it again, so the
                // last one holds.
                spec.size = Size64;
                spec.longDouble = true;
                break;
            case 'j': case 't': case 'z':
                // intmax_t, ptrdiff_t and size_t are all 64 bits here.
                spec.size = Size64;
                spec.longDouble = false;
                break;
            case 'w':
                spec.size = SizeLong;
                spec.longDouble = false;
                break;
            case '%':
                // p - 1 is the closing percent sign itself; flags and width gathered before it
                // have no effect.
                write(p - 1, 1);
                done = true;
                break;
            case 'd': case 'i':
                convertSigned(spec);
                done = true;
                break;
            case 'X': case 'p':
                spec.upper = true;
                [[fallthrough]];
            case 'u': case 'o': case 'x':
                convertUnsigned(spec, unit);
                done = true;
                break;
            case 'c':
                convertCharacter(spec);
                done = true;
                break;
            case 's':
                convertString(spec);
                done = true;
                break;
            case 'n':
                storeCount(spec);
                done = true;
                break;
            case 'A': case 'E': case 'F': case 'G':
                spec.upper = true;
                convertFloat(spec, unit - 'A' + 'a');
                done = true;
                break;
            case 'a': case 'e': case 'f': case 'g':
                convertFloat(spec, unit);
                done = true;
                break;
            default:
                // Writes from the percent sign up to but not including the unknown unit, which is
                // consumed: %5y gives %5.
                write(start, static_cast<std::size_t>(p - 1 - start));
                done = true;
                break;
            }
        }
    }
}

} // namespace

// The engine reads a copy of the list, so the caller's args stays where it was and the caller
// still ends it. Zero fill is a precondition because write adds no terminator and relies on the
// zeros already there.
template <class C>
void formatTo(std::vector<C>& buffer, const C* format, va_list args)
{
    assert(!buffer.empty() && std::all_of(buffer.begin(), buffer.end(), [](C unit) { return unit == C{}; }));
    Arguments arguments;
    va_copy(arguments.list, args);
    Engine<C>(buffer, arguments).run(format);
    va_end(arguments.list);
}

template void formatTo<char>(std::vector<char>&, const char*, va_list);
template void formatTo<char16_t>(std::vector<char16_t>&, const char16_t*, va_list);
template void formatTo<Char32>(std::vector<Char32>&, const Char32*, va_list);

} // namespace Xtl
