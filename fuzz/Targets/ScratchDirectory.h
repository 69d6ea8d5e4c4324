#pragma once

// A directory of one process's own, removed with it: on a memory file system
// (/dev/shm) when the host has one, so that writing an input costs no disk
// work, else in the temporary-files folder.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace Fuzz {

class ScratchDirectory {
public:
    // A new directory whose name starts with prefix.
    explicit ScratchDirectory(const std::string& prefix);
    ~ScratchDirectory();

    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    // Writes bytes as name, replacing what was there, followed by zero
    // bytes up to size when size is larger (left to the file system, not
    // written); the file's path.
    std::string put(const std::string& name, std::string_view bytes, std::size_t size = 0) const;
    // Removes name when it is there.
    void remove(const std::string& name) const;

private:
    std::filesystem::path m_path; // the directory
};

} // namespace Fuzz
