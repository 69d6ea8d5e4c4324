#include "ImportVelkDb/StagedOutput.h"

#include "Db/Database.h"
#include "Lang/Throw.h"
#include "Rc/Heap.h"
#include "System/FileSystem.h"
#include "System/Guid.h"
#include "Win32/Exception.h"

#include <cerrno>

namespace ImportVelkDb {
namespace {

// Names to try for the private directory before giving up; a random name
// is taken only by a name made on purpose.
constexpr int directoryAttempts = 8;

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

} // namespace

StagedOutput::StagedOutput(const System::Path& output)
    : m_output(output), m_outputCompanion(Db::Database::companionPath(output))
{
    lockOutput();

    const System::FileSystem& fileSystem = System::FileSystem::instance();
    const System::Path parent = output.getParent();
    const Lang::String name = output.getFileName().toString();
    for (int attempt = 0; !m_staged; ++attempt) {
        if (attempt == directoryAttempts)
            LANG_THROW("ImportVelkDb::StagedOutput::StagedOutput", ::Win32::Exception(EEXIST));
        m_directory = System::Path::join(parent, "." + name + "." + System::Guid().toString());
        m_staged = fileSystem.createPrivateDirectory(m_directory);
    }
    m_stagedFile = System::Path::join(m_directory, name);
    m_stagedCompanion = Db::Database::companionPath(m_stagedFile);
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
    const System::FileSystem& fileSystem = System::FileSystem::instance();
    // The companion first: until the main file moves, the output's header
    // names the old pages, and the run has not yet succeeded.
    if (!m_stagedCompanion.str().empty() && fileSystem.isFile(m_stagedCompanion)) {
        fileSystem.renameFile(m_stagedCompanion, m_outputCompanion);
        m_stagedCompanion = System::Path();
    }
    fileSystem.renameFile(m_stagedFile, m_output);
    m_stagedFile = System::Path();
    discard();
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
    releaseLocks();
}

} // namespace ImportVelkDb
