#pragma once

// A byte stream over a host file handle, unbuffered. Opened with the numbered
// parameters of System::Io::BasicStream. In this system it is used as
// Rc::Local<Win32::IoHandle>, a stack object whose counting does nothing.
// It keeps the system's name but lives beside System::Io::File, the other
// stream: it stands on System's streams and paths, and the directory
// iterator stands on it, while Win32's error stands below System.

#include "Lang/TypeName.h"
#include "Platform/FileHandle.h"
#include "System/Io/BasicStream.h"
#include "System/Path.h"

#include <cstdint>

namespace Win32 {

// A caller's record for a positioned transfer: the transfer reads or writes at
// offset and leaves the handle's position where it was.
struct Overlapped {
    std::uint64_t offset = 0; // where the transfer starts
};

class IoHandle : public System::Io::BasicStream<unsigned char> {
public:
    IoHandle() = default; // closed
    IoHandle(const IoHandle&) = delete;
    IoHandle& operator=(const IoHandle&) = delete;

    // Closes the handle and empties the path. Never throws; a closed handle
    // stays closed.
    void close() override;

    // Reads up to size bytes, looping over partial transfers; fewer only at the
    // end of the file. Size 0 returns 0, even when closed.
    // Throws Lang::Exception "IoHandle not open" when closed, "read buffer is
    // NULL" for a null buffer, Win32::Exception when the host fails.
    std::uint32_t read(unsigned char* buffer, std::uint32_t size) override;

    // Writes all size bytes, looping over partial transfers. Size 0 returns 0,
    // even when closed. Throws "IoHandle not open" when closed, Win32::Exception
    // when the host fails (a null buffer among them).
    std::uint32_t write(const unsigned char* buffer, std::uint32_t size) override;

    // Moves the position; origin 0 start, 1 current position, 2 end. Returns the
    // new position: seek(0, 2) is the length. Throws Lang::Exception "File not
    // open" when closed, Win32::Exception for an origin outside 0 to 2 or a
    // position before the start.
    std::int64_t seek(std::int64_t offset, int origin) override;

    // Pushes written data to the device. Throws "IoHandle not open" when closed.
    void flush() override;

    // Sets the length of the file and leaves the position at the new end.
    // Throws "File not open" when closed.
    void setSize(std::uint64_t size) override;

    // Closes the handle; never throws.
    virtual ~IoHandle();

    // As the forms above; with a record, the transfer is positioned by it.
    virtual std::uint32_t read(unsigned char* buffer, std::uint32_t size, Overlapped* overlapped);
    virtual std::uint32_t write(const unsigned char* buffer, std::uint32_t size, Overlapped* overlapped);

    // Opens path. disposition, access and share are numbered as
    // System::Io::BasicStream gives them; share 0 takes an advisory exclusive
    // lock and fails while another holder has one. Access 0 opens for metadata
    // queries only and then needs disposition 3; a creating or truncating
    // disposition also needs write access. The last three parameters have no
    // meaning on this host and are ignored.
    // Throws Lang::Exception "IoHandle already open" when open; Win32::Exception
    // with the host error when the host refuses (EBUSY while another holds the
    // lock; EINVAL for a disposition outside 1 to 5); System::Path::Exception
    // for a path with a drive or network root. A refused open leaves the
    // handle closed.
    virtual void open(const System::Path& path, int disposition, int access, int share,
                      std::uint32_t flagsAndAttributes = 0, const void* securityAttributes = nullptr,
                      const void* templateFile = nullptr);

    virtual bool isOpen() const;

    // The path given to open; empty while closed.
    virtual const System::Path& path() const;

    // The host handle, for host queries about the open file.
    const Platform::FileHandle& hostHandle() const { return m_handle; }

private:
    std::uint32_t doRead(unsigned char* buffer, std::uint32_t size, Overlapped* overlapped);
    std::uint32_t doWrite(const unsigned char* buffer, std::uint32_t size, Overlapped* overlapped);

    System::Path m_path;         // as given to open; empty while closed
    Platform::FileHandle m_handle; // closed while this handle is
};

LANG_TYPE_NAME(IoHandle, "class Win32::IoHandle")

} // namespace Win32
