#pragma once

// Runs a program, or a piece of the test, in a child process of its own, for
// what changes process-wide state such as the working directory or a
// resource limit. The parent gets what the child wrote to standard output
// and standard error, kept apart, and how it ended.

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Testing {

// What the child gave.
struct ChildResult {
    int status = -1;    // the exit status; -1 when it did not exit by itself
    int signal = 0;     // the signal that ended it, else 0
    std::string out;    // what it wrote to standard output
    std::string errors; // what it wrote to standard error
};

// The user and group a test that runs as root gives its child, so that file
// modes bind it as they bind any user.
constexpr uid_t unprivilegedUser = 65534;
constexpr gid_t unprivilegedGroup = 65534;

// How a program is started.
struct ChildOptions {
    std::filesystem::path workingDirectory;     // empty: the test's own
    std::optional<std::uint64_t> fileSizeLimit; // RLIMIT_FSIZE in bytes, SIGXFSZ ignored unless fileSizeSignal
    bool fileSizeSignal = false;                // with fileSizeLimit: SIGXFSZ at its default, as a shell leaves it
    bool unprivileged = false;                  // as root: run as unprivilegedUser and unprivilegedGroup
    bool closedOutput = false;                  // standard output is a pipe that nobody reads, as after "| head -c 1"
    unsigned timeLimit = 0;                     // seconds until SIGALRM ends it; 0: no limit
};

// The exit status of a child that could not give up root.
constexpr int notDropped = 124;

namespace ChildProcessDetail {

// In a child: gives up root, when it has it, for the unprivileged user and
// group; false when the host refuses.
inline bool dropRoot()
{
    if (::geteuid() != 0)
        return true;
    return ::setgroups(0, nullptr) == 0 && ::setgid(unprivilegedGroup) == 0 && ::setuid(unprivilegedUser) == 0 &&
           ::geteuid() == unprivilegedUser;
}

// Says why the child cannot go on and ends it with code.
[[noreturn]] inline void failInChild(const char* what, int code)
{
    const char* reason = std::strerror(errno);
    (void)!::write(STDERR_FILENO, what, std::strlen(what));
    (void)!::write(STDERR_FILENO, reason, std::strlen(reason));
    (void)!::write(STDERR_FILENO, "\n", 1);
    ::_exit(code);
}

// Forks a child whose standard output and standard error are pipes to the
// parent and runs inChild there, which must end the process. The parent
// reads both pipes while the child runs, so no amount of output blocks it,
// then waits for it. Throws std::runtime_error when no child can be made.
inline ChildResult collect(const std::function<void()>& inChild)
{
    int outPipe[2];
    int errPipe[2];
    if (::pipe2(outPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        throw std::runtime_error("pipe failed");
    }
    // Buffered output would otherwise be written by both processes.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);

    const pid_t child = ::fork();
    if (child < 0) {
        for (const int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
            ::close(fd);
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        ::dup2(outPipe[1], STDOUT_FILENO);
        ::dup2(errPipe[1], STDERR_FILENO);
        inChild();
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);

    ChildResult result;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.errors};
    int open = 2;
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buffer[4096];
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (const pollfd& fd : fds)
        if (fd.fd >= 0)
            ::close(fd.fd);

    int waited = 0;
    while (::waitpid(child, &waited, 0) < 0) {
        if (errno != EINTR)
            return result;
    }
    if (WIFEXITED(waited))
        result.status = WEXITSTATUS(waited);
    else if (WIFSIGNALED(waited))
        result.signal = WTERMSIG(waited);
    return result;
}

} // namespace ChildProcessDetail

// Runs program with arguments (argv[0] is program) and waits for it. A
// program that cannot be started ends with 127 and says why on its standard
// error; a working directory the child cannot enter gives 126.
inline ChildResult runChild(const std::string& program, const std::vector<std::string>& arguments,
                            const ChildOptions& options = {})
{
    // Everything the child needs is made before fork: only system calls
    // follow it.
    std::vector<std::string> texts{program};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    const std::string directory = options.workingDirectory.string();

    return ChildProcessDetail::collect([&] {
        if (options.unprivileged && !ChildProcessDetail::dropRoot())
            ChildProcessDetail::failInChild("dropping root: ", notDropped);
        if (!directory.empty() && ::chdir(directory.c_str()) != 0)
            ChildProcessDetail::failInChild("chdir: ", 126);
        if (options.fileSizeLimit) {
            // An ignored signal stays ignored across exec, so the program
            // sees EFBIG instead of dying.
            std::signal(SIGXFSZ, options.fileSizeSignal ? SIG_DFL : SIG_IGN);
            const rlimit limit{static_cast<rlim_t>(*options.fileSizeLimit),
                               static_cast<rlim_t>(*options.fileSizeLimit)};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ChildProcessDetail::failInChild("setrlimit: ", 127);
        }
        if (options.closedOutput) {
            // SIGPIPE at its default, as a shell leaves it.
            std::signal(SIGPIPE, SIG_DFL);
            int unread[2];
            if (::pipe(unread) != 0 || ::dup2(unread[1], STDOUT_FILENO) < 0)
                ChildProcessDetail::failInChild("pipe: ", 127);
            ::close(unread[0]);
            ::close(unread[1]);
        }
        if (options.timeLimit != 0)
            ::alarm(options.timeLimit); // a pending alarm survives exec
        ::execv(argv[0], argv.data());
        ChildProcessDetail::failInChild("execv: ", 127);
    });
}

// Runs body in a child process whose working directory is directory, and
// waits for it. The body's result is the exit status (0 to 255); an
// exception out of it writes its text to standard error and gives 125, a
// directory the child cannot enter 126. With unprivileged, a test that runs
// as root gives up root in the child first (notDropped when it cannot). The
// child ends without running destructors of static objects or exit
// handlers, so nothing of the test binary's state is torn down twice.
// REQUIRES: the test process runs no other thread.
inline ChildResult runInChild(const std::filesystem::path& directory, const std::function<int()>& body,
                              bool unprivileged = false)
{
    return ChildProcessDetail::collect([&] {
        if (unprivileged && !ChildProcessDetail::dropRoot())
            ChildProcessDetail::failInChild("dropping root: ", notDropped);
        int status = 126;
        if (::chdir(directory.c_str()) == 0) {
            try {
                status = body() & 0xFF;
            } catch (const std::exception& exception) {
                std::cerr << "exception: " << exception.what() << "\n";
                status = 125;
            } catch (...) {
                std::cerr << "exception\n";
                status = 125;
            }
        }
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
        ::_exit(status);
    });
}

// runInChild with bounds: the child is ended by SIGALRM after seconds, and
// its address space is limited to addressBytes when that is not 0 (a
// sanitizer's shadow memory does not fit such a limit: give 0 there).
inline ChildResult runInChildBounded(const std::filesystem::path& directory, unsigned seconds,
                                     std::uint64_t addressBytes, const std::function<int()>& body)
{
    return runInChild(directory, [&] {
        ::alarm(seconds);
        if (addressBytes != 0) {
            const rlimit limit{static_cast<rlim_t>(addressBytes), static_cast<rlim_t>(addressBytes)};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        return body();
    });
}

// Whether file modes can be made to bind a child: the test does not run as
// root, or a child can give root up.
inline bool canRunUnprivileged()
{
    static const bool can = ::geteuid() != 0 || ChildProcessDetail::collect([] {
                                                     ::_exit(ChildProcessDetail::dropRoot() ? 0 : notDropped);
                                                 }).status == 0;
    return can;
}

// canRunUnprivileged, and the unprivileged user may also run program: a
// checkout in a folder closed to others (mode 0700) keeps the binary from it.
inline bool canRunUnprivileged(const char* program)
{
    return canRunUnprivileged() &&
           (::geteuid() != 0 || ChildProcessDetail::collect([program] {
                                    ::_exit(ChildProcessDetail::dropRoot() && ::access(program, X_OK) == 0 ? 0
                                                                                                          : notDropped);
                                }).status == 0);
}

// Gives directory and everything in it to the unprivileged user and group
// when the test runs as root, so that an unprivileged child may work there.
inline void giveToUnprivileged(const std::filesystem::path& directory)
{
    if (::geteuid() != 0)
        return;
    const auto give = [](const std::filesystem::path& path) {
        if (::lchown(path.c_str(), unprivilegedUser, unprivilegedGroup) != 0)
            throw std::runtime_error("lchown failed: " + path.string());
    };
    give(directory);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory))
        give(entry.path());
}

} // namespace Testing
