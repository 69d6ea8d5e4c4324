#pragma once

// Everything under a folder, for a test that checks what a run left
// untouched.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace Testing {

// Each name under directory with its kind, mode, owner and bytes.
inline std::map<std::string, std::string> snapshot(const std::filesystem::path& directory)
{
    std::map<std::string, std::string> all;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
        struct stat info {};
        ::lstat(entry.path().c_str(), &info);
        std::string text = std::to_string(info.st_mode) + " " + std::to_string(info.st_uid) + " ";
        if (S_ISREG(info.st_mode)) {
            std::ifstream in(entry.path(), std::ios::binary);
            text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        all[entry.path().string()] = text;
    }
    return all;
}

} // namespace Testing
