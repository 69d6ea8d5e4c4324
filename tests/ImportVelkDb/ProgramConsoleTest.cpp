// What the console shows while a run works: every line as it is written, in
// the order the run writes it, and one line when a signal ends the run.

#include "App/Event.h"
#include "App/Message.h"
#include "App/MessagePublisher.h"
#include "ImportVelkDb/ImportVelb.h"
#include "ImportVelkDb/Run.h"
#include "Platform/InterruptNotice.h"
#include "Rc/Heap.h"

#include "ProgramFixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <regex>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Testing::ChildResult;
using Testing::ScratchDirectory;

// The end of the descriptor the paused child waits on.
int goDescriptor = -1;

// In the child: at the first message published, says so on standard error
// and waits for the test's byte.
void waitForGo(void*, App::Event*)
{
    static bool waited = false;
    if (waited)
        return;
    waited = true;
    (void)!::write(STDERR_FILENO, "paused\n", 7);
    char byte;
    while (::read(goDescriptor, &byte, 1) < 0 && errno == EINTR) {
    }
}

// The program's run in a child of the test, as main sets it up, that
// pauses at its first published message; the test reads its output while
// it runs.
class PausedRun {
public:
    explicit PausedRun(const std::vector<std::string>& arguments)
    {
        int out[2];
        int errors[2];
        int go[2];
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(errors, O_CLOEXEC) != 0 || ::pipe2(go, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
        m_child = ::fork();
        if (m_child == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::dup2(errors[1], STDERR_FILENO);
            goDescriptor = go[0];
            std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
            Platform::InterruptNotice::install();
            App::MessagePublisher::instance().subscribe(typeid(Rc::Heap<App::Message>), {nullptr, &waitForGo});
            std::vector<const char*> argv{"importVelkDb"};
            for (const std::string& argument : arguments)
                argv.push_back(argument.c_str());
            const int result = ImportVelkDb::runProgram(
                static_cast<int>(argv.size()), argv.data(),
                [] { return std::make_unique<ImportVelkDb::ImportVelb>(nullptr); }, std::cout);
            std::cout.flush();
            std::fflush(nullptr);
            ::_exit(result);
        }
        ::close(out[1]);
        ::close(errors[1]);
        ::close(go[0]);
        m_out = out[0];
        m_errors = errors[0];
        m_go = go[1];
    }
    ~PausedRun()
    {
        for (const int fd : {m_out, m_errors, m_go})
            if (fd >= 0)
                ::close(fd);
        if (m_child > 0) {
            ::kill(m_child, SIGKILL);
            int status;
            ::waitpid(m_child, &status, 0);
        }
    }
    PausedRun(const PausedRun&) = delete;
    PausedRun& operator=(const PausedRun&) = delete;

    // Reads until the child paused; what it wrote to standard output by then.
    std::string outAtPause()
    {
        while (m_result.errors.find("paused\n") == std::string::npos && readSome())
            ;
        // A line written before the pause reached the pipe before the pause did.
        pollfd fd{m_out, POLLIN, 0};
        while (::poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN) != 0 && readFrom(m_out, m_result.out))
            ;
        return m_result.out;
    }

    void resume() { (void)!::write(m_go, "g", 1); }
    void signal(int number) { ::kill(m_child, number); }

    // Reads the rest and waits for the child.
    ChildResult finish()
    {
        while (readSome())
            ;
        int status = 0;
        while (::waitpid(m_child, &status, 0) < 0 && errno == EINTR) {
        }
        m_child = -1;
        if (WIFEXITED(status))
            m_result.status = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            m_result.signal = WTERMSIG(status);
        return m_result;
    }

private:
    static bool readFrom(int fd, std::string& into)
    {
        char buffer[4096];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0)
            into.append(buffer, static_cast<std::size_t>(got));
        return got > 0 || (got < 0 && errno == EINTR);
    }

    // One read from whichever pipe has something; false once both are closed.
    bool readSome()
    {
        pollfd fds[2] = {{m_outOpen ? m_out : -1, POLLIN, 0}, {m_errorsOpen ? m_errors : -1, POLLIN, 0}};
        if (!m_outOpen && !m_errorsOpen)
            return false;
        if (::poll(fds, 2, -1) < 0)
            return errno == EINTR;
        if (fds[0].revents != 0 && !readFrom(m_out, m_result.out))
            m_outOpen = false;
        if (fds[1].revents != 0 && !readFrom(m_errors, m_result.errors))
            m_errorsOpen = false;
        return true;
    }

    pid_t m_child = -1;       // the run
    int m_out = -1;           // its standard output
    int m_errors = -1;        // its standard error
    int m_go = -1;            // the byte that ends its pause
    bool m_outOpen = true;    // its standard output is still open
    bool m_errorsOpen = true; // its standard error is still open
    ChildResult m_result;     // what it wrote so far
};

// The sample with one log item line that does not read: its load Warning is
// the run's first published message.
fs::path damagedSample(const fs::path& scratch)
{
    const fs::path legacy = scratch / "legacy";
    Testing::copySample(legacy);
    Testing::writeBytes(legacy / "LogItem.txt", Testing::bytesOf(legacy / "LogItem.txt") + "x^^\n");
    return legacy;
}

std::string banner(const fs::path& legacy, const fs::path& output)
{
    return "\nImporting VELB at " + legacy.string() + " => " + output.string() + "\nPlease wait .........\n";
}

// The source line of a location, which no test holds.
std::string withoutLineNumbers(const std::string& text)
{
    return std::regex_replace(text, std::regex(R"(\.cpp\([0-9]+\))"), ".cpp(N)");
}

TEST(ProgramConsole, EachLineArrivesWhenWrittenInTheRunsOrder)
{
    const ScratchDirectory scratch;
    const fs::path legacy = damagedSample(scratch.path());
    const fs::path output = scratch.path() / "out.db";
    PausedRun run({"-velb", legacy.string(), "-diag", output.string()});
    // The run is paused in its conversion: the banner is on the console.
    EXPECT_EQ(run.outAtPause(), banner(legacy, output));
    run.resume();
    const ChildResult ended = run.finish();
    EXPECT_EQ(ended.status, 0) << ended.errors;
    EXPECT_EQ(ended.errors, "paused\n");
    EXPECT_EQ(withoutLineNumbers(ended.out),
              banner(legacy, output) +
                  "Warning: Legacy file \"Log Item\" (LogItem.txt) was not read whole\n"
                  "   1 row refused or skipped; 1 problem: Parsing error (1)\n"
                  "   DB [Log Item] Parsing error, line 5 (x^^)\n"
                  "   src/ImportVelkDb/ImportVelb.cpp(N) : ImportVelkDb::ImportVelb::loadLegacyDirectory\n" +
                  Testing::conversionTrace() + "\nDone.\n");
}

// A signal while the run works: the run ends by it, says so in one line
// last, and the earlier output is as it was, with nothing beside it.
TEST(ProgramConsole, ARunEndedByASignalSaysSoInOneLine)
{
    for (const int number : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(number);
        const ScratchDirectory scratch;
        const fs::path legacy = damagedSample(scratch.path());
        const fs::path output = scratch.path() / "out" / "out.db";
        fs::create_directories(output.parent_path());
        Testing::writeBytes(output, Testing::goodSampleOutput());
        PausedRun run({"-velb", legacy.string(), "-diag", output.string()});
        EXPECT_EQ(run.outAtPause(), banner(legacy, output));
        run.signal(number);
        const ChildResult ended = run.finish();
        EXPECT_EQ(ended.signal, number);
        EXPECT_EQ(ended.out, banner(legacy, output) + "\nInterrupted: the output \"" + output.string() +
                                 "\" was left as it was.\n");
        EXPECT_EQ(Testing::namesIn(output.parent_path()), std::set<std::string>{"out.db"});
        EXPECT_TRUE(Testing::bytesOf(output) == Testing::goodSampleOutput()) << "the output changed";
    }
}

} // namespace
