#pragma once

#include "Lang/Exception.h"
#include "Platform/DirectoryHandle.h"
#include "Platform/InterruptCleanup.h"
#include "Rc/Pointer.h"
#include "System/Io/File.h"
#include "System/Path.h"

#include <string>

namespace ImportVelkDb {

// A run cannot stage the output: another run writes it, or what lies where
// the run would stage is not the program's own. The message is one line
// that names the output.
class StagingRefused : public Lang::Exception {
public:
    using Lang::Exception::Exception;
};

// An output database written aside (a new one, or a copy of the existing
// one that a run adds to) and put in place of the output only when it is
// whole.
//
// The database is made in a private directory (mode 0700) beside the
// output, named stagingPrefix and ten hexadecimal digits that the output's
// file name gives (directoryName), in its folder "new", under the output's
// own file name, so that its companion lies beside it there as it will
// beside the output. The directory holds the file "staging", the program's
// mark naming the output, and while the pair is put in place the record
// "publish" and the folder "old" that keeps the old files.
//
// The private directory's lock is the output's: it is held from before
// anything is staged until the publish is done, also for an output that
// does not exist yet, so that one output has one writer, and it ends with
// the process however that ends. The existing output and its companion are
// also held with the exclusive lock an open with share 0 takes, as the
// database's own open would. SIGINT, SIGTERM and SIGHUP remove what is
// staged, except during the publish, which they wait for.
//
// A private directory that no live run holds is what an ended run left:
// the next staging of the output finishes the publish it records when
// every new file is there, or puts the old pair back, and removes the
// rest. It never deletes the only copy of a file of either pair, and it
// leaves alone, refusing to stage, a directory that holds what the program
// did not make.
class StagedOutput {
public:
    // The start of every private directory's name.
    static constexpr const char* stagingPrefix = ".ivdb-";

    // The steps of publish, in their order, for a test that stops it.
    enum class PublishStep {
        Recorded,   // the record is written and synced
        OldKept,    // the old files have their second names in "old"
        FirstMoved, // the first new file (the companion, when there is one) is in place
        AllMoved,   // every new file is in place
        Synced,     // the output's folder is synced
        OldRemoved, // the old files are gone
        Done,       // the record is gone
    };

    // Called after each step of every publish; null (the default): nothing.
    using StepHook = void (*)(PublishStep);
    static void setStepHook(StepHook hook) noexcept;

    // The private directory's name for an output of that host file name.
    static std::string directoryName(const std::string& outputFileName);

    // Takes the output's lock, finishes or undoes what an ended run left
    // for it, makes the private directory and holds the existing output and
    // its companion. Throws StagingRefused ("Another run is writing the
    // output " and the output's path, quoted, with "/" separators, and ".")
    // while another run holds the output, StagingRefused when the private
    // directory's name is taken by something not of this program's making,
    // what opening a locked or unreadable output throws
    // (Lang::ErrnoException), and Lang::ErrnoException "Failed to create
    // the output " and the quoted path when the directory cannot be made (a
    // missing output directory, for instance); nothing is then left behind.
    explicit StagedOutput(const System::Path& output);

    // Discards what was not published; never throws.
    ~StagedOutput();

    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;

    // The output this stands in for.
    const System::Path& output() const noexcept { return m_output; }

    // Where the database is to be made: the output's file name in the
    // private directory's folder "new".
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
    // main file in place of the output's, both or neither, each with the
    // mode (and, where the user may set it, the group) of the file it
    // replaces. Interrupts wait until it is done; once the output is
    // replaced they no longer end the process (finishOnInterrupt). Then
    // removes the private directory and lets go of the locks. REQUIRES:
    // whatever wrote the files has closed them. Does nothing once published
    // or discarded. Throws Win32::Exception when a move or the sync fails;
    // the output's files are then as they were, and what is still staged is
    // left to discard. When putting them back fails too, throws
    // Lang::ErrnoException naming where the old files are kept; they stay
    // there, and the next staging of the output finishes the publish.
    void publish();

    // Removes the staged files and the directory and lets go of the locks;
    // the output keeps what it held. Does nothing once published or
    // discarded. Never throws: what cannot be removed stays.
    void discard() noexcept;

private:
    // Takes the private directory and its lock; false when the name must be
    // tried again (another run removed it meanwhile).
    bool takeDirectory();
    // The exclusive holds of the existing output and its companion.
    void lockOutput();
    void releaseLocks() noexcept;
    // Removes the staged files, the mark and the private directory, as far
    // as they go; the lock stays.
    void removeStaging() const noexcept;
    [[noreturn]] void refuse(const std::string& why) const;
    [[noreturn]] void failToCreate(int error) const;

    System::Path m_output;                          // the output file
    System::Path m_directory;                       // the private directory
    System::Path m_stagedFile;                      // the main file in it
    System::Path m_stagedCompanion;                 // the companion in it; empty when none
    std::string m_mainName;                         // the output's file name (host name)
    std::string m_companionName;                    // its companion's; empty when it is its own
    std::string m_directoryName;                    // the private directory's name (host name)
    Platform::DirectoryHandle m_folder;             // the output's folder
    Platform::DirectoryHandle m_private;            // the private directory, locked while open
    Rc::Pointer<System::Io::File> m_pOutputLock;    // holds the existing output; null when none
    Rc::Pointer<System::Io::File> m_pCompanionLock; // holds its existing companion; null when none
    Platform::InterruptCleanup m_cleanup;           // what an interrupt removes
    bool m_staged = false;                          // the directory exists and nothing is published
};

LANG_TYPE_NAME(StagingRefused, "class ImportVelkDb::StagingRefused")

} // namespace ImportVelkDb
