#pragma once

#include "Rc/Pointer.h"
#include "System/Io/File.h"
#include "System/Path.h"

namespace ImportVelkDb {

// An output database written aside (a new one, or a copy of the existing
// one that a run adds to) and put in place of the output only when it is
// whole. The database is made in a private directory (mode
// 0700) beside the output, named "." + the output's file name + "." + a
// random text, under the output's own file name, so that its companion
// file lies beside it there as it will beside the output. Meanwhile the
// existing output, and its companion, are held with the exclusive lock an
// open with share 0 takes, so that two runs on one output exclude each
// other as the database's own open would.
class StagedOutput {
public:
    // Locks the existing output and its companion and makes the private
    // directory. Throws what opening a locked or unreadable output throws
    // (Lang::ErrnoException), and Win32::Exception when the directory
    // cannot be made (a missing output directory, for instance); nothing
    // is then left behind.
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

    // Moves the staged companion file (when there is one) and then the
    // staged main file over the output's, removes the directory and lets go
    // of the locks. REQUIRES: whatever wrote the files has closed them.
    // Does nothing once published or discarded. Throws Win32::Exception
    // when a move fails; what is still staged is then left to discard.
    void publish();

    // Removes the staged files and the directory and lets go of the locks;
    // the output keeps what it held. Does nothing once published or
    // discarded. Never throws: what cannot be removed stays.
    void discard() noexcept;

private:
    // The exclusive holds of the existing output and its companion.
    void lockOutput();
    void releaseLocks() noexcept;

    System::Path m_output;                        // the output file
    System::Path m_outputCompanion;               // its companion; empty when it is its own
    System::Path m_directory;                     // the private directory
    System::Path m_stagedFile;                    // the main file in it
    System::Path m_stagedCompanion;               // the companion in it; empty when none
    Rc::Pointer<System::Io::File> m_pOutputLock;    // holds the existing output; null when none
    Rc::Pointer<System::Io::File> m_pCompanionLock; // holds its existing companion; null when none
    bool m_staged = false;                        // the directory exists and nothing is published
};

} // namespace ImportVelkDb
