#pragma once

// Files a process leaves behind when a signal ends it: SIGINT, SIGTERM and
// SIGHUP remove what is armed here and then end the process as the signal
// would have (a shell reports 128 + the signal's number). While the handler
// works the three signals wait, so a second one cannot cut the cleanup
// short. A signal whose action was to be ignored stays ignored.

#include <string>
#include <vector>

namespace Platform {

class DirectoryHandle;

// One name that an interrupt removes, in a directory that a handle holds
// open, so that renaming the directory or planting a link on the way
// cannot aim the removal elsewhere.
struct CleanupName {
    const DirectoryHandle* directory = nullptr; // where the name is; REQUIRES: open while armed
    std::string name;                           // the file name in it (UTF-8)
    bool isDirectory = false;                   // an empty directory, else a file
};

class InterruptCleanup {
public:
    InterruptCleanup() = default;
    ~InterruptCleanup(); // disarms

    InterruptCleanup(const InterruptCleanup&) = delete;
    InterruptCleanup& operator=(const InterruptCleanup&) = delete;

    // Installs the handlers, once for the process; arm does too. Call it
    // before making what a cleanup is to remove.
    static void installHandlers();

    // From now on an interrupt removes the names, in order; a directory
    // only when empty. An armed cleanup is armed anew with the new names.
    // Installs the handlers on first use, and ends what finishOnInterrupt
    // began. The names and descriptors are copied here, so that the handler
    // neither allocates nor locks. REQUIRES: the directories stay open
    // until disarm.
    void arm(const std::vector<CleanupName>& names);

    // An interrupt no longer touches these names. Never throws.
    void disarm() noexcept;

    // Runs the armed cleanups of the process, as a handler does: only
    // async-signal-safe calls.
    static void runAll() noexcept;

    // From now on until the next arm or endFinishing, an interrupt no
    // longer ends the process: the work it would cut short is done and must
    // be reported as done. Call it while the interrupts are held back
    // (DeferredInterrupts).
    static void finishOnInterrupt() noexcept;
    // Ends what finishOnInterrupt began, for work that an interrupt may cut
    // short again though it arms nothing.
    static void endFinishing() noexcept;
    // Whether finishOnInterrupt holds: an interrupt now leaves the process
    // running. Async-signal-safe.
    static bool isFinishing() noexcept;

    // Ends the process by signal as its default action would, the signal's
    // handler reset; other interrupts held back stay held meanwhile.
    [[noreturn]] static void endBy(int signal) noexcept;

private:
    void removeNames() const noexcept;

    // A name as the handler removes it.
    struct Entry {
        int directory;    // the descriptor of its directory
        std::string name; // the name in it
        int flags;        // for unlinkat: 0 or AT_REMOVEDIR
    };

    std::vector<Entry> m_entries;       // removed in order
    InterruptCleanup* m_next = nullptr;     // the next armed cleanup
    bool m_armed = false;                   // linked into the list of armed cleanups
};

// Holds SIGINT, SIGTERM and SIGHUP back while it lives, for a step that an
// interrupt must not cut in two; one that came meanwhile arrives when it
// ends.
class DeferredInterrupts {
public:
    DeferredInterrupts();
    ~DeferredInterrupts();

    DeferredInterrupts(const DeferredInterrupts&) = delete;
    DeferredInterrupts& operator=(const DeferredInterrupts&) = delete;

private:
    unsigned char m_saved[128]; // the signal mask before, as the host keeps it
};

// Makes a write past the file-size limit and a write into a pipe nobody
// reads fail with their error (EFBIG, EPIPE) instead of ending the process
// (SIGXFSZ, SIGPIPE ignored), so that a run can clean up and say why.
void ignoreWriteSignals() noexcept;

} // namespace Platform
