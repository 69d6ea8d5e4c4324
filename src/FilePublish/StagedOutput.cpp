#include "FilePublish/StagedOutput.h"

#include "FilePublish/PublishProtocol.h"
#include "FilePublish/StagingDirectory.h"
#include "Lang/ErrnoException.h"
#include "Lang/Quote.h"
#include "Lang/Throw.h"
#include "Platform/FileCopy.h"
#include "Platform/FolderAccess.h"
#include "System/HostPath.h"
#include "System/Io/OpenRefused.h"
#include "Win32/Exception.h"


#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace FilePublish {
namespace {

// Names to try for the private directory before giving up: each try after
// the first follows another run's removal of it, or an ended run's clearing.
constexpr int directoryAttempts = 8;

// How often, and how far apart, a busy lock of the private directory is
// tried again before another run is told to hold it.
constexpr int lockLooks = 20;
constexpr auto lockLookPause = std::chrono::milliseconds(10);

constexpr const char* constructorName = "FilePublish::StagedOutput::StagedOutput";
constexpr const char* publishName = "FilePublish::StagedOutput::publish";

std::string hostName(const System::Path& path)
{
    return path.str().empty() ? std::string() : System::hostFileName(path);
}

Platform::EntryStatus::Kind kindOf(const Platform::DirectoryHandle& directory, const std::string& name) noexcept
{
    Platform::EntryStatus status;
    if (!directory.isOpen() || directory.status(name, status) != 0)
        return Platform::EntryStatus::Other;
    return status.kind;
}

// The kind of name in directory; false, with the host error, when the host
// cannot tell.
bool kindIn(const Platform::DirectoryHandle& directory, const std::string& name, Platform::EntryStatus::Kind& kind,
            int& error) noexcept
{
    Platform::EntryStatus status;
    error = directory.status(name, status);
    kind = status.kind;
    return error == 0;
}

// Whether directory holds only regular files among the names allowed: 0 or
// the host error of the look-up, with only set.
int holdsOnly(const Platform::DirectoryHandle& directory, const std::vector<std::string>& allowed, bool& only) noexcept
{
    only = false;
    std::vector<std::string> names;
    if (const int error = directory.names(names))
        return error;
    for (const std::string& name : names) {
        bool known = false;
        for (const std::string& one : allowed)
            known = known || (!one.empty() && name == one);
        Platform::EntryStatus::Kind kind{};
        int error = 0;
        if (known && !kindIn(directory, name, kind, error))
            return error;
        if (!known || kind != Platform::EntryStatus::Regular)
            return 0;
    }
    only = true;
    return 0;
}

// Whether two looks at a name saw the same file, unchanged, or both no file.
bool sameIdentity(const FileIdentity& one, const FileIdentity& other) noexcept
{
    return one.present == other.present && one.device == other.device && one.inode == other.inode &&
           one.size == other.size && one.modifiedSeconds == other.modifiedSeconds &&
           one.modifiedNanoseconds == other.modifiedNanoseconds;
}

[[noreturn]] void failStep(int error)
{
    LANG_THROW(publishName, ::Win32::Exception(static_cast<std::uint32_t>(error)));
}

} // namespace

StagedOutput::StagedOutput(const System::Path& output, const System::Path& companion, std::string shownOutput)
    : StagedOutput(nullptr, output, companion, std::move(shownOutput), true, NamesSeen{}, {})
{
}

StagedOutput::StagedOutput(std::shared_ptr<Platform::DirectoryHandle> folder, const System::Path& output,
                           const System::Path& companion, std::string shownOutput, const NamesSeen& seen,
                           const std::function<std::string()>& recheck)
    : StagedOutput(std::move(folder), output, companion, std::move(shownOutput), true, seen, recheck)
{
}

StagedOutput::Recovery StagedOutput::recoverEndedRun(std::shared_ptr<Platform::DirectoryHandle> folder,
                                                     const System::Path& output, const System::Path& companion,
                                                     std::string shownOutput,
                                                     const std::function<void(Recovery)>& told)
{
    const Platform::DeferredInterrupts deferred;
    const StagedOutput recovering(std::move(folder), output, companion, std::move(shownOutput), false, NamesSeen{}, {});
    if (recovering.m_recovery != Recovery::None && told)
        told(recovering.m_recovery);
    return recovering.m_recovery;
}

StagedOutput::StagedOutput(std::shared_ptr<Platform::DirectoryHandle> folder, const System::Path& output,
                           const System::Path& companion, std::string shownOutput, bool stage, const NamesSeen& seen,
                           const std::function<std::string()>& recheck)
    : m_output(output), m_companion(companion), m_shownOutput(std::move(shownOutput)),
      m_heldFolder(folder ? std::move(folder) : std::make_shared<Platform::DirectoryHandle>()), m_folder(*m_heldFolder)
{
    // Armed before anything exists that an interrupt should remove.
    Platform::InterruptCleanup::installHandlers();
    // An earlier publish in this process is done with; an interrupt ends
    // this one's work, a recovery's too, though that arms nothing.
    Platform::InterruptCleanup::endFinishing();

    m_mainName = hostName(output.getFileName());
    m_companionName = companion.str().empty() ? std::string() : hostName(companion.getFileName());
    m_directoryName = directoryName(Platform::effectiveUser(), m_mainName);
    const System::Path parent = output.getParent();
    m_directory = System::Path::join(parent, Lang::String(m_directoryName));
    m_stagedFile = System::Path::join(System::Path::join(m_directory, Lang::String(newName)),
                                      output.getFileName().toString());

    if (!m_folder.isOpen()) {
        if (const int error = m_folder.openForNames(hostName(parent))) {
            if (!stage)
                return; // nothing of a run can be there; the staging says why
            failToCreate(error);
        }
    }
    if (!stage) {
        const Platform::DeferredInterrupts deferred;
        takeDirectory(false, seen, recheck);
        return;
    }
    {
        // Whoever interrupts sees no directory or a whole one.
        const Platform::DeferredInterrupts deferred;
        bool taken = false;
        for (int attempt = 0; attempt < directoryAttempts && !taken; ++attempt)
            taken = takeDirectory(true, seen, recheck);
        if (!taken)
            failToCreate(EEXIST);
        m_cleanup.arm({{&m_stagedFolder, m_companionName},
                       {&m_stagedFolder, m_mainName},
                       {&m_private, newName, true},
                       {&m_private, markName},
                       {&m_private, markPartName},
                       {&m_folder, m_directoryName, true}});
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

std::string StagedOutput::quoted(const std::string& fileName) const
{
    const std::size_t slash = m_shownOutput.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : m_shownOutput.substr(0, slash + 1);
    return Lang::quote(folder + fileName, '"');
}

std::string StagedOutput::changedText() const
{
    return "The output " + Lang::quote(m_shownOutput, '"') +
           " was changed by another run or process while this run wrote it.";
}

void StagedOutput::refuse(const std::string& why) const
{
    LANG_THROW(constructorName, StagingRefused(why));
}

void StagedOutput::failToCreate(int error) const
{
    // The private directory is the run's own: the user is told of the
    // output, which is created only where there is none.
    const bool present = m_folder.isOpen() && kindOf(m_folder, m_mainName) != Platform::EntryStatus::Missing;
    const std::string failed = present ? "Failed to write the output " : "Failed to create the output ";
    LANG_THROW(constructorName, Lang::ErrnoException(failed + Lang::quote(m_shownOutput, '"'), error));
}

bool StagedOutput::takeDirectory(bool stage, const NamesSeen& expected, const std::function<std::string()>& recheck)
{
    const std::string shownOutput = Lang::quote(m_shownOutput, '"');
    const std::string unknown = "The output " + shownOutput + " cannot be staged: " + quoted(m_directoryName) +
                                " holds what this program did not make.";
    if (stage) {
        // What the output's names hold before anything is made: the staging
        // holds the same, or refuses.
        for (auto [name, seen] :
             {std::pair{&m_mainName, &m_seenOutput}, std::pair{&m_companionName, &m_seenCompanion}}) {
            Platform::EntryStatus status;
            if (name->empty())
                continue;
            if (const int error = m_folder.status(*name, status))
                failToCreate(error);
            *seen = FileIdentity::of(status);
        }
        // A name that holds another file than the checks saw is judged again.
        if (recheck && (!expected.looked || !sameIdentity(expected.output, m_seenOutput) ||
                        !sameIdentity(expected.companion, m_seenCompanion)))
            if (const std::string refusal = recheck(); !refusal.empty())
                refuse(refusal);
    }
    int error = stage ? m_folder.makeDirectory(m_directoryName, 0700) : EEXIST;
    if (error != 0 && error != EEXIST)
        failToCreate(error);
    const bool made = error == 0;
    Platform::EntryStatus entry;
    if ((error = m_folder.status(m_directoryName, entry)) != 0) {
        // A folder the user cannot look into holds nothing of the user's
        // runs; the output's checks tell why it cannot be staged.
        if (!stage && error == EACCES)
            return true;
        failToCreate(error);
    }
    if (entry.kind == Platform::EntryStatus::Missing)
        return !stage; // another run removed it meanwhile, or there was none
    // Another user's entry is never opened, never locked, never removed.
    if (!entry.ownedByProcess)
        refuse("The output " + shownOutput + " cannot be staged: " + quoted(m_directoryName) +
               " belongs to the user of id " + std::to_string(entry.owner) +
               ", not to this run's user; only that user or root can remove it.");
    error = m_private.openInside(m_folder, m_directoryName);
    if (error == ENOENT)
        return !stage;
    if (error == ELOOP || error == ENOTDIR)
        refuse(unknown);
    if (error != 0)
        failToCreate(error);
    Platform::EntryStatus self;
    if (m_private.status(self) != 0 || !self.ownedByProcess) {
        m_private.close();
        refuse(unknown);
    }
    // The directory just made is empty; one swapped in for it since is
    // not taken for it, and is looked at again as any found there.
    if (made) {
        std::vector<std::string> inside;
        if ((error = m_private.names(inside)) != 0) {
            m_private.close();
            failToCreate(error);
        }
        if (!inside.empty()) {
            m_private.close();
            return false;
        }
    }
    error = m_private.lock();
    // A run that looks at this directory's mark for another output holds
    // its lock for a moment only; a live run holds it to the end.
    for (int look = 0; error == EWOULDBLOCK && look < lockLooks; ++look) {
        std::this_thread::sleep_for(lockLookPause);
        error = m_private.lock();
    }
    if (error != 0) {
        m_private.close();
        if (error == EWOULDBLOCK)
            refuse("Another run is writing the output " + shownOutput + ".");
        failToCreate(error);
    }
    if (m_private.isRemoved()) {
        m_private.close();
        return !stage;
    }
    if (!made) {
        // What an ended run left, or a directory another run has just made
        // and not locked yet: either goes, and the name is tried again.
        bool kept = false;
        try {
            kept = recover();
        } catch (...) {
            m_stagedFolder.close();
            m_private.close();
            throw;
        }
        // Emptied and kept by a folder that lets no entry go: the staging
        // takes it as made.
        if (!stage || !kept) {
            m_private.close();
            return !stage;
        }
    }
    // The directory's name is durable before anything in it counts.
    error = syncOutputFolder(m_folder, m_private);
    if (error == 0)
        error = m_private.writeWholeFile(markName, markPartName, markOf(m_mainName));
    if (error == 0)
        error = m_private.makeDirectory(newName, 0700);
    if (error == 0)
        error = m_private.sync();
    if (error == 0)
        error = m_stagedFolder.openInside(m_private, newName);
    if (error != 0) {
        removeStaging();
        m_private.close();
        failToCreate(error);
    }
    return true;
}

bool StagedOutput::recover()
{
    const std::string shownOutput = Lang::quote(m_shownOutput, '"');
    const std::string where = quoted(m_directoryName);
    const auto unknown = [&] {
        m_stagedFolder.close();
        refuse("The output " + shownOutput + " cannot be staged: " + where + " holds what this program did not make.");
    };
    // A host error is no sign of a stranger's files: what the ended run
    // left is still needed to finish or undo its publish.
    const auto failed = [&](int error) {
        m_stagedFolder.close();
        LANG_THROW(constructorName,
                   Lang::ErrnoException("The output " + shownOutput + " cannot be staged: " + where +
                                            ", which an ended run left, could not be read or cleared; keep it, "
                                            "its files are needed to finish or undo that run's publish",
                                        error));
    };
    // The kind of name in directory, or the run fails with the host error.
    const auto kindAt = [&](const Platform::DirectoryHandle& directory, const std::string& name) {
        Platform::EntryStatus::Kind kind{};
        int error = 0;
        if (directory.isOpen() && !kindIn(directory, name, kind, error))
            failed(error);
        return directory.isOpen() ? kind : Platform::EntryStatus::Missing;
    };
    const auto checkHoldsOnly = [&](const Platform::DirectoryHandle& directory,
                                    const std::vector<std::string>& allowed) {
        bool only = false;
        if (const int error = holdsOnly(directory, allowed, only))
            failed(error);
        if (!only)
            unknown();
    };

    std::vector<std::string> names;
    if (const int error = m_private.names(names))
        failed(error);
    bool staging = false; // anything beyond the mark
    for (const std::string& name : names) {
        const Platform::EntryStatus::Kind kind = kindAt(m_private, name);
        const bool file = name == markName || name == markPartName || name == recordName || name == recordPartName;
        const bool folder = name == newName || name == oldName || name == asideName;
        if ((file && kind != Platform::EntryStatus::Regular) || (folder && kind != Platform::EntryStatus::Directory) ||
            (!file && !folder))
            unknown();
        staging = staging || (name != markName && name != markPartName);
    }
    // The mark is whole before anything else is made: a mark that is not
    // (cut short by a crash while it was written) stands alone.
    std::string text;
    if (kindAt(m_private, markName) == Platform::EntryStatus::Regular) {
        if (const int error = m_private.readFile(markName, entryLimit, text); error != 0 && error != EFBIG)
            failed(error);
        const std::string whole = markOf(m_mainName);
        if (text != whole && (staging || whole.compare(0, text.size(), text) != 0))
            unknown();
    } else if (staging) {
        unknown();
    }

    const std::vector<std::string> pair{m_companionName, m_mainName};
    if (kindAt(m_private, newName) == Platform::EntryStatus::Directory) {
        if (const int error = m_stagedFolder.openInside(m_private, newName))
            failed(error);
        checkHoldsOnly(m_stagedFolder, pair);
    }
    Platform::DirectoryHandle kept;
    if (kindAt(m_private, oldName) == Platform::EntryStatus::Directory) {
        if (const int error = kept.openInside(m_private, oldName))
            failed(error);
        checkHoldsOnly(kept, pair);
    }
    bool aside = false; // old files moved off their names, which only a record explains
    if (kindAt(m_private, asideName) == Platform::EntryStatus::Directory) {
        Platform::DirectoryHandle moved;
        if (const int error = moved.openInside(m_private, asideName))
            failed(error);
        checkHoldsOnly(moved, pair);
        aside = true;
    }
    if (kindAt(m_private, recordPartName) == Platform::EntryStatus::Regular)
        if (const int error = m_private.removeFile(recordPartName))
            failed(error);

    std::vector<RecordedFile> files;
    bool recorded = kindAt(m_private, recordName) == Platform::EntryStatus::Regular;
    if (recorded) {
        if (const int error = m_private.readFile(recordName, entryLimit, text); error != 0 && error != EFBIG)
            failed(error);
        if (!readRecord(text, m_mainName, m_companionName, files)) {
            // Cut short while it was written: nothing had moved yet.
            if (!text.empty() || kept.isOpen() || aside)
                unknown();
            if (const int error = m_private.removeFile(recordName))
                failed(error);
            recorded = false;
        }
    }
    if (recorded) {
        if (!m_stagedFolder.isOpen()) {
            // Where an undo puts the new files back.
            int error = m_private.makeDirectory(newName, 0700);
            if (error == 0)
                error = m_stagedFolder.openInside(m_private, newName);
            if (error != 0)
                failed(error);
        }
        kept.close();
        // This host's plan: one that cannot finish nor undo here leaves
        // everything for a host that can.
        Platform::MoveCalls calls;
        if (const int error = m_private.probeMoves(markPartName, recordPartName, calls))
            failed(error);
        if (!PairPublish::canMove(calls))
            failed(EOPNOTSUPP);
        PairPublish moves(m_folder, m_private, m_stagedFolder, files, calls);
        if (const int error = moves.openKept())
            failed(error);
        switch (moves.standing()) {
        case PairPublish::Standing::Foreign:
            m_stagedFolder.close();
            refuse("The output " + shownOutput + " holds files that a run which ended while publishing did not "
                   "leave there; nothing was changed, and that run's files are kept in " + where + ".");
        case PairPublish::Standing::Doubtful:
            m_stagedFolder.close();
            refuse("The output " + shownOutput + " holds files whose times cannot tell them from files written "
                   "there after a run which ended while publishing left them; nothing was changed, and that "
                   "run's files are kept in " + where + ".");
        case PairPublish::Standing::Finishable: {
            int error = moves.keepOld();
            if (error == 0)
                error = moves.moveNew();
            if (error == 0)
                error = moves.syncFolder();
            if (error == 0)
                error = moves.removeOld();
            if (error == 0)
                error = moves.removeRecord();
            if (error != 0)
                failed(error);
            m_recovery = Recovery::Finished;
            break;
        }
        case PairPublish::Standing::Undoable:
            if (const int error = moves.undo())
                failed(error);
            m_recovery = Recovery::Undone;
            break;
        }
    } else if (aside) {
        unknown();
    } else if (kept.isOpen()) {
        // Old files without a record: the pair that replaced them stands;
        // one whose name is free goes back to it.
        std::vector<std::string> left;
        if (const int error = kept.names(left))
            failed(error);
        for (const std::string& name : left) {
            const int error = kindAt(m_folder, name) == Platform::EntryStatus::Missing
                                  ? kept.renameToFree(name, m_folder, name)
                                  : kept.removeFile(name);
            if (error != 0)
                failed(error);
        }
        kept.close();
        if (const int error = m_private.removeDirectory(oldName))
            failed(error);
    }

    if (m_stagedFolder.isOpen()) {
        for (const std::string& file : pair)
            if (!file.empty() && kindAt(m_stagedFolder, file) == Platform::EntryStatus::Regular)
                if (const int error = m_stagedFolder.removeFile(file))
                    failed(error);
        m_stagedFolder.close();
        if (const int error = m_private.removeDirectory(newName))
            failed(error);
    }
    for (const std::string& file : {markName, markPartName})
        if (kindAt(m_private, file) == Platform::EntryStatus::Regular)
            if (const int error = m_private.removeFile(file))
                failed(error);
    const int error = m_folder.removeDirectory(m_directoryName);
    if (error == EPERM) {
        // An append-only folder keeps its entries: the emptied directory
        // is the next staging's.
        std::vector<std::string> left;
        if (const int listed = m_private.names(left))
            failed(listed);
        if (left.empty())
            return true;
    }
    if (error != 0)
        failed(error);
    return false;
}

void StagedOutput::lockOutput()
{
    Platform::OpenOptions options;
    options.read = true;
    options.exclusiveLock = true;
    const auto hold = [&](const System::Path& path, const std::string& name, Platform::FileHandle& file,
                          FileIdentity& held) {
        if (name.empty())
            return;
        int error = file.open(m_folder, name, options);
        if (error == 0) {
            // What the publish may replace: this file, as it is now.
            Platform::EntryStatus status;
            if ((error = Platform::descriptorStatus(file.descriptor(), status)) == 0) {
                held = FileIdentity::of(status);
                return;
            }
            file.close();
        }
        if (error == ENOENT)
            return;
        if (error == ELOOP || error == EINVAL)
            refuse("The output " + Lang::quote(m_shownOutput, '"') + " cannot be staged: " + quoted(name) +
                   " is not a regular file.");
        if (error == EBUSY)
            refuse("The output " + Lang::quote(m_shownOutput, '"') + " is in use: another process holds a lock on " +
                   quoted(name) + ".");
        LANG_THROW(constructorName, System::Io::OpenRefused(path, "Failed to Open File " + quoted(name), error));
    };
    hold(m_output, m_mainName, m_outputFile, m_heldOutput);
    hold(m_companion, m_companionName, m_companionFile, m_heldCompanion);
    if (!sameIdentity(m_seenOutput, m_heldOutput) || !sameIdentity(m_seenCompanion, m_heldCompanion))
        refuse(changedText());
}

std::vector<StagedOutput::OtherRun>
StagedOutput::otherRuns(const std::function<bool(const std::string&)>& concerns) const
{
    std::vector<OtherRun> running;
    Platform::DirectoryHandle listed;
    std::vector<std::string> names;
    if (listed.openInside(m_folder, ".") != 0 || listed.names(names) != 0)
        return running;
    const std::string mine = std::string(stagingPrefix) + std::to_string(Platform::effectiveUser()) + "-";
    for (const std::string& name : names) {
        if (name == m_directoryName || name.compare(0, mine.size(), mine) != 0)
            continue;
        Platform::DirectoryHandle other;
        Platform::EntryStatus self;
        std::string text;
        if (other.openInside(m_folder, name) != 0 || other.status(self) != 0 || !self.ownedByProcess ||
            other.readFile(markName, entryLimit, text) != 0)
            continue;
        // The mark names the output; a directory's name may be cut short.
        if (text.size() <= markText.size() + 1 || text.compare(0, markText.size(), markText) != 0)
            continue;
        const std::string output = text.substr(markText.size(), text.size() - markText.size() - 1);
        if (markOf(output) != text || directoryName(Platform::effectiveUser(), output) != name || !concerns(output))
            continue;
        const int locked = other.lock();
        if (locked == EWOULDBLOCK)
            running.push_back({output, true});
        else if (locked == 0 && kindOf(other, recordName) == Platform::EntryStatus::Regular)
            running.push_back({output, false});
    }
    return running;
}

void StagedOutput::releaseLocks() noexcept
{
    m_companionFile.close();
    m_outputFile.close();
}

void StagedOutput::copyOutput()
{
    if (!m_staged || !m_outputFile.isOpen())
        return;
    // The locks stay until publish or discard: another run on the output
    // is refused while this one works on the copy.
    const auto copy = [&](Platform::FileHandle& from, const std::string& name) {
        Platform::OpenOptions options;
        options.write = true;
        options.create = Platform::OpenOptions::Create::exclusive;
        Platform::FileHandle to;
        int error = to.open(m_stagedFolder, name, options);
        if (error == 0)
            error = Platform::copyContents(from, to);
        if (const int closed = to.close(); error == 0)
            error = closed;
        if (error != 0)
            LANG_THROW("FilePublish::StagedOutput::copyOutput", ::Win32::Exception(static_cast<std::uint32_t>(error)));
    };
    if (m_companionFile.isOpen())
        copy(m_companionFile, m_companionName);
    copy(m_outputFile, m_mainName);
}

void StagedOutput::publish()
{
    if (!m_staged)
        return;
    const Platform::DeferredInterrupts deferred;

    std::vector<RecordedFile> files;
    if (!m_companionName.empty() && kindOf(m_stagedFolder, m_companionName) == Platform::EntryStatus::Regular)
        files.push_back({m_companionName, {}, {}});
    if (kindOf(m_stagedFolder, m_mainName) != Platform::EntryStatus::Regular)
        failStep(ENOENT);
    files.push_back({m_mainName, {}, {}});

    const std::string changed = changedText();
    // Nothing changes before the new files are whole on the device and
    // have the access the files they replace allow, and only what stood at
    // the names when the run began is replaced.
    for (RecordedFile& file : files) {
        const FileIdentity& held = file.name == m_mainName ? m_heldOutput : m_heldCompanion;
        Platform::EntryStatus target;
        Platform::EntryStatus staged;
        if (const int error = m_folder.status(file.name, target))
            failStep(error);
        if (!held.matches(target))
            LANG_THROW(publishName, StagingRefused(changed));
        if (const int error = m_stagedFolder.status(file.name, staged))
            failStep(error);
        if (target.kind == Platform::EntryStatus::Regular)
            if (const int error = passAccess(file.name, target, staged))
                failStep(error);
        if (const int error = m_stagedFolder.syncFile(file.name))
            failStep(error);
        if (const int error = m_stagedFolder.status(file.name, staged))
            failStep(error);
        file.newFile = FileIdentity::of(staged);
        file.oldFile = held;
    }
    // The record names files in "new": their names are durable first.
    if (const int error = m_stagedFolder.sync())
        failStep(error);

    // The moves are picked once, by what the host offers here.
    Platform::MoveCalls calls;
    if (const int error = m_private.probeMoves(markPartName, recordPartName, calls))
        failStep(error);
    if (!PairPublish::canMove(calls))
        failStep(EOPNOTSUPP);
    PairPublish moves(m_folder, m_private, m_stagedFolder, files, calls);
    if (const int error = moves.record(m_mainName)) {
        m_private.removeFile(recordPartName);
        m_private.removeFile(recordName);
        failStep(error);
    }
    int error = moves.keepOld();
    if (error == 0)
        error = moves.moveNew();
    if (error == 0)
        error = moves.syncFolder();
    if (error != 0) {
        const int undone = moves.undo();
        if (undone != 0 || !moves.strays().empty()) {
            // The record stays beside what could not go back: the next run
            // on the output finishes the publish from the old files, or
            // touches nothing while another file is kept in their place.
            m_staged = false;
            m_cleanup.disarm();
            m_stagedFolder.close();
            releaseLocks();
            m_private.close();
            // Where each file is: what another process put at a name and
            // could not go back, else the old files, when not at their names.
            const bool byAnother = error == EEXIST || !moves.strays().empty();
            std::string text = "The output " + Lang::quote(m_shownOutput, '"') +
                               (byAnother ? " was changed by another run or process while this run wrote it"
                                          : " could not be put back");
            for (const std::string& stray : moves.strays())
                text += "; what was put at " + quoted(stray.substr(stray.find('/') + 1)) + " meanwhile is kept in " +
                        quoted(m_directoryName + "/" + stray);
            if (moves.strays().empty())
                text += "; its old files are kept in " + quoted(m_directoryName + "/" + oldName);
            if (byAnother)
                LANG_THROW(publishName, StagingRefused(text + "."));
            LANG_THROW(publishName, Lang::ErrnoException(text, undone));
        }
        if (error == EEXIST)
            LANG_THROW(publishName, StagingRefused(changed));
        failStep(error);
    }

    // The output is replaced: what follows is told as done.
    Platform::InterruptCleanup::finishOnInterrupt();
    // The record stays beside what could not be removed, so that the next
    // run on the output removes it; the warning names what is left.
    if ((error = moves.removeOld()) != 0)
        m_leftover = "The old files of the output " + Lang::quote(m_shownOutput, '"') +
                     " could not be removed (" + Lang::ErrnoException::errorText(error) + "); they are kept in " +
                     quoted(m_directoryName) + ", which the next run on the output clears.";
    else if ((error = moves.removeRecord()) != 0)
        m_leftover = "The record of the publish of the output " + Lang::quote(m_shownOutput, '"') +
                     " could not be removed (" + Lang::ErrnoException::errorText(error) + "); it is kept in " +
                     quoted(m_directoryName + "/" + recordName) + ", which the next run on the output clears.";
    discard();
    if (m_leftover.empty() && m_removalError != 0)
        m_leftover = "The private directory " + quoted(m_directoryName) + " of the output " +
                     Lang::quote(m_shownOutput, '"') + " could not be removed (" +
                     Lang::ErrnoException::errorText(m_removalError) + "); it is empty, and the next run on the "
                     "output takes it again.";
}

int StagedOutput::passAccess(const std::string& name, const Platform::EntryStatus& replaced,
                             const Platform::EntryStatus& made) const noexcept
{
    // What the replaced file gives the members of a group: its group's
    // bits when it is that group's, else the bits of all others.
    const auto givenTo = [&](unsigned group) {
        return replaced.group == group ? replaced.mode & 070 : (replaced.mode & 07) << 3;
    };
    // The new file was made with the user's own group or, in a folder that
    // gives its own (setgid), with the folder's: the user's own keeps no
    // bit it did not have, another no more than the replaced file gave it.
    const unsigned keptGroupBits = made.group == Platform::effectiveGroup() ? made.mode & 070 : givenTo(made.group);
    // Only a file of the user's own with no other name passes its mode and
    // group on: a name of the user's may be a link someone made to any file
    // of theirs. Any other gives its group to no one and its bits only as
    // far as the new file's own allow.
    if (replaced.ownedByProcess && replaced.links == 1) {
        const unsigned mode = replaced.mode & 0777;
        return m_stagedFolder.changeAccess(name, mode, replaced.group, (mode & ~070u) | (mode & keptGroupBits));
    }
    const unsigned mode = made.mode & replaced.mode & 0777 & (~070u | keptGroupBits);
    return m_stagedFolder.changeAccess(name, mode, made.group, mode);
}

void StagedOutput::removeStaging() noexcept
{
    if (m_stagedFolder.isOpen()) {
        for (const std::string& file : {m_companionName, m_mainName})
            if (!file.empty() && kindOf(m_stagedFolder, file) == Platform::EntryStatus::Regular)
                m_stagedFolder.removeFile(file);
        m_stagedFolder.close();
        m_private.removeDirectory(newName);
    }
    // A record beside old files is a publish the next run finishes.
    if (kindOf(m_private, oldName) == Platform::EntryStatus::Missing) {
        m_private.removeFile(recordPartName);
        m_private.removeFile(recordName);
    }
    // The output's files go before the directory, so that a run that takes
    // the name next never meets their locks.
    releaseLocks();
    std::vector<std::string> names;
    if (m_private.names(names) != 0)
        return;
    for (const std::string& name : names)
        if (name != markName && name != markPartName)
            return; // something left keeps the directory, mark and all
    m_private.removeFile(markName);
    m_private.removeFile(markPartName);
    m_removalError = m_folder.removeDirectory(m_directoryName);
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

} // namespace FilePublish
