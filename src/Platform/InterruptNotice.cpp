#include "Platform/InterruptNotice.h"

#include "Platform/InterruptCleanup.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace Platform {
namespace {

constexpr std::array<int, 3> interrupts{SIGINT, SIGTERM, SIGHUP};

// The line, changed only while the interrupts are held back.
char noticeText[4096];
std::size_t noticeLength = 0;

// The handlers the notice stands in front of, by the place of the signal in interrupts.
std::array<struct sigaction, 3> previous{};

void writeNotice() noexcept
{
    const char* at = noticeText;
    std::size_t left = noticeLength;
    while (left > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, at, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        at += written;
        left -= static_cast<std::size_t>(written);
    }
}

extern "C" void onNotice(int signal)
{
    const int savedErrno = errno;
    if (!InterruptCleanup::isFinishing())
        writeNotice();
    errno = savedErrno;
    for (std::size_t i = 0; i < interrupts.size(); ++i) {
        if (interrupts[i] != signal)
            continue;
        const auto handler = previous[i].sa_handler;
        if (handler != SIG_DFL && handler != SIG_IGN) {
            handler(signal);
            return;
        }
    }
    // No handler behind the notice: the signal ends the process.
    InterruptCleanup::endBy(signal);
}

void installAll()
{
    InterruptCleanup::installHandlers();
    for (std::size_t i = 0; i < interrupts.size(); ++i) {
        struct sigaction current {};
        if (::sigaction(interrupts[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        previous[i] = current;
        struct sigaction action = current;
        action.sa_handler = onNotice;
        ::sigaction(interrupts[i], &action, nullptr);
    }
}

} // namespace

void InterruptNotice::install()
{
    static std::once_flag installed;
    std::call_once(installed, installAll);
}

void InterruptNotice::set(const std::string& line)
{
    // The handler never sees the line half changed.
    const DeferredInterrupts change;
    noticeLength = std::min(line.size(), sizeof noticeText - 1);
    std::memcpy(noticeText, line.data(), noticeLength);
}

} // namespace Platform
