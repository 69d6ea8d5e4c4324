#include "ImportVelkDb/StagedOutput.h"

#include "Db/Storage/Database.h"
#include "ImportVelkDb/ConsoleText.h"
#include "ImportVelkDb/StagingDirectory.h"
#include "Lang/ErrnoException.h"
#include "Lang/Quote.h"
#include "Lang/Throw.h"
#include "Rc/Heap.h"
#include "System/FileSystem.h"
#include "System/HostPath.h"
#include "Win32/Exception.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <vector>

namespace ImportVelkDb {
namespace {

using Staging::isRegular;
using Staging::kindOf;
using Staging::markName;
using Staging::markText;
using Staging::Move;
using Staging::newName;
using Staging::oldName;
using Staging::recordName;

// Names to try for the private directory before giving up: each try after
// the first follows another run's removal of it.
constexpr int directoryAttempts = 8;

std::atomic<StagedOutput::StepHook> stepHook{nullptr};

void reached(StagedOutput::PublishStep step) noexcept
{
    if (const StagedOutput::StepHook hook = stepHook.load())
        hook(step);
}

// Opening with disposition 3 (the file must exist), access 1 (read) and
// share 0 (the exclusive lock).
Rc::Pointer<System::Io::File> lockedOpen(const System::Path& path)
{
    Rc::Pointer<System::Io::File> file = Rc::Heap<System::Io::File>::create();
    file->open(path, 3, 1, 0);
    return file;
}

std::string hostName(const System::Path& path)
{
    return path.str().empty() ? std::string() : System::hostFileName(path);
}

} // namespace

void StagedOutput::setStepHook(StepHook hook) noexcept
{
    stepHook.store(hook);
}

std::string StagedOutput::directoryName(const std::string& outputFileName)
{
    // FNV-1a: the same name gives the same directory in every run.
    std::uint64_t hash = 14695981039346656037u;
    for (const char c : outputFileName) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211u;
    }
    static const char digits[] = "0123456789abcdef";
    std::string name = stagingPrefix;
    for (int shift = 36; shift >= 0; shift -= 4)
        name += digits[(hash >> shift) & 0xF];
    return name;
}

StagedOutput::StagedOutput(const System::Path& output) : m_output(output)
{
    // Armed before anything exists that an interrupt should remove.
    Platform::InterruptCleanup::installHandlers();

    const System::Path outputCompanion = Db::Database::companionPath(output);
    m_mainName = hostName(output.getFileName());
    m_companionName = hostName(outputCompanion.getFileName());
    m_directoryName = directoryName(m_mainName);
    const System::Path parent = output.getParent();
    m_directory = System::Path::join(parent, Lang::String(m_directoryName));
    const System::Path stagedFolder = System::Path::join(m_directory, Lang::String(newName));
    m_stagedFile = System::Path::join(stagedFolder, output.getFileName().toString());
    if (!m_companionName.empty())
        m_stagedCompanion = System::Path::join(stagedFolder, outputCompanion.getFileName().toString());

    if (const int error = m_folder.openForNames(hostName(parent)))
        failToCreate(error);
    {
        // Whoever interrupts sees no directory or a whole one.
        const Platform::DeferredInterrupts deferred;
        bool taken = false;
        for (int attempt = 0; attempt < directoryAttempts && !taken; ++attempt)
            taken = takeDirectory();
        if (!taken)
            failToCreate(EEXIST);
        const std::string directory = hostName(m_directory);
        const std::string folder = hostName(stagedFolder);
        m_cleanup.arm({hostName(m_stagedCompanion), hostName(m_stagedFile), directory + "/" + markName},
                      {folder, directory});
        m_staged = true;
    }
    try {
        lockOutput();
    } catch (...) {
        discard();
        throw;
    }
}

StagedOutput::~StagedOutput()
{
    discard();
}

void StagedOutput::refuse(const std::string& why) const
{
    LANG_THROW("ImportVelkDb::StagedOutput::StagedOutput", StagingRefused(why));
}

void StagedOutput::failToCreate(int error) const
{
    // The private directory is the run's own: the user is told of the output.
    LANG_THROW("ImportVelkDb::StagedOutput::StagedOutput",
               Lang::ErrnoException("Failed to create the output " + Lang::quote(shownPath(m_output), '"'), error));
}

bool StagedOutput::takeDirectory()
{
    const std::string shownOutput = Lang::quote(shownPath(m_output), '"');
    const std::string unknown = "The output " + shownOutput + " cannot be staged: " +
                                Lang::quote(shownPath(m_directory), '"') + " holds what this program did not make.";
    int error = m_folder.makeDirectory(m_directoryName, 0700);
    if (error != 0 && error != EEXIST)
        failToCreate(error);
    const bool made = error == 0;
    error = m_private.openInside(m_folder, m_directoryName);
    if (error == ENOENT)
        return false; // another run removed it meanwhile
    if (error == ELOOP || error == ENOTDIR)
        refuse(unknown);
    if (error != 0)
        failToCreate(error);
    error = m_private.lock();
    if (error != 0) {
        m_private.close();
        if (error == EWOULDBLOCK)
            refuse("Another run is writing the output " + shownOutput + ".");
        failToCreate(error);
    }
    if (m_private.isRemoved()) {
        m_private.close();
        return false;
    }
    if (!made) {
        // What an ended run left, or a directory another run has just made
        // and not locked yet: either goes, and the name is tried again.
        const bool removed = Staging::recover(m_folder, m_private, m_directoryName, m_mainName, m_companionName);
        m_private.close();
        if (!removed)
            refuse(unknown);
        return false;
    }
    error = m_private.writeNewFile(markName, markText + m_mainName + "\n");
    if (error == 0)
        error = m_private.makeDirectory(newName, 0700);
    if (error != 0) {
        removeStaging();
        m_private.close();
        failToCreate(error);
    }
    return true;
}

void StagedOutput::lockOutput()
{
    const System::FileSystem& fileSystem = System::FileSystem::instance();
    if (fileSystem.isFile(m_output))
        m_pOutputLock = lockedOpen(m_output);
    const System::Path companion = Db::Database::companionPath(m_output);
    if (!companion.str().empty() && fileSystem.isFile(companion))
        m_pCompanionLock = lockedOpen(companion);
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
        fileSystem.copyFile(Db::Database::companionPath(m_output), m_stagedCompanion);
    fileSystem.copyFile(m_output, m_stagedFile);
}

void StagedOutput::publish()
{
    if (!m_staged)
        return;
    const Platform::DeferredInterrupts deferred;
    const auto fail = [](int error) {
        LANG_THROW("ImportVelkDb::StagedOutput::publish", ::Win32::Exception(static_cast<std::uint32_t>(error)));
    };

    Platform::DirectoryHandle staged;
    if (const int error = staged.openInside(m_private, newName))
        fail(error);
    std::vector<Move> moves;
    if (!m_companionName.empty() && isRegular(staged, m_companionName))
        moves.push_back({m_companionName});
    moves.push_back({m_mainName});
    if (!isRegular(staged, m_mainName))
        fail(ENOENT);

    // Nothing changes before the new files are whole on the device and
    // have the access of the files they replace.
    bool anyOld = false;
    for (const Move& move : moves) {
        Platform::EntryStatus target;
        if (const int error = m_folder.status(move.name, target))
            fail(error);
        if (target.kind == Platform::EntryStatus::Directory)
            fail(EISDIR);
        if (target.kind == Platform::EntryStatus::Regular) {
            anyOld = true;
            if (const int error = staged.changeAccess(move.name, target.mode & 0777, target.group))
                fail(error);
        } else if (target.kind != Platform::EntryStatus::Missing) {
            anyOld = true;
        }
        if (const int error = staged.syncFile(move.name))
            fail(error);
    }
    std::vector<std::string> files;
    for (const Move& move : moves)
        files.push_back(move.name);
    if (const int error = m_private.writeNewFile(recordName, Staging::recordOf(files, m_mainName)))
        fail(error);
    int error = m_private.sync();
    if (error != 0) {
        m_private.removeFile(recordName);
        fail(error);
    }
    reached(PublishStep::Recorded);

    Platform::DirectoryHandle kept;
    if (anyOld) {
        error = m_private.makeDirectory(oldName, 0700);
        if (error == 0)
            error = kept.openInside(m_private, oldName);
    }
    for (Move& move : moves) {
        if (error != 0 || kindOf(m_folder, move.name) == Platform::EntryStatus::Missing)
            continue;
        // A second name keeps the old file in place until the new one
        // replaces it; without such names it moves aside meanwhile.
        if (m_folder.link(move.name, kept, move.name) == 0) {
            move.oldKept = true;
        } else if ((error = m_folder.rename(move.name, kept, move.name)) == 0) {
            move.oldKept = true;
            move.oldMoved = true;
        }
    }
    if (error == 0 && kept.isOpen())
        error = kept.sync();
    if (error == 0)
        reached(PublishStep::OldKept);
    for (Move& move : moves) {
        if (error != 0)
            break;
        error = staged.rename(move.name, m_folder, move.name);
        move.placed = error == 0;
        if (error == 0 && &move == &moves.front())
            reached(PublishStep::FirstMoved);
    }
    if (error == 0)
        reached(PublishStep::AllMoved);
    if (error == 0)
        error = Staging::syncFolder(m_folder);

    if (error != 0) {
        if (!Staging::undo(moves, m_folder, staged, kept)) {
            // The record stays beside the old files: the next run on the
            // output finishes the publish from them.
            m_staged = false;
            m_cleanup.disarm();
            m_private.close();
            releaseLocks();
            const System::Path keptFolder = System::Path::join(m_directory, Lang::String(oldName));
            LANG_THROW("ImportVelkDb::StagedOutput::publish",
                       Lang::ErrnoException("The output " + Lang::quote(shownPath(m_output), '"') +
                                                " could not be put back; its old files are kept in " +
                                                Lang::quote(shownPath(keptFolder), '"'),
                                            error));
        }
        for (const Move& move : moves)
            if (move.oldKept)
                kept.removeFile(move.name);
        if (kept.isOpen())
            m_private.removeDirectory(oldName);
        m_private.removeFile(recordName);
        fail(error);
    }
    reached(PublishStep::Synced);

    // The output is replaced: what follows is told as done.
    Platform::InterruptCleanup::finishOnInterrupt();
    for (const Move& move : moves)
        if (move.oldKept)
            kept.removeFile(move.name);
    if (kept.isOpen())
        m_private.removeDirectory(oldName);
    reached(PublishStep::OldRemoved);
    m_private.removeFile(recordName);
    reached(PublishStep::Done);
    discard();
}

void StagedOutput::removeStaging() const noexcept
{
    Platform::DirectoryHandle staged;
    if (staged.openInside(m_private, newName) == 0) {
        for (const std::string& file : {m_companionName, m_mainName})
            if (!file.empty() && isRegular(staged, file))
                staged.removeFile(file);
        m_private.removeDirectory(newName);
    }
    // Something unknown left in it keeps the directory, mark and all.
    std::vector<std::string> names;
    if (m_private.names(names) == 0 && names.size() == 1 && names.front() == markName)
        m_private.removeFile(markName);
    m_folder.removeDirectory(m_directoryName);
}

void StagedOutput::discard() noexcept
{
    if (!m_staged)
        return;
    {
        // The cleanup is not cut short by an interrupt of its own.
        const Platform::DeferredInterrupts deferred;
        removeStaging();
        m_staged = false;
        m_cleanup.disarm();
    }
    m_private.close();
    releaseLocks();
}

} // namespace ImportVelkDb
