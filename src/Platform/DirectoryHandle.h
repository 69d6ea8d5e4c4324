#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Platform {

// What one name in a directory is, the name itself and not what a symbolic
// link it may be points at.
struct EntryStatus {
    enum Kind { Missing, Regular, Directory, Link, Other };

    Kind kind = Missing;         // Missing when the name is free
    std::uint64_t links = 0;     // the file's names (hard links)
    unsigned mode = 0;           // its permission bits (07777)
    unsigned group = 0;          // its group id
    unsigned owner = 0;          // its owner's user id
    bool ownedByProcess = false; // its owner is the process's effective user
    std::uint64_t size = 0;      // its length in bytes
    std::uint64_t device = 0;    // with inode, tells the file from every other
    std::uint64_t inode = 0;
    std::int64_t modifiedSeconds = 0;     // when its bytes were last written
    std::uint32_t modifiedNanoseconds = 0;

    bool isSameFile(const EntryStatus& other) const noexcept
    {
        return kind != Missing && device == other.device && inode == other.inode;
    }
};

// Called before each call of a DirectoryHandle that changes or syncs what
// the disk holds, for a test that stops a run at any of them; null (the
// default): nothing.
using ChangeHook = void (*)();
void setChangeHook(ChangeHook hook) noexcept;

// The host calls that some hosts lack or refuse, and the renames, for a
// test that makes one fail as such a host does, or changes a name just
// before one runs.
enum class HostCall { RenameNoReplace, RenameExchange, Rename, Link, Unlink };

// Called before each of those calls with the name it acts on (the source
// of a rename or link); a result other than 0 makes the call fail with that
// error without running. Null (the default): every call runs.
using CallHook = int (*)(HostCall call, const std::string& name);
void setCallHook(CallHook hook) noexcept;

// The moves a host offers in one directory.
struct MoveCalls {
    bool noReplace = false; // a rename that keeps a taken name
    bool exchange = false;  // a swap of two names
    bool link = false;      // second names
};

// File times as a file system keeps them whose times tick every grain
// nanoseconds (1, the default, to 1000000000), for a test of a file system
// coarser than the one it runs on.
void setTimeGrain(std::uint32_t grain) noexcept;

// The status of the file open at the descriptor fd; 0 or the host error.
int descriptorStatus(int fd, EntryStatus& status) noexcept;

// An open descriptor of one host directory. Every call on a name works
// relative to it and follows no symbolic link in the name, so that what
// others plant in the directory cannot aim a call anywhere else. Calls
// return 0 on success, else the host error number.
class DirectoryHandle {
public:
    DirectoryHandle() = default;
    ~DirectoryHandle(); // closes

    DirectoryHandle(const DirectoryHandle&) = delete;
    DirectoryHandle& operator=(const DirectoryHandle&) = delete;

    // Opens the directory of that host name (UTF-8; empty: the working
    // directory), following links on the way as any path does, for work on
    // its names only: a directory one may write but not list opens too.
    // REQUIRES: not open.
    int openForNames(const std::string& hostName) noexcept;

    // Opens the directory name in parent for reading, listing and locking;
    // ELOOP or ENOTDIR when the name is a link or no directory.
    // REQUIRES: not open.
    int openInside(const DirectoryHandle& parent, const std::string& name) noexcept;

    bool isOpen() const noexcept { return m_fd >= 0; }
    void close() noexcept;

    // Takes the directory's exclusive advisory lock without waiting
    // (EWOULDBLOCK while another holds it); it ends when the handle is closed
    // or the process ends, however it ends. REQUIRES: opened by openInside.
    int lock() noexcept;

    // Whether the directory has lost its name since it was opened.
    bool isRemoved() const noexcept;

    // The status of the directory itself, or of name in it (kind Missing,
    // with 0, when there is no such name).
    int status(EntryStatus& status) const noexcept;
    int status(const std::string& name, EntryStatus& status) const noexcept;

    // 0 when the process, as its effective user, may look up names in the
    // directory and, with write, make, rename and remove them too; else
    // the host error (EACCES, EROFS for a read-only file system).
    int access(bool write) const noexcept;

    // The names in the directory, "." and ".." left out. REQUIRES: opened by
    // openInside.
    int names(std::vector<std::string>& names) const noexcept;

    int makeDirectory(const std::string& name, unsigned mode) const noexcept;
    int removeFile(const std::string& name) const noexcept;
    int removeDirectory(const std::string& name) const noexcept; // when empty

    // Gives the entry name the name toName in to, replacing a file there.
    int rename(const std::string& name, const DirectoryHandle& to, const std::string& toName) const noexcept;

    // As rename, but only while toName in to is free (EEXIST otherwise).
    // Where the host has no such rename (the call is missing or filtered,
    // or the file system does not know it), the file gets its new name as a
    // second name, which is never given to a taken name, and then loses the
    // old one; when it cannot lose it, the new name goes again. Where the
    // host has neither, EOPNOTSUPP and nothing moved.
    int renameToFree(const std::string& name, const DirectoryHandle& to, const std::string& toName) const noexcept;

    // Swaps the entries name and toName in to, which must both exist;
    // EOPNOTSUPP, nothing moved, where the host has no such rename.
    int exchange(const std::string& name, const DirectoryHandle& to, const std::string& toName) const noexcept;

    // What the host offers for moves here, learned by trying each call on
    // two empty files of its own made at the names first and second (free
    // or left by an earlier try), which are removed again. 0 or the host
    // error of a call that failed for another reason than its absence.
    int probeMoves(const std::string& first, const std::string& second, MoveCalls& offered) const noexcept;

    // Gives the file name a second name toName in to, which must be free.
    int link(const std::string& name, const DirectoryHandle& to, const std::string& toName) const noexcept;

    // Makes the file name, which must be free, with mode 0600, holding bytes,
    // and pushes it to the device.
    int writeNewFile(const std::string& name, const std::string& bytes) const noexcept;

    // Gives name a file of mode 0600 holding bytes, whole or not at all: the
    // bytes go to the file temporaryName (emptied first), which is pushed to
    // the device and then renamed to name, and the directory is synced. A
    // failure leaves name as it was; temporaryName may remain.
    int writeWholeFile(const std::string& name, const std::string& temporaryName,
                       const std::string& bytes) const noexcept;

    // The bytes of the regular file name, when it holds at most limit bytes
    // (EFBIG otherwise).
    int readFile(const std::string& name, std::size_t limit, std::string& bytes) const noexcept;

    // Pushes the regular file name's data to the device.
    int syncFile(const std::string& name) const noexcept;

    // Gives the regular file name the permission bits mode and the group,
    // and no access control entries beyond them; where the process may not
    // give that group, the file keeps the one it has and gets the bits
    // modeWithoutGroup instead.
    int changeAccess(const std::string& name, unsigned mode, unsigned group, unsigned modeWithoutGroup) const noexcept;

    // Gives the file name (not followed when it is a link) the present time
    // as the time of its last write.
    int touch(const std::string& name) const noexcept;

    // Pushes the directory's names to the device; EACCES when the directory
    // cannot be read.
    int sync() const noexcept;

    // Pushes everything of the file system the directory lies on to the
    // device: what a directory that cannot be read to sync it needs.
    // REQUIRES: opened by openInside.
    int syncFileSystem() const noexcept;

    // The directory's descriptor, -1 while closed, for host calls relative
    // to it; the handle keeps owning it.
    int descriptor() const noexcept { return m_fd; }

private:
    int m_fd = -1; // the directory's descriptor, -1 while closed
};

} // namespace Platform
