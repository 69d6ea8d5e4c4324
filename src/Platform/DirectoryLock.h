#pragma once

#include <string>

namespace Platform {

// The exclusive advisory lock of one host directory, held through an open
// descriptor of it, so that it ends with the process however that ends.
class DirectoryLock {
public:
    DirectoryLock() = default;
    ~DirectoryLock(); // lets go

    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

    // Opens the directory hostName (UTF-8) and takes its lock, waiting for
    // another holder when wait is set. Returns 0, EWOULDBLOCK when another
    // holds it and wait is not set, else the host error number; the lock is
    // then not held. REQUIRES: not held.
    int lock(const std::string& hostName, bool wait);

    bool isHeld() const { return m_fd >= 0; }

    // Whether the locked directory has lost its name since it was opened
    // (another removed it). REQUIRES: held.
    bool isRemoved() const;

    void unlock() noexcept;

private:
    int m_fd = -1; // the directory's descriptor, -1 while not held
};

} // namespace Platform
