#include "Platform/InterruptCleanup.h"

#include "Platform/DirectoryHandle.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace Platform {
namespace {

constexpr std::array<int, 3> interrupts{SIGINT, SIGTERM, SIGHUP};

// The armed cleanups, newest first, changed only while the interrupts are
// held back.
std::atomic<InterruptCleanup*> armedList{nullptr};

// Set once the work is past the point an interrupt may undo.
std::atomic<bool> finishing{false};

sigset_t interruptSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : interrupts)
        sigaddset(&set, signal);
    return set;
}

extern "C" void onInterrupt(int signal)
{
    if (finishing.load())
        return;
    InterruptCleanup::runAll();
    // The others stay held back while the process ends by this one.
    InterruptCleanup::endBy(signal);
}

void installAll()
{
    for (const int signal : interrupts) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = onInterrupt;
        action.sa_mask = interruptSet();
        // Once the work is done, a call the signal cut into goes on, so
        // that what the run says is still written.
        action.sa_flags = SA_RESTART;
        ::sigaction(signal, &action, nullptr);
    }
}

} // namespace

InterruptCleanup::~InterruptCleanup()
{
    disarm();
}

void InterruptCleanup::installHandlers()
{
    static std::once_flag installed;
    std::call_once(installed, installAll);
}

void InterruptCleanup::arm(const std::vector<CleanupName>& names)
{
    installHandlers();
    std::vector<Entry> entries;
    for (const CleanupName& name : names)
        if (name.directory != nullptr && name.directory->isOpen() && !name.name.empty())
            entries.push_back({name.directory->descriptor(), name.name, name.isDirectory ? AT_REMOVEDIR : 0});
    // The handler never sees the list half changed.
    const DeferredInterrupts change;
    endFinishing();
    m_entries = std::move(entries);
    if (!m_armed) {
        m_next = armedList.load();
        armedList.store(this);
        m_armed = true;
    }
}

void InterruptCleanup::disarm() noexcept
{
    if (!m_armed)
        return;
    // The handler never sees the list half changed.
    const DeferredInterrupts change;
    InterruptCleanup* at = armedList.load();
    if (at == this) {
        armedList.store(m_next);
    } else {
        while (at != nullptr && at->m_next != this)
            at = at->m_next;
        if (at != nullptr)
            at->m_next = m_next;
    }
    m_next = nullptr;
    m_armed = false;
}

void InterruptCleanup::runAll() noexcept
{
    for (const InterruptCleanup* at = armedList.load(); at != nullptr; at = at->m_next)
        at->removeNames();
}

void InterruptCleanup::finishOnInterrupt() noexcept
{
    finishing.store(true);
}

void InterruptCleanup::endFinishing() noexcept
{
    finishing.store(false);
}

void InterruptCleanup::endBy(int signal) noexcept
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::raise(signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::_exit(128 + signal); // not reached: the signal ends the process
}

bool InterruptCleanup::isFinishing() noexcept
{
    return finishing.load();
}

void InterruptCleanup::removeNames() const noexcept
{
    for (const Entry& entry : m_entries)
        ::unlinkat(entry.directory, entry.name.c_str(), entry.flags);
}

DeferredInterrupts::DeferredInterrupts()
{
    static_assert(sizeof(sigset_t) <= sizeof m_saved, "the saved mask fits");
    const sigset_t set = interruptSet();
    sigset_t saved;
    ::pthread_sigmask(SIG_BLOCK, &set, &saved);
    std::memcpy(m_saved, &saved, sizeof saved);
}

DeferredInterrupts::~DeferredInterrupts()
{
    sigset_t saved;
    std::memcpy(&saved, m_saved, sizeof saved);
    ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

void ignoreWriteSignals() noexcept
{
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGXFSZ, SIG_IGN);
}

} // namespace Platform
