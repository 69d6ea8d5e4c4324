#pragma once

#include "Platform/DirectoryLock.h"
#include "Platform/InterruptCleanup.h"
#include "Rc/Pointer.h"
#include "System/Io/File.h"
#include "System/Path.h"

#include <string>

namespace ImportVelkDb {

// An output database written aside (a new one, or a copy of the existing
// one that a run adds to) and put in place of the output only when it is
// whole. The database is made in a private directory (mode 0700) beside the
// output, named stagingPrefix and ten random hexadecimal digits, whatever
// the output's name; inside, it has the output's own file name, so that its
// companion file lies beside it there as it will beside the output.
//
// While it lives, the private directory is locked, and the existing output
// and its companion are held with the exclusive lock an open with share 0
// takes, so that two runs on one output exclude each other as the
// database's own open would. SIGINT, SIGTERM and SIGHUP remove what is
// staged. A private directory of the same output whose lock no live run
// holds is what an ended run left: the next staging removes it.
class StagedOutput {
public:
    // The start of every private directory's name.
    static constexpr const char* stagingPrefix = ".ivdb-";

    // Locks the existing output and its companion, removes what ended runs
    // left for this output and makes the private directory. Throws what
    // opening a locked or unreadable output throws (Lang::ErrnoException),
    // and Lang::ErrnoException "Failed to create the output " and the
    // output's path, quoted, with "/" separators, when the directory cannot
    // be made (a missing output directory, for instance); nothing is then
    // left behind.
    explicit StagedOutput(const System::Path& output);

    // Discards what was not published; never throws.
    ~StagedOutput();

    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;

    // The output this stands in for.
    const System::Path& output() const noexcept { return m_output; }

    // Where the database is to be made: the output's file name in the
    // private directory.
    const System::Path& path() const noexcept { return m_stagedFile; }

    // The private directory.
    const System::Path& directory() const noexcept { return m_directory; }

    // True until publish or discard has run.
    bool isStaged() const noexcept { return m_staged; }

    // Copies the existing output, and its companion when there is one,
    // where the database is to be made, so that a run that adds to the
    // output changes only the copy until publish. Nothing when the output
    // did not exist; a companion without its main file is not copied.
    // REQUIRES: staged, and nothing made there yet. Throws Win32::Exception
    // when a copy fails; the output is untouched and discard removes what
    // was copied.
    void copyOutput();

    // Puts the staged companion file (when there is one) and the staged
    // main file in place of the output's, both or neither: the old files
    // are kept aside in the private directory until both new ones are in
    // place, and put back when a move fails. Then syncs the output's
    // directory, removes the private directory and lets go of the locks.
    // Interrupts wait until it is done. REQUIRES: whatever wrote the files
    // has closed them. Does nothing once published or discarded. Throws
    // Win32::Exception when a move or the sync fails; the output's files
    // are then as they were, and what is still staged is left to discard.
    void publish();

    // Removes the staged files and the directory and lets go of the locks;
    // the output keeps what it held. Does nothing once published or
    // discarded. Never throws: what cannot be removed stays.
    void discard() noexcept;

private:
    // One file of the output as publish moves it.
    struct Move {
        std::string staged; // the new file in the private directory
        std::string target; // the output's file it replaces
        std::string kept;   // where the old one is kept meanwhile
        bool oldKept = false;  // the old file is kept aside
        bool oldMoved = false; // the old file no longer has its name (kept by a move)
        bool placed = false;   // the new file has the target's name
    };

    // The exclusive holds of the existing output and its companion.
    void lockOutput();
    void releaseLocks() noexcept;
    // Makes and locks the private directory under a new name.
    void makeDirectory();
    // Removes the private directories of this output that no live run holds.
    void removeAbandoned() const noexcept;
    // Gives every target its old file again, or none when it had none; the
    // second names of old files that never moved stay. Never throws.
    static void undo(Move* moves, int count) noexcept;

    System::Path m_output;                          // the output file
    System::Path m_outputCompanion;                 // its companion; empty when it is its own
    System::Path m_directory;                       // the private directory
    System::Path m_stagedFile;                      // the main file in it
    System::Path m_stagedCompanion;                 // the companion in it; empty when none
    std::string m_keptDirectory;                    // where publish keeps the old files (host name)
    Rc::Pointer<System::Io::File> m_pOutputLock;    // holds the existing output; null when none
    Rc::Pointer<System::Io::File> m_pCompanionLock; // holds its existing companion; null when none
    Platform::DirectoryLock m_directoryLock;        // the private directory's lock
    Platform::InterruptCleanup m_cleanup;           // what an interrupt removes
    bool m_staged = false;                          // the directory exists and nothing is published
};

} // namespace ImportVelkDb
