#pragma once

#include "Xtl/BasicOstream.h"
#include "Xtl/BasicStringBuffer.h"

#include <ios>
#include <memory>

namespace Xtl {

// An input and output stream over a string of the encoding policy's units.
// Writes are translated as in Xtl::BasicStringBuffer; reads return the units
// as stored.
template <class E, class A = std::allocator<typename E::Unit>>
class BasicStringStream : public BasicIostream<typename E::Unit> {
public:
    using Unit = typename E::Unit;
    using Buffer = BasicStringBuffer<E, A>;
    using Text = typename Buffer::Text;

    explicit BasicStringStream(std::ios_base::openmode mode = std::ios_base::in | std::ios_base::out)
        : BasicIostream<Unit>(nullptr), m_buffer(mode)
    {
        this->std::basic_ios<Unit>::rdbuf(&m_buffer);
    }
    ~BasicStringStream() override = default;

    Buffer* rdbuf() const { return const_cast<Buffer*>(&m_buffer); }

    // A copy of the whole text.
    Text str() const { return m_buffer.str(); }

private:
    Buffer m_buffer; // the text; installed as the stream's buffer
};

} // namespace Xtl
