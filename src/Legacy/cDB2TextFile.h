#pragma once

#include "Lang/Strings.h"

#include <cstdint>

// A legacy text file read whole into memory and handed out line by line.
//
// The path is narrow text with "\" or "/" between segments. The file's last
// segment is found without regard to ASCII case when its exact name does not
// exist (the first match in byte order wins); directory segments are taken as
// written. Files of up to 8,388,608 bytes are read: narrow text as it stands,
// UTF-16 (little-endian with or without its mark, big-endian with its mark)
// turned into narrow text, where a unit that does not decode becomes one zero
// byte. The file is closed before the constructor returns. It is opened as
// openLegacyFile opens it: a symbolic link at its name is not followed and a
// pipe or device there is not waited on, but refused (readFault).
class cDB2TextFile {
public:
    // The largest file that is read.
    static constexpr std::uint32_t maxSize = 0x800000;

    // Windows error codes that m_error takes.
    static constexpr std::uint32_t fileNotFound = 2;   // null or empty path, or no such name
    static constexpr std::uint32_t accessDenied = 5;   // access refused, or the name is a directory
    static constexpr std::uint32_t readFault = 30;     // a link, a pipe or a device, or any other host failure
    static constexpr std::uint32_t generalFailure = 31; // the file is larger than maxSize
    static constexpr std::uint32_t invalidName = 123;  // the path cannot name a host file

    // Reads the file; never throws. The outcome is in m_error.
    explicit cDB2TextFile(const char* path);
    virtual ~cDB2TextFile() = default;

    cDB2TextFile(const cDB2TextFile&) = delete;
    cDB2TextFile& operator=(const cDB2TextFile&) = delete;

    // True exactly when m_error is 0. An empty file is open and has no lines.
    virtual bool isOpen() const;

    // The next line without its line feed and without one carriage return
    // before it; false when the file is not open or no line is left. A text
    // that ends with a line feed has no empty line after it.
    bool readLine(Lang::String& line);

    Lang::String m_text;       // the whole file as narrow text; "" until read
    std::int32_t m_position;   // index in m_text of the next line
    std::uint32_t m_error;     // 0 once read, otherwise one of the codes above
    Lang::String m_path;       // the path as given
};
