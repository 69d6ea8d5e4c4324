#pragma once

#include "Xtl/BasicOstream.h"
#include "Xtl/BasicStringBuffer.h"

#include <ios>
#include <memory>

namespace Xtl {

// An output stream into a string of the encoding policy's units, with the
// line-end translation of Xtl::BasicStringBuffer unless mode has binary.
// The mode is always OR-ed with out.
template <class E, class A = std::allocator<typename E::Unit>>
class BasicOstringStream : public BasicOstream<typename E::Unit> {
public:
    using Unit = typename E::Unit;
    using Buffer = BasicStringBuffer<E, A>;
    using Text = typename Buffer::Text;

    explicit BasicOstringStream(std::ios_base::openmode mode = std::ios_base::out)
        : BasicOstream<Unit>(nullptr), m_buffer(mode | std::ios_base::out)
    {
        this->std::basic_ios<Unit>::rdbuf(&m_buffer);
    }
    ~BasicOstringStream() override = default;

    Buffer* rdbuf() const { return const_cast<Buffer*>(&m_buffer); }

    // A copy of the text written so far.
    Text str() const { return m_buffer.str(); }

private:
    Buffer m_buffer; // the text; installed as the stream's buffer
};

} // namespace Xtl
