#pragma once

// The one protocol that puts a staged file pair in place of the output's,
// followed alike by the run that publishes and by the next run that finds
// what an ended run left (StagingDirectory.h lays the directory out). Every
// call goes through the descriptors of the output's folder, the private
// directory, "new" and "old", with no link followed.
//
// The steps, in their order, and what a crash right after each leaves:
//   (staged)   the new files in "new", each with its access and synced.
//              No record: the next run removes the staging; the output is
//              as it was.
//   (plan)     what the host offers in the private directory is learned
//              once (Platform::MoveCalls), and picks the moves below; a
//              host that cannot give a name only while it is free (neither
//              the rename that keeps a taken name nor second names) is
//              refused before anything moved, by the publish and the
//              recovery alike.
//   Recorded   the record, naming both pairs' files by identity, written
//              under publish.part, synced, and given its name only while
//              that is free, as the new files will be given theirs. Its time of last write comes after every time it
//              names, so that a file written after it never has a time it
//              names. The directory is synced. The next run finishes the
//              publish.
//   OldKept    "old" is made and the private directory synced; each old
//              file has a second name in "old" (or, where the host has no
//              second names, has moved there); "old" is synced. What got
//              the name in "old" is checked: another file, put at the name
//              meanwhile, goes back and the publish stops.
//              The next run finishes the publish.
//   FirstMoved, AllMoved
//              the new files go to the output's folder, the companion
//              first, the main file last: each swaps names with the old
//              file (which then leaves "new" again), or, where the host
//              cannot swap, the old file moves to "aside", its second name
//              in "old" kept, and the new one takes the free name; a name
//              that had no file is taken only while still free. No old
//              file is ever without a name. What came out is checked, and another file put at
//              the name meanwhile goes back to it: none is ever lost.
//   Synced     the output's folder is synced (where it cannot be read, its
//              file system): the new pair is durable.
//              The next run finishes (what is left is removing the old).
//   OldRemoved the old files' names in "old" and "new" and "old" itself are
//              gone.
//   Done       the record is gone; the staging directory is removed next.
// A run that finds a record finishes the publish when every new file is
// still staged or in place, else undoes it: new files back to "new", old
// files back to their names. Either happens only while every name of both
// pairs holds the file the record names there (or is free where it names
// none); otherwise nothing of the user's is touched and the staging stays.
// A file at its name whose time cannot tell it from one written there
// after the record stays: an old one makes it undo, a new one finish, and
// where both are or the new pair is not whole, neither is done.

#include "FilePublish/StagingDirectory.h"
#include "Platform/DirectoryHandle.h"

#include <optional>
#include <string>
#include <vector>

namespace FilePublish {

// The steps of a publish, for a test that stops it.
enum class PublishStep { Recorded, OldKept, FirstMoved, AllMoved, Synced, OldRemoved, Done };

// Called after each step of every publish; null (the default): nothing.
using StepHook = void (*)(PublishStep);
void setStepHook(StepHook hook) noexcept;

// Syncs the output's folder; where the host cannot read it to sync it,
// the whole file system through the directory inside it, which can be
// read. 0 or the host error.
int syncOutputFolder(const Platform::DirectoryHandle& folder, const Platform::DirectoryHandle& inside) noexcept;

// The moves of one publish over the descriptors of the output's folder,
// the private directory and its "new". Every step returns 0 or the host
// error number, and may be run again after a crash: it does what is still
// to do and skips what is done.
class PairPublish {
public:
    // What the names of a recorded publish hold.
    enum class Standing {
        Finishable, // every new file is staged or in place
        Undoable,   // some new file is gone; the old pair can go back
        Foreign,    // some name holds a file the record does not name there
        Doubtful,   // some name holds a file whose time cannot tell it from
                    // one written there after the record
    };

    // The steps run in the order above, each after the one before it has
    // succeeded on this object (a run may repeat the step that failed);
    // a recovery's moves and undo follow a standing that allows them.
    // Debug builds stop on a step out of order: the old files must not go
    // before the new ones are durable in place, nor a file move before
    // the record names it.

    // REQUIRES: the handles stay open while this lives; files in the order
    // they move (the companion first).
    PairPublish(const Platform::DirectoryHandle& folder, const Platform::DirectoryHandle& own,
                const Platform::DirectoryHandle& staged, std::vector<RecordedFile> files,
                const Platform::MoveCalls& calls);

    // Whether a host that offers calls can publish, finish or undo.
    static bool canMove(const Platform::MoveCalls& calls) noexcept;

    PairPublish(const PairPublish&) = delete;
    PairPublish& operator=(const PairPublish&) = delete;

    const std::vector<RecordedFile>& files() const noexcept { return m_files; }

    // The step Recorded, the first of a publish. REQUIRES: the new files
    // are whole and synced in "new", with their identities in files();
    // mainName is the last file's name.
    int record(const std::string& mainName) const noexcept;
    // Opens "old" and "aside" where an ended run made them; 0 when none.
    int openKept() noexcept;
    // What the names of the publish recorded by an ended run hold; Finishable
    // allows its moves, Undoable its undo. REQUIRES: openKept ran.
    Standing standing() const noexcept;

    int keepOld() noexcept;        // OldKept; REQUIRES: Recorded, or Finishable
    int moveNew() noexcept;        // FirstMoved, AllMoved; REQUIRES: OldKept
    int syncFolder() const noexcept; // Synced; REQUIRES: AllMoved
    int removeOld() noexcept;      // OldRemoved; REQUIRES: Synced
    int removeRecord() const noexcept; // Done; REQUIRES: OldRemoved

    // Puts every new file back into "new" and every old file back at its
    // name, syncs the folder and removes "old" and the record. On failure
    // what could not go back stays where it is, with the record.
    // REQUIRES: Recorded and not yet Synced, or Undoable.
    int undo() noexcept;

    // What another process put at an output's name while a step moved it
    // aside, and that could not go back (the name was taken again): its
    // place in the private directory ("old/<name>" or "new/<name>"). The
    // steps then fail and the undo keeps the record, so that the next run
    // touches nothing.
    const std::vector<std::string>& strays() const noexcept { return m_strays; }

private:
    Platform::EntryStatus at(const Platform::DirectoryHandle& directory, const std::string& name) const noexcept;
    // Puts back at its name in the output's folder what a step moved to
    // directory (whose name in the private directory is where) that was
    // not the file it meant to move; EEXIST once back.
    int putBack(const Platform::DirectoryHandle& directory, const std::string& where, const std::string& name) noexcept;
    // The new file of file in place of the old one at its name: the names
    // swap, or the old file moves aside.
    int swapWithOld(const RecordedFile& file) noexcept;
    int moveAside(const RecordedFile& file) noexcept;
    // Opens directory, called name in the private directory, made and
    // synced first where it is not there yet.
    int openMade(Platform::DirectoryHandle& directory, const std::string& name) noexcept;
    // Removes the old files' names in directory (called name in the private
    // directory), then directory itself.
    int removeKept(Platform::DirectoryHandle& directory, const std::string& name) noexcept;
    // The new file of file, at its name, back into "new".
    int takeBack(const RecordedFile& file) noexcept;
    // Waits, touching publish.part, until its time of last write comes
    // after every time the record names (or, for a time far ahead, not).
    int outlastNamedTimes() const noexcept;
    // Tells the step hook, and in debug builds keeps the step as done.
    void reached(PublishStep step) const noexcept;
#ifndef NDEBUG
    // Whether step, or a later one, is done on this object.
    bool done(PublishStep step) const noexcept { return m_done && *m_done >= step; }
#endif

    const Platform::DirectoryHandle& m_folder; // the output's folder
    const Platform::DirectoryHandle& m_own;    // the private directory
    const Platform::DirectoryHandle& m_staged; // its "new"
    Platform::DirectoryHandle m_kept;          // its "old"; closed while there is none
    Platform::DirectoryHandle m_aside;         // its "aside"; closed while there is none
    Platform::MoveCalls m_calls;               // what the host offers, which picks the moves
    std::vector<RecordedFile> m_files;         // in the order they move
    std::vector<std::string> m_strays;         // see strays()
#ifndef NDEBUG
    mutable std::optional<PublishStep> m_done; // the last step done, or allowed by standing; none before the record
#endif
};

} // namespace FilePublish
