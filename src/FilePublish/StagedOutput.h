#pragma once

#include "FilePublish/StagingDirectory.h"
#include "Lang/Exception.h"
#include "Lang/TypeName.h"
#include "Platform/DirectoryHandle.h"
#include "Platform/FileHandle.h"
#include "Platform/InterruptCleanup.h"
#include "System/Path.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace FilePublish {

// A run cannot stage the output: another run writes it, or what lies where
// the run would stage is not its own, or the output's names no longer hold
// what an ended run recorded. The message is one line that names the
// output.
class StagingRefused : public Lang::Exception {
public:
    using Lang::Exception::Exception;
};

// What the output's main file and companion names held when the output's
// checks looked at them.
struct NamesSeen {
    bool looked = false;    // false: no check looked, and every name counts as changed
    FileIdentity output;    // at the main file's name; no file: the name was free
    FileIdentity companion; // at the companion's name; no file when free or when there is none
};

// An output file pair written aside (a new one, or a copy of the existing
// one that a run adds to) and put in place of the output only when it is
// whole, by the protocol of PublishProtocol.h, in the private directory of
// StagingDirectory.h.
//
// After the output's folder is opened once, every call on the output's
// names and inside the private directory goes through directory
// descriptors and follows no link: a name another user swaps for a link
// or a special file makes the run refuse or fail, never write, read or
// remove anything elsewhere. The private directory's lock is the output's
// for the running user, from before anything is staged until the publish
// is done, and ends with the process however that ends. The existing
// output and its companion are held open with an exclusive lock, as the
// database's own open would hold them. SIGINT, SIGTERM and SIGHUP remove
// what is staged, except during the publish, which they wait for.
//
// A private directory of the user's that no live run holds is what an
// ended run left: the next staging of the output finishes or undoes the
// publish it records (recovery() says which), or clears it. It refuses
// with StagingRefused, touching nothing, when the directory holds what
// the program did not make, belongs to another user, or records files the
// output's names no longer hold.
class StagedOutput {
public:
    // What the staging did with an ended run's publish.
    enum class Recovery {
        None,     // there was none
        Finished, // the output holds the pair that run published
        Undone,   // the output holds again the pair it held before that run
    };

    // Takes the output's lock, deals with what an ended run left, makes the
    // private directory and holds the existing output and its companion.
    // output is the main file, companion its companion (empty when the main
    // file is its own), shownOutput the output as the user is told of it
    // (its last "/" parts it from its file name). Throws StagingRefused
    // ("Another run is writing the output " and shownOutput, quoted, and
    // "." while another run of the user holds the output, and as changed
    // by another run or process when the output's names hold other files
    // once held than before anything was made; see the class),
    // System::Io::OpenRefused "Failed to Open File " and the quoted name
    // (its path(): output or companion) when the existing output cannot be
    // held, and Lang::ErrnoException "Failed
    // to create the output " (for an output that exists, "Failed to write
    // the output ") and the quoted output when the directory cannot be made
    // (a missing folder, a full disk); nothing is then left.
    StagedOutput(const System::Path& output, const System::Path& companion, std::string shownOutput);

    // The same in folder, the output's folder held open since the output's
    // checks (opened here by the output's path when it is null or closed).
    // seen is what those checks saw at the output's names: where a name
    // holds another file now, before anything is made, recheck judges the
    // names as they are, and a refusal it gives (one line) is thrown as
    // StagingRefused; an empty one takes them as they now are.
    StagedOutput(std::shared_ptr<Platform::DirectoryHandle> folder, const System::Path& output,
                 const System::Path& companion, std::string shownOutput, const NamesSeen& seen,
                 const std::function<std::string()>& recheck);

    // Finishes, undoes or clears what an ended run of the running user left
    // for output, as the staging would, and stages nothing: run before any
    // check of the output's files, so that no check refuses the output for
    // what such a run left. None when nothing was left, and when the output's
    // folder cannot be opened (the staging says why). told, when given, hears
    // of a recovery before an interrupt that came meanwhile can end the
    // process, so that what it leaves on the console tells the output as it
    // now is. Throws StagingRefused and Lang::ErrnoException as the
    // constructor does for the private directory.
    // folder is the output's folder, as for the staging.
    static Recovery recoverEndedRun(std::shared_ptr<Platform::DirectoryHandle> folder, const System::Path& output,
                                    const System::Path& companion, std::string shownOutput,
                                    const std::function<void(Recovery)>& told = {});

    // Discards what was not published; never throws.
    ~StagedOutput();

    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;

    // The output this stands in for.
    const System::Path& output() const noexcept { return m_output; }
    // The output as the user is told of it.
    const std::string& shownOutput() const noexcept { return m_shownOutput; }

    // Where the main file is to be made: its name in the private
    // directory's "new", for names and messages only.
    const System::Path& path() const noexcept { return m_stagedFile; }

    // "new" itself, held open: the database is to be opened by its file
    // names in it (Db::Database::setFolder). REQUIRES: staged.
    const Platform::DirectoryHandle& stagedFolder() const noexcept { return m_stagedFolder; }

    // The private directory.
    const System::Path& directory() const noexcept { return m_directory; }

    // The output's folder, held open from the start: every later look at
    // the output's names goes through it.
    const Platform::DirectoryHandle& folder() const noexcept { return m_folder; }

    // True until publish or discard has run.
    bool isStaged() const noexcept { return m_staged; }

    Recovery recovery() const noexcept { return m_recovery; }

    // After a publish that replaced the output: what of the run could not
    // be removed and why, in one line; empty when nothing was left.
    const std::string& leftover() const noexcept { return m_leftover; }

    // Whether the output's main file, or its companion, stood at its name
    // when the staging began; the staging holds what it found there.
    bool holdsOutput() const noexcept { return m_outputFile.isOpen(); }
    bool holdsCompanion() const noexcept { return m_companionFile.isOpen(); }
    // What the output's main file, or its companion, held when the staging
    // began (no file: the name was free): all that the publish may replace.
    const FileIdentity& heldOutput() const noexcept { return m_heldOutput; }
    const FileIdentity& heldCompanion() const noexcept { return m_heldCompanion; }

    // Another output in the output's folder that a run of the running user
    // stages now, or that an ended run left in the middle of its publish.
    struct OtherRun {
        std::string output; // its file name
        bool live;          // false: the run ended; its record waits for the next run on its output
    };
    // The other outputs of the folder, among those concerns picks by file
    // name, that a live run stages or whose publish an ended run left:
    // read from the marks of the user's private directories, whose lock
    // tells a live run from an ended one (which counts only with its
    // record). Only the directories concerns picks are locked to ask, and
    // let go at once. None when the folder cannot be listed.
    std::vector<OtherRun> otherRuns(const std::function<bool(const std::string&)>& concerns) const;

    // Copies the existing output, and its companion when there is one,
    // from the held files to where the database is to be made, so that a
    // run that adds to the output changes only the copy until publish.
    // Nothing when the output did not exist; a companion without its main
    // file is not copied. REQUIRES: staged, and nothing made there yet.
    // Throws Win32::Exception when a copy fails; the output is untouched
    // and discard removes what was copied.
    void copyOutput();

    // Puts the staged companion file (when there is one) and the staged
    // main file in place of the output's, both or neither, and only in place
    // of what stood at their names when the staging began: the files it
    // holds, or nothing; a file another process puts at a name meanwhile
    // goes back to it. A replaced file that the running user owns and that
    // has no other name gives the new one its permission bits and, where
    // the user may set it, its group (where not, the group the new file
    // keeps gets no bit that the replaced file, or for the user's own group
    // the new file, did not give it); any other replaced file only takes
    // away from the new one's bits what it does not allow. Interrupts wait
    // until it is done; once the output is replaced they no longer end the
    // process (finishOnInterrupt). Then removes the private directory and
    // lets go of the locks. REQUIRES: whatever wrote the files has closed
    // them. Does nothing once published or discarded.
    // Throws Win32::Exception when a step fails (EOPNOTSUPP, before anything
    // moved, where the host can neither rename to a free name only nor give
    // a second name), and StagingRefused when another process changed an
    // output name meanwhile; the output's files are then as they were, and
    // what is still staged is left to discard (also when a name no longer
    // holds what the staging found there). When putting them back fails
    // too, or what another process put at a name cannot go back, keeps
    // everything and says where: Lang::ErrnoException naming where the old
    // files are kept (the next staging of the output finishes the publish),
    // or StagingRefused naming where the other file is (the next staging
    // touches nothing until it is moved out).
    void publish();

    // Removes the staged files and the directory and lets go of the locks;
    // the output keeps what it held. Does nothing once published or
    // discarded. Never throws: what cannot be removed stays.
    void discard() noexcept;

private:
    StagedOutput(std::shared_ptr<Platform::DirectoryHandle> folder, const System::Path& output,
                 const System::Path& companion, std::string shownOutput, bool stage, const NamesSeen& seen,
                 const std::function<std::string()>& recheck);

    // Takes the private directory and its lock; false when the name must be
    // tried again (another run removed it, or an ended run's was cleared).
    // Without stage, only clears what an ended run left, and is done (true)
    // once nothing is at the name.
    bool takeDirectory(bool stage, const NamesSeen& expected, const std::function<std::string()>& recheck);
    // Finishes, undoes or clears what an ended run left in the locked
    // private directory, and removes it; true when the folder keeps it,
    // emptied (an append-only folder).
    bool recover();
    // Holds the existing output and its companion.
    void lockOutput();
    void releaseLocks() noexcept;
    // Gives the staged file name the access the file it replaces, of that
    // status, passes on to it; made is the staged file's status.
    int passAccess(const std::string& name, const Platform::EntryStatus& replaced,
                   const Platform::EntryStatus& made) const noexcept;
    // Removes the staged files, the mark and the private directory, as far
    // as they go, letting go of the output's files before the directory.
    void removeStaging() noexcept;
    // "The output ", the output quoted, " was changed by another run or
    // process while this run wrote it."
    std::string changedText() const;
    [[noreturn]] void refuse(const std::string& why) const;
    [[noreturn]] void failToCreate(int error) const;
    std::string quoted(const std::string& fileName) const; // a name beside the output, as shown

    System::Path m_output;                      // the output file
    System::Path m_companion;                   // its companion; empty when it is its own
    System::Path m_directory;                   // the private directory
    System::Path m_stagedFile;                  // the main file in it
    std::string m_shownOutput;                  // the output as the user is told of it
    std::string m_mainName;                     // the output's file name (host name)
    std::string m_companionName;                // its companion's; empty when it is its own
    std::string m_directoryName;                // the private directory's name (host name)
    std::shared_ptr<Platform::DirectoryHandle> m_heldFolder; // the output's folder, shared with its checks
    Platform::DirectoryHandle& m_folder;        // the same
    Platform::DirectoryHandle m_private;        // the private directory, locked while open
    Platform::DirectoryHandle m_stagedFolder;   // its "new"
    Platform::FileHandle m_outputFile;          // holds the existing output; closed when none
    Platform::FileHandle m_companionFile;       // holds its existing companion; closed when none
    FileIdentity m_heldOutput;                  // what m_outputFile holds; no file when none
    FileIdentity m_heldCompanion;               // what m_companionFile holds; no file when none
    FileIdentity m_seenOutput;                  // what the output's name held before the staging made anything
    FileIdentity m_seenCompanion;               // the same for its companion
    Platform::InterruptCleanup m_cleanup;       // what an interrupt removes
    Recovery m_recovery = Recovery::None;       // what was done with an ended run's publish
    std::string m_leftover;                     // what a publish could not remove
    bool m_staged = false;                      // the directory exists and nothing is published
    int m_removalError = 0;                     // of the private directory's removal; 0: removed, or kept on purpose
};

LANG_TYPE_NAME(StagingRefused, "class FilePublish::StagingRefused")

} // namespace FilePublish
