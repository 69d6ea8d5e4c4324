#pragma once

#include <ostream>
#include <streambuf>
#include <string>

namespace ImportVelkDb {

// The run text's stream buffer: each line written (the system's narrow
// text) goes to the console as UTF-8 (consoleText) when its "\n" is written,
// and the console is flushed, so that the user sees the run as it goes and
// in the order the run writes. A last line without "\n" goes on a flush or
// when the buffer ends.
class ConsoleLineBuffer : public std::streambuf {
public:
    // REQUIRES: console outlives this object.
    explicit ConsoleLineBuffer(std::ostream& console) : m_console(console) {}
    ~ConsoleLineBuffer() override;

    ConsoleLineBuffer(const ConsoleLineBuffer&) = delete;
    ConsoleLineBuffer& operator=(const ConsoleLineBuffer&) = delete;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    void writeOut();

    std::ostream& m_console; // where the lines go
    std::string m_line;      // the line being written, not yet shown
};

} // namespace ImportVelkDb
