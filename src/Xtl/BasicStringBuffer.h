#pragma once

#include "Lang/Strings.h"
#include "Xtl/UnitCtype.h"

#include <ios>
#include <memory>
#include <streambuf>
#include <string>

namespace Xtl {

// A stream buffer that keeps its whole text in a growable string of the
// encoding policy's units (E::Unit). It stores units as they come and
// converts nothing, except that in text mode (no std::ios_base::binary) a
// line feed is written as carriage return and line feed, and a carriage
// return written alone is dropped. Reading returns the units as stored.
//
// It keeps no get or put area, so that every unit read or written passes
// through its virtual operations and so through the translation above.
//
// Modes: in allows reading, out writing, app sends every write to the end,
// binary turns the translation off. The text only grows: a write in the
// middle overwrites what is there.
template <class E, class A = std::allocator<typename E::Unit>>
class BasicStringBuffer : public std::basic_streambuf<typename E::Unit> {
public:
    using Unit = typename E::Unit;
    using traits_type = std::char_traits<Unit>;
    using int_type = typename traits_type::int_type;
    using pos_type = typename traits_type::pos_type;
    using off_type = typename traits_type::off_type;
    using Text = std::basic_string<Unit, traits_type, A>;

    explicit BasicStringBuffer(std::ios_base::openmode mode) : m_mode(mode) {}
    ~BasicStringBuffer() override = default;

    BasicStringBuffer(const BasicStringBuffer&) = delete;
    BasicStringBuffer& operator=(const BasicStringBuffer&) = delete;

    // A copy of the whole text.
    Text str() const { return m_text; }

protected:
    // Writes one unit, translated. Returns the unit, not_eof for end-of-file
    // (writing nothing), or end-of-file when the mode does not allow writing.
    int_type overflow(int_type unit = traits_type::eof()) override
    {
        if (!(m_mode & std::ios_base::out))
            return traits_type::eof();
        if (traits_type::eq_int_type(unit, traits_type::eof()))
            return traits_type::not_eof(unit);
        putTranslated(traits_type::to_char_type(unit));
        return unit;
    }

    // Writes count units, translated, and returns count (the units taken, not
    // the units stored); 0 when the mode does not allow writing.
    std::streamsize xsputn(const Unit* units, std::streamsize count) override
    {
        if (!(m_mode & std::ios_base::out) || count <= 0)
            return 0;
        for (std::streamsize i = 0; i < count; ++i)
            putTranslated(units[i]);
        return count;
    }

    // The unit at the read position, or end-of-file at the end of the text or
    // when the mode does not allow reading.
    int_type underflow() override
    {
        if (!(m_mode & std::ios_base::in) || m_read >= m_text.size())
            return traits_type::eof();
        return traits_type::to_int_type(m_text[m_read]);
    }

    // As underflow, and moves the read position past the unit.
    int_type uflow() override
    {
        const int_type unit = underflow();
        if (!traits_type::eq_int_type(unit, traits_type::eof()))
            ++m_read;
        return unit;
    }

    // Moves the read position back one unit and stores the given unit there.
    // Fails (end-of-file) for end-of-file, at the start of the text, or when
    // the mode does not allow reading.
    int_type pbackfail(int_type unit = traits_type::eof()) override
    {
        if (!(m_mode & std::ios_base::in) || m_read == 0 || traits_type::eq_int_type(unit, traits_type::eof()))
            return traits_type::eof();
        --m_read;
        m_text[m_read] = traits_type::to_char_type(unit);
        return unit;
    }

    // Sets the read position (which has in), the write position (which has
    // out) or both to a place from 0 to the text's length, counted from the
    // beginning, from the end, or, for exactly one of the two positions, from
    // where it is. Returns the new position, or -1 leaving both unchanged.
    // An offset of -1 is an ordinary step back (from the end or from where the
    // position is), not a failure marker.
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override
    {
        const auto both = std::ios_base::in | std::ios_base::out;
        const auto selected = which & both;
        const auto length = static_cast<off_type>(m_text.size());
        off_type target;
        if (selected == std::ios_base::openmode())
            return failed();
        if (direction == std::ios_base::beg) {
            target = offset;
        } else if (direction == std::ios_base::end) {
            if (offset > 0 || offset < -length)
                return failed();
            target = length + offset;
        } else if (direction == std::ios_base::cur && selected != both) {
            const auto current = static_cast<off_type>(selected == std::ios_base::in ? m_read : m_write);
            if (offset < -current || offset > length - current)
                return failed();
            target = current + offset;
        } else {
            return failed();
        }
        if (target < 0 || target > length)
            return failed();
        if (selected & std::ios_base::in)
            m_read = static_cast<std::size_t>(target);
        if (selected & std::ios_base::out)
            m_write = static_cast<std::size_t>(target);
        return pos_type(target);
    }

    pos_type seekpos(pos_type position, std::ios_base::openmode which) override
    {
        return seekoff(off_type(position), std::ios_base::beg, which);
    }

private:
    static pos_type failed() { return pos_type(off_type(-1)); }

    void putTranslated(Unit unit)
    {
        if (!(m_mode & std::ios_base::binary)) {
            if (traits_type::eq(unit, static_cast<Unit>(13)))
                return;
            if (traits_type::eq(unit, static_cast<Unit>(10)))
                put(static_cast<Unit>(13));
        }
        put(unit);
    }

    void put(Unit unit)
    {
        if (m_mode & std::ios_base::app)
            m_write = m_text.size();
        if (m_write == m_text.capacity())
            m_text.reserve(2 * m_text.capacity());
        if (m_write == m_text.size())
            m_text.push_back(unit);
        else
            m_text[m_write] = unit;
        ++m_write;
    }

    std::ios_base::openmode m_mode; // in, out, app, binary
    Text m_text;                    // the whole content
    std::size_t m_read = 0;         // index of the next unit to read
    std::size_t m_write = 0;        // index at which the next unit is written
};

} // namespace Xtl
