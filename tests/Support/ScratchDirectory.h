#pragma once

// A fresh directory for one test, removed with everything in it afterwards.

#include <filesystem>
#include <random>
#include <string>

namespace Testing {

class ScratchDirectory {
public:
    ScratchDirectory()
    {
        std::random_device random;
        for (;;) {
            m_path = std::filesystem::temp_directory_path() / ("ivdb-test-" + std::to_string(random()));
            if (std::filesystem::create_directory(m_path))
                break;
        }
    }
    ~ScratchDirectory()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    // The host name of an entry inside the directory.
    std::string file(const std::string& name) const { return (m_path / name).string(); }

    // Creates a file holding the given bytes.
    void write(const std::string& name, const std::string& content) const;

    // The bytes of a file, or "<missing>".
    std::string read(const std::string& name) const;

private:
    std::filesystem::path m_path; // the directory
};

} // namespace Testing

#include <fstream>
#include <iterator>

inline void Testing::ScratchDirectory::write(const std::string& name, const std::string& content) const
{
    std::ofstream out(m_path / name, std::ios::binary | std::ios::trunc);
    out << content;
}

inline std::string Testing::ScratchDirectory::read(const std::string& name) const
{
    std::ifstream in(m_path / name, std::ios::binary);
    if (!in)
        return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
