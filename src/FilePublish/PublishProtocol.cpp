#include "FilePublish/PublishProtocol.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cerrno>
#include <utility>

namespace FilePublish {
namespace {

std::atomic<StepHook> stepHook{nullptr};

} // namespace

void setStepHook(StepHook hook) noexcept
{
    stepHook.store(hook);
}

int syncOutputFolder(const Platform::DirectoryHandle& folder, const Platform::DirectoryHandle& inside) noexcept
{
    const int error = folder.sync();
    if (error != EACCES && error != EPERM)
        return error;
    return inside.syncFileSystem();
}

PairPublish::PairPublish(const Platform::DirectoryHandle& folder, const Platform::DirectoryHandle& own,
                         const Platform::DirectoryHandle& staged, std::vector<RecordedFile> files)
    : m_folder(folder), m_own(own), m_staged(staged), m_files(std::move(files))
{
}

void PairPublish::reached(PublishStep step) const noexcept
{
#ifndef NDEBUG
    m_done = step;
#endif
    if (const StepHook hook = stepHook.load())
        hook(step);
}

Platform::EntryStatus PairPublish::at(const Platform::DirectoryHandle& directory, const std::string& name) const noexcept
{
    // A directory that is not there holds nothing; a name that cannot be
    // looked up matches no identity.
    Platform::EntryStatus status;
    if (directory.isOpen() && directory.status(name, status) != 0)
        status.kind = Platform::EntryStatus::Other;
    return status;
}

int PairPublish::record(const std::string& mainName) const noexcept
{
    // A record that misnames the main file, or names a new file by an
    // identity it does not have, lets the next run undo a whole publish.
    assert(!m_done);
    assert(!m_files.empty() && m_files.back().name == mainName);
    assert(std::all_of(m_files.begin(), m_files.end(),
                       [](const RecordedFile& file) { return file.newFile.present; }));
    int error = 0;
    try {
        error = m_own.writeWholeFile(recordName, recordPartName, recordOf(m_files, mainName));
    } catch (...) {
        error = ENOMEM;
    }
    if (error == 0)
        reached(PublishStep::Recorded);
    return error;
}

int PairPublish::openKept() noexcept
{
    if (m_kept.isOpen())
        return 0;
    const int error = m_kept.openInside(m_own, oldName);
    return error == ENOENT ? 0 : error;
}

PairPublish::Standing PairPublish::standing() const noexcept
{
    bool whole = true;
    for (const RecordedFile& file : m_files) {
        const Platform::EntryStatus inFolder = at(m_folder, file.name);
        const Platform::EntryStatus staged = at(m_staged, file.name);
        const Platform::EntryStatus kept = at(m_kept, file.name);
        const bool isStaged = file.newFile.matches(staged);
        const bool isKept = file.oldFile.present && file.oldFile.matches(kept);
        if ((!isStaged && staged.kind != Platform::EntryStatus::Missing) ||
            (!isKept && kept.kind != Platform::EntryStatus::Missing))
            return Standing::Foreign;
        const bool placed = file.newFile.matches(inFolder);
        const bool old = file.oldFile.matches(inFolder) ||
                         (isKept && inFolder.kind == Platform::EntryStatus::Missing);
        if (!placed && !old)
            return Standing::Foreign;
        whole = whole && (placed || isStaged);
    }
#ifndef NDEBUG
    // The record allows the moves of a whole pair, or else the undo.
    m_done = whole ? PublishStep::OldKept : PublishStep::Recorded;
#endif
    return whole ? Standing::Finishable : Standing::Undoable;
}

int PairPublish::keepOld() noexcept
{
    assert(done(PublishStep::Recorded));
    bool anyOld = false;
    for (const RecordedFile& file : m_files)
        anyOld = anyOld || file.oldFile.present;
    if (anyOld && !m_kept.isOpen()) {
        int error = m_own.makeDirectory(oldName, 0700);
        if (error != 0 && error != EEXIST)
            return error;
        if ((error = m_own.sync()) != 0)
            return error;
        if ((error = m_kept.openInside(m_own, oldName)) != 0)
            return error;
    }
    for (const RecordedFile& file : m_files) {
        if (!file.oldFile.present || file.oldFile.matches(at(m_kept, file.name)))
            continue;
        if (!file.oldFile.matches(at(m_folder, file.name)))
            return EEXIST;
        // A second name keeps the old file at its own until the new one
        // replaces it; where the host refuses one, the file moves aside.
        if (m_folder.link(file.name, m_kept, file.name) != 0)
            if (const int error = m_folder.rename(file.name, m_kept, file.name))
                return error;
    }
    if (m_kept.isOpen())
        if (const int error = m_kept.sync())
            return error;
    reached(PublishStep::OldKept);
    return 0;
}

int PairPublish::moveNew() const noexcept
{
    // An old file moved over before it has a second name would be lost.
    assert(done(PublishStep::OldKept));
    bool first = true;
    for (const RecordedFile& file : m_files) {
        const Platform::EntryStatus inFolder = at(m_folder, file.name);
        if (!file.newFile.matches(inFolder)) {
            if (!file.newFile.matches(at(m_staged, file.name)))
                return ENOENT;
            int error = EEXIST;
            if (inFolder.kind == Platform::EntryStatus::Missing)
                error = m_staged.renameToFree(file.name, m_folder, file.name);
            else if (file.oldFile.present && file.oldFile.matches(inFolder))
                error = m_staged.rename(file.name, m_folder, file.name);
            if (error != 0)
                return error;
        }
        if (first)
            reached(PublishStep::FirstMoved);
        first = false;
    }
    reached(PublishStep::AllMoved);
    return 0;
}

int PairPublish::syncFolder() const noexcept
{
    assert(done(PublishStep::AllMoved));
    if (const int error = syncOutputFolder(m_folder, m_own))
        return error;
    reached(PublishStep::Synced);
    return 0;
}

int PairPublish::removeOld() noexcept
{
    // Until the new pair is durable in place, a crash needs the old one.
    assert(done(PublishStep::Synced));
    if (m_kept.isOpen()) {
        for (const RecordedFile& file : m_files)
            if (at(m_kept, file.name).kind != Platform::EntryStatus::Missing)
                if (const int error = m_kept.removeFile(file.name))
                    return error;
        m_kept.close();
        if (const int error = m_own.removeDirectory(oldName); error != 0 && error != ENOENT)
            return error;
    }
    reached(PublishStep::OldRemoved);
    return 0;
}

int PairPublish::removeRecord() const noexcept
{
    assert(done(PublishStep::OldRemoved));
    const int error = m_own.removeFile(recordName);
    if (error != 0 && error != ENOENT)
        return error;
    reached(PublishStep::Done);
    return 0;
}

int PairPublish::undo() noexcept
{
    // Once the new pair is durable the publish only goes forward.
    assert(m_done && !done(PublishStep::Synced));
    // Second names go only once every file is back, so that a failed undo
    // leaves the old pair whole in "old".
    int failed = 0;
    for (auto file = m_files.rbegin(); file != m_files.rend(); ++file) {
        if (file->newFile.matches(at(m_folder, file->name)))
            if (const int error = m_folder.rename(file->name, m_staged, file->name)) {
                failed = error;
                continue;
            }
        if (file->oldFile.present && file->oldFile.matches(at(m_kept, file->name)) &&
            at(m_folder, file->name).kind == Platform::EntryStatus::Missing)
            if (const int error = m_kept.renameToFree(file->name, m_folder, file->name))
                failed = error;
    }
    if (failed != 0)
        return failed;
    for (const RecordedFile& file : m_files)
        if (file.oldFile.present && file.oldFile.matches(at(m_kept, file.name))) {
            if (!file.oldFile.matches(at(m_folder, file.name)))
                return EEXIST;
            if (const int error = m_kept.removeFile(file.name))
                return error;
        }
    if (const int error = syncOutputFolder(m_folder, m_own))
        return error;
    if (const int error = m_staged.sync())
        return error;
    if (m_kept.isOpen()) {
        m_kept.close();
        if (const int error = m_own.removeDirectory(oldName); error != 0 && error != ENOENT)
            return error;
    }
    const int error = m_own.removeFile(recordName);
    return error == ENOENT ? 0 : error;
}

} // namespace FilePublish
