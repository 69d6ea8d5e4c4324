#pragma once

// The line that a process ended by SIGINT, SIGTERM or SIGHUP leaves on
// standard output, so that the user learns why the run stopped. It is
// written before the cleanups of InterruptCleanup run, and not at all once
// the work is past what an interrupt may undo (InterruptCleanup::
// finishOnInterrupt): the process then goes on and tells its end itself.

#include <string>

namespace Platform {

class InterruptNotice {
public:
    InterruptNotice() = delete;

    // Installs InterruptCleanup's handlers, once, and puts the notice in
    // front of them; a signal whose action was to be ignored stays ignored.
    // A second call changes nothing.
    static void install();

    // The line written from now on, as it stands (cut to 4095 bytes); empty:
    // none. Safe while a handler may run.
    static void set(const std::string& line);
};

} // namespace Platform
