/*
 * Composes the message of an exception for a failed runtime-library call from the caller's words
 * and a text for the error number. The text is looked up in a fixed table first, then asked of the
 * host, and a constant fills in when neither has one. All of this happens while the exception is
 * built, so a later change of errno has no effect on the message.
 */
#include "Lang/ErrnoException.h"

#include "Platform/ErrorText.h"

namespace Lang {
namespace {

// The system's own texts, by symbolic name; null for a number without one.
const char* systemText(int error) noexcept;

} // namespace

// The base class gets the finished message and no location, so the location stays "Unknown
// Location" until the throw site sets it. With "open" and ENOENT the message begins "open: No such
// file or directory."
ErrnoException::ErrnoException(const std::string& what, int error) : Exception(what + ": " + errorText(error)) {}

ErrnoException::~ErrnoException() = default;

std::string ErrnoException::errorText(int error)
{
    if (const char* text = systemText(error))
        return text;
    // The host's text tells the cause of every other failure.
    return Platform::errorText(error).value_or("Unknown Errno");
}

namespace {

// Returns string literals, so the pointer stays valid for the whole run and nobody frees it. The
// cases use the macros because the numbers differ between systems. Two macros with the same number
// cannot both have a case: on Linux, EWOULDBLOCK beside EAGAIN would not compile.
const char* systemText(int error) noexcept
{
    switch (error) {
    // Zero has its own entry, so it is answered here without asking the host.
    case 0:
        return "No Error";
    case ENOENT:
        return "No such file or directory. The named file or directory does not exist or cannot be found. "
               "A path names something that is not there.";
    case E2BIG:
        return "Argument list too long.";
    case ENOEXEC:
        return "Exec format error. The file to be run is not in a format the system can execute.";
    case EBADF:
        return "Bad file number. The file descriptor is not valid or refers to no open file. "
               "A write may have been attempted on a file opened for reading only, or the reverse.";
    case ECHILD:
        return "No spawned processes.";
    case EAGAIN:
        return "No more processes. No further process can be created because a limit of the system was reached.";
    case ENOMEM:
        return "Not enough core. There is not enough memory left for the operation. "
               "The memory may have been exhausted or its bookkeeping damaged.";
    case EACCES:
        return "Permission denied. The file's permission settings do not allow the requested access. "
               "A file open for reading only may have been asked for writing. "
               "A directory may have been opened as if it were a file. "
               "Another process may hold a lock on the file. "
               "The file may be shared in a way that forbids this access.";
    case EEXIST:
        return "Files exist. A file that was to be created exists already. "
               "The operation was asked to fail in that case.";
    case EXDEV:
        return "Cross-device link. A file cannot be moved to another device by renaming it.";
    case EINVAL:
        return "Invalid argument. An argument given to a function is not valid. "
               "A value outside its allowed range or an unknown option was passed.";
    case EMFILE:
        return "Too many open files. No further file descriptor is available to the process.";
    case ENOSPC:
        return "No space left on device. The device has no room left for the data being written.";
    case EDOM:
        return "Math argument.";
    case ERANGE:
        return "Result too large. A mathematical function gave a result too large to represent. "
               "A value may also have been lost in a conversion.";
    case EDEADLK:
        return "Resource deadlock would occur. Waiting for the resource would leave the thread waiting forever.";
    case EILSEQ:
        return "Illegal sequence of bytes (for example, in an MBCS string).";
    // STRUNCATE ("A string copy or concatenation resulted in a truncated
    // string.") has no name on this host, whose calls never report it; the
    // number it has elsewhere is another error here.
    default:
        // Null makes errorText go on to the host; a general text here would hide the host's more
        // exact one.
        return nullptr;
    }
}

} // namespace
} // namespace Lang
