/*
 * Does file system work relative to one open directory descriptor, m_fd, so the directory's own
 * path is resolved only when the handle is opened. Methods that alter or sync the disk run the
 * change hook through changing; renames, links and file removals also ask the call hook, which can
 * make them fail. Moves a host may lack go through renameat2: renameToFree falls back to link and
 * unlink, exchange reports EOPNOTSUPP, and probeMoves finds out which calls work. New contents are
 * written through fillAndClose, and existing files are opened through openRegular, which turns
 * away whatever is not a regular file.
 */
#include "Platform/DirectoryHandle.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Platform {
namespace {

// The hooks and the grain are shared by all handles in the process; being atomic, they can be set
// in one thread while another reads them.
std::atomic<ChangeHook> changeHook{nullptr};
std::atomic<CallHook> callHook{nullptr};
std::atomic<std::uint32_t> timeGrain{1};

// Before each call that changes or syncs what the disk holds.
void changing() noexcept
{
    // Loaded once into a local, so a hook set to null between the test and the call cannot lead to
    // a call through null.
    if (const ChangeHook hook = changeHook.load())
        hook();
}

// 0 when the host call may run, else the error a test makes it fail with.
int injected(HostCall call, const std::string& name) noexcept
{
    const CallHook hook = callHook.load();
    return hook ? hook(call, name) : 0;
}

int renameWith(int from, const std::string& name, int to, const std::string& toName, unsigned flags,
               HostCall call) noexcept
{
    // An injected error returns before the host call, so the disk stays as it was.
    if (const int error = injected(call, name))
        return error;
    return ::renameat2(from, name.c_str(), to, toName.c_str(), flags) == 0 ? 0 : errno;
}

int linkAt(int from, const std::string& name, int to, const std::string& toName) noexcept
{
    if (const int error = injected(HostCall::Link, name))
        return error;
    // With flags 0, linkat gives the second name to a symbolic link itself, not to the file it
    // points at.
    return ::linkat(from, name.c_str(), to, toName.c_str(), 0) == 0 ? 0 : errno;
}

int unlinkFile(int directory, const std::string& name) noexcept
{
    if (const int error = injected(HostCall::Unlink, name))
        return error;
    return ::unlinkat(directory, name.c_str(), 0) == 0 ? 0 : errno;
}

// Whether renameat2 failed for want of the call (missing, or filtered) or
// of the flag in the file system.
bool lacksRename(int error) noexcept
{
    // Any other error, such as EEXIST for a taken name, is the host's answer about this very move
    // and goes to the caller unchanged.
    return error == ENOSYS || error == EPERM || error == EINVAL;
}

int openRetrying(int directory, const char* name, int flags, mode_t mode = 0) noexcept
{
    int fd;
    do {
        // O_CLOEXEC keeps the descriptor from passing to a program the process starts. mode counts
        // only when flags create a file.
        fd = ::openat(directory, name, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

void fill(const struct stat& info, EntryStatus& status) noexcept
{
    if (S_ISREG(info.st_mode))
        status.kind = EntryStatus::Regular;
    else if (S_ISDIR(info.st_mode))
        status.kind = EntryStatus::Directory;
    else if (S_ISLNK(info.st_mode))
        status.kind = EntryStatus::Link;
    else
        status.kind = EntryStatus::Other;
    status.links = info.st_nlink;
    // Drops the file type and keeps the permission, set-id and sticky bits: 0100644 becomes 0644.
    status.mode = info.st_mode & 07777;
    status.group = info.st_gid;
    status.owner = info.st_uid;
    status.ownedByProcess = info.st_uid == ::geteuid();
    status.size = static_cast<std::uint64_t>(info.st_size);
    status.device = info.st_dev;
    status.inode = info.st_ino;
    status.modifiedSeconds = info.st_mtim.tv_sec;
    const auto nanoseconds = static_cast<std::uint32_t>(info.st_mtim.tv_nsec);
    // Rounds down to a multiple of the grain: with a grain of 1000000, 123456789 becomes
    // 123000000; with 1 the value is unchanged.
    status.modifiedNanoseconds = nanoseconds - nanoseconds % timeGrain.load();
}

// The regular file name in directory, opened for reading without following
// a link and without waiting on a special file; -1 with errno otherwise.
int openRegular(int directory, const std::string& name) noexcept
{
    const int fd = openRetrying(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        // The reason is kept in a local across close, which may overwrite errno, and put back for
        // the caller to read.
        const int error = S_ISREG(info.st_mode) ? errno : EINVAL;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

} // namespace

void setChangeHook(ChangeHook hook) noexcept
{
    changeHook.store(hook);
}

void setCallHook(CallHook hook) noexcept
{
    callHook.store(hook);
}

void setTimeGrain(std::uint32_t grain) noexcept
{
    // A grain of 0 would make fill divide by zero, so it counts as 1.
    timeGrain.store(grain == 0 ? 1 : grain);
}

int descriptorStatus(int fd, EntryStatus& status) noexcept
{
    status = EntryStatus{};
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return errno;
    fill(info, status);
    return 0;
}

DirectoryHandle::~DirectoryHandle()
{
    close();
}

int DirectoryHandle::openForNames(const std::string& hostName) noexcept
{
    // Opening over a live descriptor would lose it without closing it.
    if (m_fd >= 0)
        return EBUSY;
    // O_PATH needs no read permission on the directory, but flock, fsync and syncfs refuse such a
    // descriptor; this is why lock and syncFileSystem require openInside, and why sync opens the
    // directory again.
    m_fd = openRetrying(AT_FDCWD, hostName.empty() ? "." : hostName.c_str(), O_PATH | O_DIRECTORY);
    return m_fd >= 0 ? 0 : errno;
}

int DirectoryHandle::openInside(const DirectoryHandle& parent, const std::string& name) noexcept
{
    if (m_fd >= 0)
        return EBUSY;
    m_fd = openRetrying(parent.m_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    return m_fd >= 0 ? 0 : errno;
}

void DirectoryHandle::close() noexcept
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

int DirectoryHandle::lock() noexcept
{
    int locked;
    do {
        // flock ties the lock to this opening of the directory, so a second handle on the same
        // directory is refused even within one process.
        locked = ::flock(m_fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    return locked == 0 ? 0 : errno;
}

bool DirectoryHandle::isRemoved() const noexcept
{
    struct stat info {};
    // A removed directory that is still open has a link count of 0. One that was merely renamed
    // keeps its count and is not reported; a failing fstat counts as removed.
    return ::fstat(m_fd, &info) != 0 || info.st_nlink == 0;
}

int DirectoryHandle::status(EntryStatus& status) const noexcept
{
    return descriptorStatus(m_fd, status);
}

int DirectoryHandle::status(const std::string& name, EntryStatus& status) const noexcept
{
    status = EntryStatus{};
    struct stat info {};
    // A free name is an answer, not a failure: status was reset above, so its kind is already
    // Missing.
    if (::fstatat(m_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : errno;
    fill(info, status);
    return 0;
}

int DirectoryHandle::access(bool write) const noexcept
{
    // AT_EACCESS checks the effective user, whereas the call would otherwise check the real one.
    // Search permission is asked for in both cases, since without it no name in the directory can
    // be reached.
    return ::faccessat(m_fd, ".", write ? W_OK | X_OK : X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

int DirectoryHandle::names(std::vector<std::string>& names) const noexcept
{
    // The directory is opened anew instead of duplicating m_fd: a duplicate shares the read
    // position, so a second listing would start where the first one ended.
    names.clear();
    // The listing owns and closes its own descriptor.
    const int fd = openRetrying(m_fd, ".", O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return errno;
    DIR* listing = ::fdopendir(fd);
    if (listing == nullptr) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    int error = 0;
    try {
        // readdir returns null both at the end and on failure; only an errno zeroed before each
        // call tells the two apart.
        errno = 0;
        while (const dirent* entry = ::readdir(listing)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
            errno = 0;
        }
        error = errno;
    } catch (...) {
        // emplace_back can run out of memory, and an exception leaving this noexcept method would
        // end the process.
        error = ENOMEM;
    }
    ::closedir(listing);
    return error;
}

int DirectoryHandle::makeDirectory(const std::string& name, unsigned mode) const noexcept
{
    changing();
    return ::mkdirat(m_fd, name.c_str(), static_cast<mode_t>(mode)) == 0 ? 0 : errno;
}

int DirectoryHandle::removeFile(const std::string& name) const noexcept
{
    changing();
    return unlinkFile(m_fd, name);
}

int DirectoryHandle::removeDirectory(const std::string& name) const noexcept
{
    changing();
    return ::unlinkat(m_fd, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

int DirectoryHandle::rename(const std::string& name, const DirectoryHandle& to, const std::string& toName) const noexcept
{
    changing();
    // Uses plain renameat, which needs no flags, so this move also works where renameat2 is
    // lacking.
    if (const int error = injected(HostCall::Rename, name))
        return error;
    return ::renameat(m_fd, name.c_str(), to.m_fd, toName.c_str()) == 0 ? 0 : errno;
}

int DirectoryHandle::renameToFree(const std::string& name, const DirectoryHandle& to,
                                  const std::string& toName) const noexcept
{
    changing();
    const int renameError = renameWith(m_fd, name, to.m_fd, toName, RENAME_NOREPLACE, HostCall::RenameNoReplace);
    // Success and real refusals such as EEXIST end here; only an error that may mean a lacking
    // call goes on to the link.
    if (!lacksRename(renameError))
        return renameError;
    // A second name is never given to a taken name either.
    changing();
    // When both calls are lacking the answer is EOPNOTSUPP: ENOSYS from the rename and EPERM from
    // the link give that. EPERM from both stays EPERM, since it may be a plain refusal of
    // permission.
    if (const int error = linkAt(m_fd, name, to.m_fd, toName))
        return renameError != EPERM && (error == EPERM || error == EOPNOTSUPP) ? EOPNOTSUPP : error;
    changing();
    const int error = unlinkFile(m_fd, name);
    if (error != 0) {
        // A file left with both names would stand at a name that was free
        // before: the new name goes again, while it is this file's.
        EntryStatus from;
        EntryStatus moved;
        // Device and inode are compared so that a file someone else has put at toName in the
        // meantime is not removed.
        if (status(name, from) == 0 && to.status(toName, moved) == 0 && moved.isSameFile(from)) {
            changing();
            unlinkFile(to.m_fd, toName);
        }
    }
    return error;
}

int DirectoryHandle::exchange(const std::string& name, const DirectoryHandle& to,
                              const std::string& toName) const noexcept
{
    changing();
    // There is no fallback as in renameToFree: a swap done in several steps would show others a
    // state in between.
    const int error = renameWith(m_fd, name, to.m_fd, toName, RENAME_EXCHANGE, HostCall::RenameExchange);
    return lacksRename(error) ? EOPNOTSUPP : error;
}

int DirectoryHandle::link(const std::string& name, const DirectoryHandle& to, const std::string& toName) const noexcept
{
    changing();
    return linkAt(m_fd, name, to.m_fd, toName);
}

// The three trials build on one another. A file made at first is renamed to second; if that works,
// first is free again, otherwise second still is. The link then goes from the taken name to the
// free one, and finally a separate file is made at the free name so that the exchange has two
// files to swap. A call that is merely lacking leaves its flag false and the probe goes on.
int DirectoryHandle::probeMoves(const std::string& first, const std::string& second,
                                MoveCalls& offered) const noexcept
{
    offered = MoveCalls{};
    // An empty file of the probe's own at name, in place of one an earlier
    // try left.
    const auto make = [&](const std::string& name) {
        changing();
        // ENOENT is fine here: there was nothing left over to remove.
        if (const int error = unlinkFile(m_fd, name); error != 0 && error != ENOENT)
            return error;
        changing();
        const int fd = openRetrying(m_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, S_IRUSR | S_IWUSR);
        if (fd < 0)
            return errno;
        ::close(fd);
        return 0;
    };
    const auto removeBoth = [&] {
        for (const std::string* name : {&first, &second}) {
            changing();
            if (const int error = unlinkFile(m_fd, *name); error != 0 && error != ENOENT)
                return error;
        }
        return 0;
    };
    int error = removeBoth();
    if (error == 0)
        error = make(first);
    if (error != 0)
        return error;
    changing();
    error = renameWith(m_fd, first, m_fd, second, RENAME_NOREPLACE, HostCall::RenameNoReplace);
    if (error != 0 && !lacksRename(error))
        return error;
    // After a successful rename the file stands at second and first is free; after a lacking one
    // it is the other way round. The link trial needs to know which is which.
    offered.noReplace = error == 0;
    const std::string& made = offered.noReplace ? second : first;
    const std::string& free = offered.noReplace ? first : second;
    changing();
    error = linkAt(m_fd, made, m_fd, free);
    if (error != 0 && error != EPERM && error != EOPNOTSUPP)
        return error;
    // If the link worked, both names now belong to one file; make removes the free name before
    // creating a new file there, so the exchange gets two different inodes.
    offered.link = error == 0;
    // Two names of one file swap as a no-op on some hosts: two files.
    if ((error = make(free)) != 0)
        return error;
    changing();
    error = renameWith(m_fd, first, m_fd, second, RENAME_EXCHANGE, HostCall::RenameExchange);
    if (error != 0 && !lacksRename(error))
        return error;
    offered.exchange = error == 0;
    return removeBoth();
}

namespace {

// Writes bytes to the new descriptor fd, pushes them to the device and
// closes it; 0 or the host error number.
int fillAndClose(int fd, const std::string& bytes) noexcept
{
    int error = 0;
    // write may take fewer bytes than asked, so the loop goes on from done: of 1000 bytes with 600
    // taken, the next call offers the remaining 400. EINTR tries again. Empty bytes skip the loop,
    // and the new file is still synced.
    for (std::size_t done = 0; done < bytes.size() && error == 0;) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote > 0)
            done += static_cast<std::size_t>(wrote);
        else if (wrote < 0 && errno != EINTR)
            error = errno;
    }
    changing();
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    ::close(fd);
    return error;
}

} // namespace

int DirectoryHandle::writeNewFile(const std::string& name, const std::string& bytes) const noexcept
{
    changing();
    // O_EXCL makes the host refuse a name that is already taken, a symbolic link included, in the
    // same step that creates the file.
    const int fd = openRetrying(m_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return errno;
    return fillAndClose(fd, bytes);
}

int DirectoryHandle::writeWholeFile(const std::string& name, const std::string& temporaryName,
                                    const std::string& bytes) const noexcept
{
    changing();
    const int fd = openRetrying(m_fd, temporaryName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW,
                                S_IRUSR | S_IWUSR);
    if (fd < 0)
        return errno;
    // The bytes must reach the device before the rename; otherwise a crash could leave name
    // pointing at a file whose data was never stored.
    if (const int error = fillAndClose(fd, bytes))
        return error;
    if (const int error = rename(temporaryName, *this, name))
        return error;
    // The rename itself lasts through a crash only once the directory has been synced.
    return sync();
}

int DirectoryHandle::readFile(const std::string& name, std::size_t limit, std::string& bytes) const noexcept
{
    bytes.clear();
    const int fd = openRegular(m_fd, name);
    if (fd < 0)
        return errno;
    int error = 0;
    char buffer[512];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            break;
        }
        // Checked before appending, so bytes never grows past limit: with a limit of 600 and a
        // file of 700, the first 512 bytes are kept and the next 188 give EFBIG. A file of exactly
        // limit bytes passes. On an error, bytes may hold the part read so far.
        if (bytes.size() + static_cast<std::size_t>(got) > limit) {
            error = EFBIG;
            break;
        }
        try {
            bytes.append(buffer, static_cast<std::size_t>(got));
        } catch (...) {
            error = ENOMEM;
            break;
        }
    }
    ::close(fd);
    return error;
}

int DirectoryHandle::syncFile(const std::string& name) const noexcept
{
    const int fd = openRegular(m_fd, name);
    if (fd < 0)
        return errno;
    changing();
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

// Works on one descriptor throughout, so all steps reach the same file even if name is given to
// another meanwhile. The mode is set last because a change of group can clear set-id bits, and
// because while an access ACL exists the group bits act as its mask.
int DirectoryHandle::changeAccess(const std::string& name, unsigned mode, unsigned group,
                                  unsigned modeWithoutGroup) const noexcept
{
    const int fd = openRegular(m_fd, name);
    if (fd < 0)
        return errno;
    struct stat before {};
    int error = ::fstat(fd, &before) == 0 ? 0 : errno;
    mode_t bits = static_cast<mode_t>(mode);
    changing();
    // A refused group is not an error: it only switches to modeWithoutGroup. Owner -1 leaves the
    // owner alone, and a file that already has the group needs no call.
    if (error == 0 && before.st_gid != static_cast<gid_t>(group) &&
        ::fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(group)) != 0)
        bits = static_cast<mode_t>(modeWithoutGroup);
    // Entries a folder's default ACL gave the new file give no more than
    // the bits: those go.
    changing();
    // ENODATA means the file has no such entries and EOPNOTSUPP that the file system keeps none;
    // either way nothing is left to remove.
    if (error == 0 && ::fremovexattr(fd, "system.posix_acl_access") != 0 && errno != ENODATA &&
        errno != EOPNOTSUPP)
        error = errno;
    changing();
    if (error == 0 && ::fchmod(fd, bits) != 0)
        error = errno;
    ::close(fd);
    return error;
}

int DirectoryHandle::touch(const std::string& name) const noexcept
{
    // The first element is the access time, left as it is; the second is the time of the last
    // write, which the host sets from its own clock.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
    changing();
    return ::utimensat(m_fd, name.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

int DirectoryHandle::sync() const noexcept
{
    // Opened for reading because fsync fails on the O_PATH descriptor that openForNames leaves in
    // m_fd.
    const int fd = openRetrying(m_fd, ".", O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return errno;
    changing();
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

int DirectoryHandle::syncFileSystem() const noexcept
{
    changing();
    // Takes any descriptor on the file system except an O_PATH one, and writes out other programs'
    // pending data too, so it can take much longer than sync.
    return ::syncfs(m_fd) == 0 ? 0 : errno;
}

} // namespace Platform
