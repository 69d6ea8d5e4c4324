#pragma once

// Runs a piece of the test in a child process of its own, for what changes
// process-wide state such as the working directory: the child starts in a
// given directory, its standard output and standard error go to files, and
// the parent gets its exit status and both texts.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>

namespace Testing {

// What the child gave.
struct ChildResult {
    int status = -1;    // the exit status; -1 when it did not exit by itself
    std::string out;    // what it wrote to standard output
    std::string errors; // what it wrote to standard error
};

namespace ChildProcessDetail {

inline std::string readAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Points descriptor at a new file; false when it cannot.
inline bool redirect(int descriptor, const std::filesystem::path& file)
{
    const int opened = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (opened < 0)
        return false;
    const bool moved = ::dup2(opened, descriptor) >= 0;
    ::close(opened);
    return moved;
}

} // namespace ChildProcessDetail

// Runs body in a child process whose working directory is directory, and
// waits for it. The body's result is the exit status (0 to 255); an
// exception out of it writes its text to standard error and gives 125, a
// directory the child cannot enter 126. The child ends without running
// destructors of static objects or exit handlers, so nothing of the test
// binary's state is torn down twice. capture names a directory for the two
// files of the child's output. REQUIRES: the test process runs no other
// thread.
inline ChildResult runInChild(const std::filesystem::path& directory, const std::filesystem::path& capture,
                              const std::function<int()>& body)
{
    const std::filesystem::path outFile = capture / "child-stdout.txt";
    const std::filesystem::path errorFile = capture / "child-stderr.txt";
    // Buffered output would otherwise be written by both processes.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);

    const pid_t child = ::fork();
    if (child == 0) {
        if (!ChildProcessDetail::redirect(STDOUT_FILENO, outFile) ||
            !ChildProcessDetail::redirect(STDERR_FILENO, errorFile))
            ::_exit(127);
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
    }

    ChildResult result;
    if (child < 0)
        return result;
    int waited = 0;
    while (::waitpid(child, &waited, 0) < 0) {
        if (errno != EINTR)
            return result;
    }
    if (WIFEXITED(waited))
        result.status = WEXITSTATUS(waited);
    result.out = ChildProcessDetail::readAll(outFile);
    result.errors = ChildProcessDetail::readAll(errorFile);
    return result;
}

} // namespace Testing
