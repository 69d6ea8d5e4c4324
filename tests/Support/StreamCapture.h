#pragma once

// Takes over a standard stream for one scope and gives what was written to it.

#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>

namespace Testing {

class StreamCapture {
public:
    explicit StreamCapture(std::ostream& stream) : m_stream(stream), m_saved(stream.rdbuf(m_text.rdbuf())) {}
    ~StreamCapture() { m_stream.rdbuf(m_saved); }
    StreamCapture(const StreamCapture&) = delete;
    StreamCapture& operator=(const StreamCapture&) = delete;

    std::string text() const { return m_text.str(); }

private:
    std::ostream& m_stream;     // the stream taken over
    std::ostringstream m_text;  // what it received
    std::streambuf* m_saved;    // its own buffer
};

} // namespace Testing
