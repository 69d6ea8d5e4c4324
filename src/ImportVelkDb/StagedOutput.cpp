#include "ImportVelkDb/StagedOutput.h"

#include "Db/Storage/Database.h"
#include "ImportVelkDb/ConsoleText.h"
#include "Lang/ErrnoException.h"
#include "Lang/Quote.h"
#include "Lang/Throw.h"
#include "Platform/DirectoryListing.h"
#include "Platform/FileStatus.h"
#include "Platform/RandomBytes.h"
#include "Rc/Heap.h"
#include "System/FileSystem.h"
#include "System/HostPath.h"
#include "Win32/Exception.h"

#include <array>
#include <cerrno>

namespace ImportVelkDb {
namespace {

// Names to try for the private directory before giving up; a random name
// is taken only by a name made on purpose.
constexpr int directoryAttempts = 8;

// Random bytes in a private directory's name, two digits each.
constexpr std::size_t randomBytes = 5;

// Names publish may keep the old files under, in the private directory:
// the first that is neither staged file's name.
constexpr std::array<const char*, 3> keptNames{"old", "old.1", "old.2"};

// Opening with disposition 3 (the file must exist), access 1 (read) and
// share 0 (the exclusive lock).
Rc::Pointer<System::Io::File> lockedOpen(const System::Path& path)
{
    Rc::Pointer<System::Io::File> file = Rc::Heap<System::Io::File>::create();
    file->open(path, 3, 1, 0);
    return file;
}

// Removes a staged file when it is there; never throws.
void removeQuietly(const System::Path& path) noexcept
{
    if (path.str().empty())
        return;
    try {
        System::FileSystem::instance().deleteFile(path);
    } catch (...) {
        // It stays; the directory then stays with it.
    }
}

std::string hostName(const System::Path& path)
{
    return path.str().empty() ? std::string() : System::hostFileName(path);
}

// The host name of name inside the host directory (empty: the working one).
std::string inside(const std::string& directory, const std::string& name)
{
    return directory.empty() ? name : directory + "/" + name;
}

bool exists(const std::string& name) noexcept
{
    return Platform::queryFileStatus(name).exists;
}

std::string randomName()
{
    unsigned char bytes[randomBytes];
    if (const int error = Platform::fillRandomBytes(bytes, sizeof bytes))
        LANG_THROW("ImportVelkDb::StagedOutput::StagedOutput", ::Win32::Exception(static_cast<std::uint32_t>(error)));
    static const char digits[] = "0123456789abcdef";
    std::string name = StagedOutput::stagingPrefix;
    for (const unsigned char byte : bytes) {
        name += digits[byte >> 4];
        name += digits[byte & 0xF];
    }
    return name;
}

std::string keptName(const std::string& mainName, const std::string& companionName)
{
    for (const char* name : keptNames)
        if (mainName != name && companionName != name)
            return name;
    return keptNames.back(); // two names cannot take all three
}

} // namespace

StagedOutput::StagedOutput(const System::Path& output)
    : m_output(output), m_outputCompanion(Db::Database::companionPath(output))
{
    // An ended run may have kept the old output aside: it is back in place
    // before it is locked.
    removeAbandoned();
    lockOutput();
    makeDirectory();

    const Lang::String name = output.getFileName().toString();
    m_stagedFile = System::Path::join(m_directory, name);
    m_stagedCompanion = Db::Database::companionPath(m_stagedFile);
    m_keptDirectory = inside(hostName(m_directory),
                             keptName(hostName(m_stagedFile.getFileName()), hostName(m_stagedCompanion.getFileName())));
    m_cleanup.arm({hostName(m_stagedCompanion), hostName(m_stagedFile)}, {hostName(m_directory)});
}

StagedOutput::~StagedOutput()
{
    discard();
}

void StagedOutput::lockOutput()
{
    const System::FileSystem& fileSystem = System::FileSystem::instance();
    if (fileSystem.isFile(m_output))
        m_pOutputLock = lockedOpen(m_output);
    if (!m_outputCompanion.str().empty() && fileSystem.isFile(m_outputCompanion))
        m_pCompanionLock = lockedOpen(m_outputCompanion);
}

void StagedOutput::releaseLocks() noexcept
{
    if (m_pCompanionLock)
        m_pCompanionLock->close();
    if (m_pOutputLock)
        m_pOutputLock->close();
    m_pCompanionLock.reset();
    m_pOutputLock.reset();
}

void StagedOutput::makeDirectory()
{
    const System::Path parent = m_output.getParent();
    for (int attempt = 0; attempt < directoryAttempts; ++attempt) {
        m_directory = System::Path::join(parent, Lang::String(randomName()));
        if (const int error = Platform::makePrivateDirectory(hostName(m_directory))) {
            if (error == EEXIST)
                continue;
            // The private directory is the run's own: the user is told of the output.
            LANG_THROW("ImportVelkDb::StagedOutput::StagedOutput",
                       Lang::ErrnoException("Failed to create the output " + Lang::quote(shownPath(m_output), '"'), error));
        }
        if (const int error = m_directoryLock.lock(hostName(m_directory), true)) {
            Platform::removeDirectory(hostName(m_directory));
            LANG_THROW("ImportVelkDb::StagedOutput::StagedOutput",
                       ::Win32::Exception(static_cast<std::uint32_t>(error)));
        }
        // Another run took it for abandoned before the lock was held.
        if (m_directoryLock.isRemoved()) {
            m_directoryLock.unlock();
            continue;
        }
        m_staged = true;
        return;
    }
    LANG_THROW("ImportVelkDb::StagedOutput::StagedOutput", ::Win32::Exception(EEXIST));
}

void StagedOutput::removeAbandoned() const noexcept
{
    try {
        const std::string parent = hostName(m_output.getParent());
        const std::string mainName = hostName(m_output.getFileName());
        const std::string companionName =
            m_outputCompanion.str().empty() ? mainName : hostName(m_outputCompanion.getFileName());
        Platform::DirectoryListing listing;
        std::string entry;
        for (bool more = listing.open(parent, std::string(stagingPrefix) + "*", entry) == 0; more;
             more = listing.next(entry)) {
            const std::string directory = inside(parent, entry);
            Platform::DirectoryLock lock;
            if (lock.lock(directory, false) != 0)
                continue; // a live run's, or no directory of ours
            if (Platform::removeDirectory(directory) == 0)
                continue; // empty
            bool ours = false;
            for (const std::string& name : {mainName, companionName}) {
                ours = ours || exists(inside(directory, name));
                for (const char* kept : keptNames)
                    ours = ours || exists(inside(inside(directory, kept), name));
            }
            if (!ours)
                continue; // another output's
            for (const char* kept : keptNames) {
                const std::string keptDirectory = inside(directory, kept);
                for (const std::string& name : {mainName, companionName}) {
                    const std::string old = inside(keptDirectory, name);
                    if (!exists(old))
                        continue;
                    // An old file that lost its own name goes back to it.
                    if (exists(inside(parent, name)) || Platform::renameFile(old, inside(parent, name)) != 0)
                        Platform::removeFile(old);
                }
                Platform::removeDirectory(keptDirectory);
            }
            for (const std::string& name : {mainName, companionName})
                Platform::removeFile(inside(directory, name));
            Platform::removeDirectory(directory);
        }
    } catch (...) {
        // What cannot be looked at stays.
    }
}

void StagedOutput::copyOutput()
{
    if (!m_staged || !m_pOutputLock)
        return;
    // The locks stay until publish or discard: another run on the output
    // is refused while this one works on the copy.
    const System::FileSystem& fileSystem = System::FileSystem::instance();
    if (m_pCompanionLock && !m_stagedCompanion.str().empty())
        fileSystem.copyFile(m_outputCompanion, m_stagedCompanion);
    fileSystem.copyFile(m_output, m_stagedFile);
}

void StagedOutput::publish()
{
    if (!m_staged)
        return;
    const Platform::DeferredInterrupts deferred;

    Move moves[2];
    int count = 0;
    if (!m_stagedCompanion.str().empty() && exists(hostName(m_stagedCompanion)))
        moves[count++] = {hostName(m_stagedCompanion), hostName(m_outputCompanion),
                          inside(m_keptDirectory, hostName(m_outputCompanion.getFileName()))};
    moves[count++] = {hostName(m_stagedFile), hostName(m_output),
                      inside(m_keptDirectory, hostName(m_output.getFileName()))};

    int error = 0;
    bool keptDirectoryMade = false;
    for (int i = 0; i < count && error == 0; ++i) {
        Move& move = moves[i];
        const Platform::FileStatus target = Platform::queryFileStatus(move.target);
        if (target.directory) {
            error = EISDIR;
            break;
        }
        if (!target.exists)
            continue;
        if (!keptDirectoryMade) {
            error = Platform::makePrivateDirectory(m_keptDirectory);
            keptDirectoryMade = error == 0;
            if (error != 0)
                break;
        }
        // A second name keeps the old file in place until the new one
        // replaces it; without such names it moves aside meanwhile.
        if (Platform::linkFile(move.target, move.kept) == 0) {
            move.oldKept = true;
        } else if ((error = Platform::renameFile(move.target, move.kept)) == 0) {
            move.oldKept = true;
            move.oldMoved = true;
        }
    }
    for (int i = 0; i < count && error == 0; ++i) {
        error = Platform::renameFile(moves[i].staged, moves[i].target);
        moves[i].placed = error == 0;
    }
    if (error == 0)
        error = Platform::syncDirectory(hostName(m_output.getParent()));
    if (error != 0)
        undo(moves, count);

    // The locks hold the old files, which keep their second names until
    // the locks are gone.
    releaseLocks();
    for (int i = 0; i < count; ++i)
        if (moves[i].oldKept)
            Platform::removeFile(moves[i].kept);
    Platform::removeDirectory(m_keptDirectory);
    if (error != 0)
        LANG_THROW("ImportVelkDb::StagedOutput::publish", ::Win32::Exception(static_cast<std::uint32_t>(error)));
    discard();
}

void StagedOutput::undo(Move* moves, int count) noexcept
{
    for (int i = count - 1; i >= 0; --i) {
        const Move& move = moves[i];
        if (move.placed) {
            if (move.oldKept)
                Platform::renameFile(move.kept, move.target);
            else
                Platform::removeFile(move.target);
        } else if (move.oldMoved) {
            Platform::renameFile(move.kept, move.target);
        }
    }
}

void StagedOutput::discard() noexcept
{
    if (!m_staged)
        return;
    removeQuietly(m_stagedCompanion);
    removeQuietly(m_stagedFile);
    try {
        System::FileSystem::instance().removeDirectory(m_directory);
    } catch (...) {
        // Something unknown lies in it; it stays rather than be guessed at.
    }
    m_staged = false;
    m_cleanup.disarm();
    m_directoryLock.unlock();
    releaseLocks();
}

} // namespace ImportVelkDb
