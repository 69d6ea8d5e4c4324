#include "FilePublish/PublishProtocol.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>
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
                         const Platform::DirectoryHandle& staged, std::vector<RecordedFile> files,
                         const Platform::MoveCalls& calls)
    : m_folder(folder), m_own(own), m_staged(staged), m_calls(calls), m_files(std::move(files))
{
}

bool PairPublish::canMove(const Platform::MoveCalls& calls) noexcept
{
    // Every plan gives a free name at some step, and only while it is free.
    return calls.noReplace || calls.link;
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

namespace {

// The time of last write an identity names, or a status gives, in order.
using WriteTime = std::pair<std::int64_t, std::uint32_t>;

WriteTime timeOf(const FileIdentity& identity) noexcept
{
    return {identity.modifiedSeconds, identity.modifiedNanoseconds};
}

WriteTime timeOf(const Platform::EntryStatus& status) noexcept
{
    return {status.modifiedSeconds, status.modifiedNanoseconds};
}

// Longest wait for the file system's clock to pass the times a record
// names: its coarsest tick, and a little more.
constexpr auto tickLimit = std::chrono::seconds(3);

} // namespace

int PairPublish::record(const std::string& mainName) const noexcept
{
    // A record that misnames the main file, or names a new file by an
    // identity it does not have, lets the next run undo a whole publish.
    assert(!m_done);
    assert(!m_files.empty() && m_files.back().name == mainName);
    assert(std::all_of(m_files.begin(), m_files.end(),
                       [](const RecordedFile& file) { return file.newFile.present; }));
    std::string text;
    try {
        text = recordOf(m_files, mainName);
    } catch (...) {
        return ENOMEM;
    }
    int error = m_own.writeNewFile(recordPartName, text);
    if (error == 0)
        error = outlastNamedTimes();
    if (error == 0)
        error = m_own.renameToFree(recordPartName, m_own, recordName);
    if (error == 0)
        error = m_own.sync();
    if (error == 0)
        reached(PublishStep::Recorded);
    return error;
}

int PairPublish::outlastNamedTimes() const noexcept
{
    // Where file times tick coarsely, a file written within the tick of the
    // record keeps the time the record names: the record's own time comes
    // after every time it names, so that such a write always shows.
    bool any = false;
    WriteTime latest;
    for (const RecordedFile& file : m_files)
        for (const FileIdentity* identity : {&file.newFile, &file.oldFile})
            if (identity->present && identity->timed) {
                latest = any ? std::max(latest, timeOf(*identity)) : timeOf(*identity);
                any = true;
            }
    const auto deadline = std::chrono::steady_clock::now() + tickLimit;
    bool touched = false;
    while (any) {
        Platform::EntryStatus written;
        if (const int error = m_own.status(recordPartName, written))
            return error;
        // A time far ahead of the clock is not waited for.
        if (latest < timeOf(written) || latest.first > written.modifiedSeconds + 2 ||
            std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (const int error = m_own.touch(recordPartName))
            return error;
        touched = true;
    }
    return touched ? m_own.syncFile(recordPartName) : 0;
}

int PairPublish::openKept() noexcept
{
    for (auto [directory, name] : {std::pair{&m_kept, &oldName}, std::pair{&m_aside, &asideName}})
        if (!directory->isOpen())
            if (const int error = directory->openInside(m_own, *name); error != 0 && error != ENOENT)
                return error;
    return 0;
}

PairPublish::Standing PairPublish::standing() const noexcept
{
    // A file is told from one written at its name after the record by a
    // time before the record's own; a coarser clock cannot tell them.
    Platform::EntryStatus recorded;
    const bool timeKnown = m_own.status(recordName, recorded) == 0 && recorded.kind == Platform::EntryStatus::Regular;
    const auto unsure = [&](const FileIdentity& identity) {
        return identity.timed && (!timeKnown || !(timeOf(identity) < timeOf(recorded)));
    };
    bool whole = true;
    bool doubtfulNew = false; // a new file at its name, which an undo would take back
    bool doubtfulOld = false; // an old file at its name, which finishing would replace
    for (const RecordedFile& file : m_files) {
        const Platform::EntryStatus inFolder = at(m_folder, file.name);
        const Platform::EntryStatus staged = at(m_staged, file.name);
        const Platform::EntryStatus kept = at(m_kept, file.name);
        const Platform::EntryStatus aside = at(m_aside, file.name);
        const bool isStaged = file.newFile.matches(staged);
        const bool isKept = file.oldFile.present && file.oldFile.matches(kept);
        // The old file's second name, left in "new" by the swap of names, or
        // the old file moved off its name beside its second name.
        const bool swapped = isKept && file.oldFile.matches(staged);
        const bool isAside = isKept && file.oldFile.matches(aside);
        if ((!isStaged && !swapped && staged.kind != Platform::EntryStatus::Missing) ||
            (!isKept && kept.kind != Platform::EntryStatus::Missing) ||
            (!isAside && aside.kind != Platform::EntryStatus::Missing))
            return Standing::Foreign;
        const bool placed = file.newFile.matches(inFolder);
        const bool oldAtName = file.oldFile.present && file.oldFile.matches(inFolder);
        const bool old = file.oldFile.matches(inFolder) || (isKept && inFolder.kind == Platform::EntryStatus::Missing);
        if (!placed && !old)
            return Standing::Foreign;
        doubtfulNew = doubtfulNew || (placed && unsure(file.newFile));
        doubtfulOld = doubtfulOld || (oldAtName && unsure(file.oldFile));
        whole = whole && (placed || isStaged);
    }
    // A file that may have been written at its name after the record stays
    // there: the way that keeps it is taken, and where none does, neither.
    // An old file at its name means that not every new file moved, so the
    // undo is allowed.
    if (doubtfulNew && (doubtfulOld || !whole))
        return Standing::Doubtful;
    const bool finish = whole && !doubtfulOld;
#ifndef NDEBUG
    // The record allows the moves of a whole pair, or else the undo.
    m_done = finish ? PublishStep::OldKept : PublishStep::Recorded;
#endif
    return finish ? Standing::Finishable : Standing::Undoable;
}

int PairPublish::putBack(const Platform::DirectoryHandle& directory, const std::string& where,
                         const std::string& name) noexcept
{
    const Platform::EntryStatus moved = at(directory, name);
    int error = directory.renameToFree(name, m_folder, name);
    // A directory takes no second name; renamed, it replaces no more than
    // an empty directory.
    if (error == EOPNOTSUPP && moved.kind == Platform::EntryStatus::Directory)
        error = directory.rename(name, m_folder, name);
    if (error == 0)
        return EEXIST;
    m_strays.push_back(where);
    return error;
}

int PairPublish::keepOld() noexcept
{
    assert(done(PublishStep::Recorded));
    bool anyOld = false;
    for (const RecordedFile& file : m_files)
        anyOld = anyOld || file.oldFile.present;
    if (anyOld)
        if (const int error = openMade(m_kept, oldName))
            return error;
    for (const RecordedFile& file : m_files) {
        if (!file.oldFile.present)
            continue;
        const Platform::EntryStatus kept = at(m_kept, file.name);
        if (file.oldFile.matches(kept) || file.newFile.matches(at(m_folder, file.name)))
            continue;
        if (kept.kind != Platform::EntryStatus::Missing || !file.oldFile.matches(at(m_folder, file.name)))
            return EEXIST;
        // A second name keeps the old file at its own until the new one
        // replaces it; where the host has none, the file moves aside.
        // Either way what got the name in "old" is checked: a file put at
        // the output's name since the look-up is not kept as the old one.
        // Another user's file may be refused a second name where this one's
        // is not (links protected); a directory put at the name takes none.
        const int linked = m_calls.link ? m_folder.link(file.name, m_kept, file.name) : EOPNOTSUPP;
        if (linked == 0) {
            if (file.oldFile.matches(at(m_kept, file.name)))
                continue;
            // A second name of that file: it goes, the file keeps its own.
            if (const int error = m_kept.removeFile(file.name)) {
                m_strays.push_back(oldName + "/" + file.name);
                return error;
            }
            return EEXIST;
        }
        if (!file.oldFile.matches(at(m_folder, file.name)))
            return EEXIST;
        if (linked != EPERM && linked != EOPNOTSUPP)
            return linked;
        if (const int error = m_folder.rename(file.name, m_kept, file.name))
            return error;
        if (!file.oldFile.matches(at(m_kept, file.name)))
            return putBack(m_kept, oldName + "/" + file.name, file.name);
    }
    if (m_kept.isOpen())
        if (const int error = m_kept.sync())
            return error;
    reached(PublishStep::OldKept);
    return 0;
}

int PairPublish::swapWithOld(const RecordedFile& file) noexcept
{
    const std::string& name = file.name;
    // The names swap, and what came out of the output's name is checked: a
    // file put there since the look-up goes back, and the new one with it.
    int error = m_staged.exchange(name, m_folder, name);
    if (error == 0) {
        if (file.oldFile.matches(at(m_staged, name)))
            return 0; // its name in "new" goes with the old files
        error = m_staged.exchange(name, m_folder, name);
        if (error == 0 && file.newFile.matches(at(m_staged, name)))
            return EEXIST;
        m_strays.push_back(newName + "/" + name);
        return error != 0 ? error : EEXIST;
    }
    return error;
}

int PairPublish::openMade(Platform::DirectoryHandle& directory, const std::string& name) noexcept
{
    if (directory.isOpen())
        return 0;
    int error = m_own.makeDirectory(name, 0700);
    if (error != 0 && error != EEXIST)
        return error;
    // Its name is durable before anything moves into it.
    if ((error = m_own.sync()) != 0)
        return error;
    return directory.openInside(m_own, name);
}

int PairPublish::moveAside(const RecordedFile& file) noexcept
{
    const std::string& name = file.name;
    // The old file keeps its second name in "old" while it leaves its name
    // for "aside", so that a file renamed over the output's name at any
    // moment leaves it kept; what got the name in "aside" is checked, and
    // the new file takes the free name.
    if (!file.oldFile.matches(at(m_kept, name)))
        return EEXIST;
    if (const int error = openMade(m_aside, asideName))
        return error;
    if (at(m_aside, name).kind != Platform::EntryStatus::Missing)
        return EEXIST;
    if (const int error = m_folder.rename(name, m_aside, name))
        return error;
    if (!file.oldFile.matches(at(m_aside, name)))
        return putBack(m_aside, asideName + "/" + name, name);
    return m_staged.renameToFree(name, m_folder, name);
}

int PairPublish::moveNew() noexcept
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
                error = m_calls.exchange ? swapWithOld(file) : moveAside(file);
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
    for (const RecordedFile& file : m_files)
        if (file.oldFile.present && file.oldFile.matches(at(m_staged, file.name)))
            if (const int error = m_staged.removeFile(file.name))
                return error;
    // The names aside go before the second names in "old".
    for (auto [directory, name] : {std::pair{&m_aside, &asideName}, std::pair{&m_kept, &oldName}})
        if (const int error = removeKept(*directory, *name))
            return error;
    reached(PublishStep::OldRemoved);
    return 0;
}

int PairPublish::removeKept(Platform::DirectoryHandle& directory, const std::string& name) noexcept
{
    if (!directory.isOpen())
        return 0;
    for (const RecordedFile& file : m_files)
        if (file.oldFile.present && file.oldFile.matches(at(directory, file.name)))
            if (const int error = directory.removeFile(file.name))
                return error;
    directory.close();
    const int error = m_own.removeDirectory(name);
    return error == ENOENT ? 0 : error;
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

int PairPublish::takeBack(const RecordedFile& file) noexcept
{
    const std::string& name = file.name;
    const Platform::EntryStatus placed = at(m_folder, name);
    const Platform::EntryStatus staged = at(m_staged, name);
    // A file that kept both names of a move loses the one in the folder:
    // renamed onto its own second name it would stay where it is.
    if (staged.isSameFile(placed))
        return m_folder.removeFile(name);
    if (staged.kind != Platform::EntryStatus::Missing) {
        // Only the old file's second name, left by the swap, is replaced.
        if (!file.oldFile.present || !file.oldFile.matches(staged) || !file.oldFile.matches(at(m_kept, name)))
            return EEXIST;
        if (const int error = m_staged.removeFile(name))
            return error;
    }
    if (const int error = m_folder.rename(name, m_staged, name))
        return error;
    if (file.newFile.matches(at(m_staged, name)))
        return 0;
    return putBack(m_staged, newName + "/" + name, name);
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
            if (const int error = takeBack(*file)) {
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
    // What another process put at a name stays where it is, and the record
    // with it, so that the next run touches nothing.
    if (!m_strays.empty())
        return EEXIST;
    for (const RecordedFile& file : m_files)
        if (file.oldFile.present && !file.oldFile.matches(at(m_folder, file.name)) &&
            (file.oldFile.matches(at(m_kept, file.name)) || file.oldFile.matches(at(m_aside, file.name))))
            return EEXIST;
    if (const int error = syncOutputFolder(m_folder, m_own))
        return error;
    if (const int error = m_staged.sync())
        return error;
    for (auto [directory, name] : {std::pair{&m_aside, &asideName}, std::pair{&m_kept, &oldName}})
        if (const int error = removeKept(*directory, *name))
            return error;
    const int error = m_own.removeFile(recordName);
    return error == ENOENT ? 0 : error;
}

} // namespace FilePublish
