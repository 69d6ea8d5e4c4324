#pragma once

// A byte stream over a buffered host file stream: the form in which the
// storage engine keeps its block files. Created as Rc::Heap<System::Io::File>.

#include "Lang/TypeName.h"
#include "Platform/BufferedFile.h"
#include "System/Io/BasicStream.h"
#include "System/Io/OpenRefused.h"
#include "System/Path.h"

#include <cstdint>
#include <string>

namespace System::Io {

// Bit 0 of the flag word of File::open: writes go to the end of the file.
constexpr std::uint32_t appendFlag = 0x1;

class File : public BasicStream<unsigned char> {
public:
    File() = default; // closed: empty path, mode 0
    ~File();          // closes
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens path with a disposition, an access value and a share value as
    // BasicStream numbers them, and flags (appendFlag). Checks, in order:
    //   already open: Lang::Exception "File already open";
    //   access not 1, 2 or 3, or access 1 with disposition 2 (which could not
    //   open what it deletes): "Illegal Open Mode", before anything is deleted;
    //   then verifyOpenRequirements (which may delete, for disposition 2).
    // Disposition 1 creates in one exclusive step ("File: <path> already
    // exists." also when the name appears meanwhile); only dispositions 2 and 5
    // truncate (never with appendFlag or access 1): an existing file opened
    // otherwise is kept and written in place. Share 0 takes an advisory
    // exclusive lock; the other share values take none. A host refusal throws
    // OpenRefused "Failed to Open File " + the quoted name, with the host
    // error (EACCES while another holds the lock). The messages name the
    // file shown (its name as the user knows it); empty: the narrow path. A
    // path with a drive or network root throws System::Path::Exception. A
    // refused open leaves the file closed; a file deleted for disposition 2
    // stays deleted.
    void open(const Path& path, int disposition, int access, int share, std::uint32_t flags = 0,
              const std::string& shown = {});

    // Opens path's file name inside folder in the same way and with the same
    // messages, following no link and never waiting on a special file: a
    // name that is a link or no regular file is refused ("Failed to Open
    // File ..."), and the checks and the deletion of disposition 2 work on
    // the name in folder. path names the file in getters, and in messages
    // unless shown is given. REQUIRES: path has a file name.
    void open(const Platform::DirectoryHandle& folder, const Path& path, int disposition, int access, int share,
              std::uint32_t flags = 0, const std::string& shown = {});

    // Opens a new temporary file for reading and writing, created exclusively
    // with mode 0600 under a new name from System::FileSystem::getTempFileName
    // (one retry with another name when the first is taken); it is removed
    // when closed. mode() stays as it was. Throws "File already open", or
    // Lang::ErrnoException "Failed to open temp file" with the host error.
    void openTemp();

    // Closes; a temporary file is removed. Never throws.
    void close() override;

    // Reads up to size bytes; a short count is the end of the file. Size 0
    // returns 0 even when closed. Throws "file is not open", "read buffer is
    // NULL", or Lang::ErrnoException "fread failed" (without a location) when
    // nothing was read and the stream failed.
    std::uint32_t read(unsigned char* buffer, std::uint32_t size) override;

    // Writes size bytes into the stream's buffer. Size 0 returns 0 even when
    // closed. Throws "file is not open", "write buffer is NULL", or
    // Lang::ErrnoException "fwrite failed" when nothing was written and the
    // stream failed. A shorter count leaves its cause in errno.
    std::uint32_t write(const unsigned char* buffer, std::uint32_t size) override;

    // read and write at byte offset, in one host call, bypassing the
    // stream's buffer (the whole transfer is the buffer): the position is
    // neither used nor moved, and size() counts what was written. Writing
    // past the end extends the file. Size 0 returns 0 even when closed.
    // Throws as read and write do, the host failure named by its call:
    // Lang::ErrnoException "pread failed" (without a location) or "pwrite
    // failed".
    std::uint32_t readAt(unsigned char* buffer, std::uint32_t size, std::uint64_t offset);
    std::uint32_t writeAt(const unsigned char* buffer, std::uint32_t size, std::uint64_t offset);

    // Moves the position (origin 0 start, 1 current, 2 end); returns the new
    // position. Throws "file is not open", "seek failed", or
    // Lang::ErrnoException "failed to get file position".
    std::int64_t seek(std::int64_t offset, int origin) override;

    // Hands the buffered data to the host. Throws "file is not open", "fflush failed".
    void flush() override;

    // Flushes and pushes the data to the device, so that a write the host
    // refuses only then (a full disk) is reported. Throws "file is not
    // open", Lang::ErrnoException "Failed to sync file" with the host error.
    virtual void sync();

    // Does nothing for a file.
    void setSize(std::uint64_t size) override;

    virtual bool isOpen() const;

    // The stream's end-of-file indicator. Throws "file is not open".
    virtual bool eof() const;

    // The size of the open file on disk; data still in the stream's buffer
    // is not counted. Throws Lang::ErrnoException "Failed to get file size"
    // when the host cannot tell. A closed file fails as
    // System::FileSystem::getFileSize does for an empty path.
    virtual std::uint64_t size() const;

    // The access value of the last open; 0 when new or closed.
    virtual std::int32_t mode() const;

private:
    // The refusals of both opens that come before any host call.
    void checkOpenRequest(int disposition, int access) const;
    // The result of the host's open: its refusals (naming the file shown),
    // or the file taken as open.
    void adoptOpened(int error, const Path& path, const std::string& shown, int disposition, int access);

    Path m_path;                // as opened; empty while closed
    std::int32_t m_mode = 0;    // access value of the last open, 0 after close
    Platform::BufferedFile m_file; // the host stream, closed while this file is
};

// The checks of open that depend on the disposition:
//   1: an existing path (the empty path among them) throws "File: " + name
//      + " already exists.";
//   2: an existing file is deleted (a failure to delete throws there);
//   3 and 5: unless the path is an existing file, throws "File: " + name +
//      " does not exist.";
//   others: nothing.
// The name is shown, or the narrow path when shown is empty.
void verifyOpenRequirements(const Path& path, int disposition, const std::string& shown = {});

// The stream mode text for access and flags ("rb", "ab", "wb", "wb+", "ab+",
// "rb+"); access 3 without appendFlag gives "rb+" for an existing path unless
// the disposition is 5. Throws Lang::Exception "Illegal Open Mode" for an
// access value other than 1, 2 or 3.
std::string buildModeString(const Path& path, int disposition, int access, std::uint32_t flags);

LANG_TYPE_NAME(File, "class System::Io::File")

} // namespace System::Io
