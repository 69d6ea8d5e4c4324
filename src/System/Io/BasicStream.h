#pragma once

// The byte stream that files and handles implement and the storage engine
// holds its block files through.
//
// Open parameters, shared by every implementation's open (the numbering is the
// system's own and appears in callers as plain numbers):
//   disposition 1 create new, 2 create always, 3 open existing,
//               4 open always, 5 truncate existing;
//   access      1 read, 2 write, 3 read and write;
//   share       1 others may read, 2 others may write, 3 both,
//               any other value (0) exclusive.

#include "Lang/TypeName.h"
#include "Rc/IRefCount.h"

#include <cstdint>
#include <string>

namespace System::Io {

enum Disposition : int {
    createNew = 1,
    createAlways = 2,
    openExisting = 3,
    openAlways = 4,
    truncateExisting = 5,
};

enum Access : int {
    accessRead = 1,
    accessWrite = 2,
    accessReadWrite = 3,
};

enum Share : int {
    shareNone = 0,
    shareRead = 1,
    shareWrite = 2,
    shareReadWrite = 3,
};

// Origins of seek.
enum SeekOrigin : int {
    seekBegin = 0,
    seekCurrent = 1,
    seekEnd = 2,
};

template <class T>
class BasicStream : public Rc::IRefCount {
public:
    // Closes the stream. Never throws; closing a closed stream does nothing.
    virtual void close() = 0;

    // Reads up to size elements into buffer; returns how many were read
    // (fewer only at the end of the stream).
    virtual std::uint32_t read(T* buffer, std::uint32_t size) = 0;

    // Writes size elements from buffer; returns how many were written.
    virtual std::uint32_t write(const T* buffer, std::uint32_t size) = 0;

    // Moves to offset from origin (seekBegin, seekCurrent, seekEnd); returns
    // the new position. seek(0, seekEnd) gives the length.
    virtual std::int64_t seek(std::int64_t offset, int origin) = 0;

    // Pushes buffered data to the operating system.
    virtual void flush() = 0;

    // Sets the stream's length.
    virtual void setSize(std::uint64_t size) = 0;

protected:
    BasicStream() = default;
    BasicStream(const BasicStream&) = default;
    BasicStream& operator=(const BasicStream&) = default;
    ~BasicStream() = default; // destroyed through the counted form
};

template <class T>
std::string typeNameOf(Lang::TypeTag<BasicStream<T>>)
{
    return "class System::Io::BasicStream<" + Lang::templateArgumentName<T>() + ">";
}

} // namespace System::Io
