#pragma once

// Runs a program as a child process and keeps what it wrote to standard
// output and standard error apart, with its exit code.

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Testing {

// How the child is started.
struct ChildOptions {
    std::filesystem::path workingDirectory;     // empty: the test's own
    std::optional<std::uint64_t> fileSizeLimit; // RLIMIT_FSIZE in bytes, with SIGXFSZ ignored
};

// What the child did.
struct ChildResult {
    int exitCode = -1; // the exit status, or -1 when a signal ended it
    int signal = 0;    // the signal that ended it, else 0
    std::string out;   // everything written to standard output
    std::string err;   // everything written to standard error
};

// Runs program with arguments (argv[0] is program) and waits for it. Throws
// std::runtime_error when the child cannot be started at all; a program
// that cannot be executed ends with exit code 127 and says why on its
// standard error.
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

    int outPipe[2];
    int errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        throw std::runtime_error("pipe failed");
    }

    const pid_t child = fork();
    if (child < 0) {
        for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
            close(fd);
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        dup2(outPipe[1], STDOUT_FILENO);
        dup2(errPipe[1], STDERR_FILENO);
        const auto fail = [](const char* what) {
            const char* reason = std::strerror(errno);
            (void)!write(STDERR_FILENO, what, std::strlen(what));
            (void)!write(STDERR_FILENO, reason, std::strlen(reason));
            (void)!write(STDERR_FILENO, "\n", 1);
            _exit(127);
        };
        if (!directory.empty() && chdir(directory.c_str()) != 0)
            fail("chdir: ");
        if (options.fileSizeLimit) {
            // An ignored signal stays ignored across exec, so the program
            // sees EFBIG instead of dying.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{static_cast<rlim_t>(*options.fileSizeLimit),
                               static_cast<rlim_t>(*options.fileSizeLimit)};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                fail("setrlimit: ");
        }
        execv(argv[0], argv.data());
        fail("execv: ");
    }
    close(outPipe[1]);
    close(errPipe[1]);

    ChildResult result;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buffer[4096];
            const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (const pollfd& fd : fds)
        if (fd.fd >= 0)
            close(fd.fd);

    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    return result;
}

} // namespace Testing
