/*
 * Creates a uniquely named directory, fills it with files on request and deletes it with all its
 * contents on destruction. Failures to create or write throw, while failures to remove are
 * ignored.
 */
#include "Targets/ScratchDirectory.h"

#include <fstream>
#include <random>
#include <stdexcept>

namespace Fuzz {
namespace {

std::filesystem::path parentDirectory()
{
    std::error_code error;
    const std::filesystem::path memory = "/dev/shm";
    // The error_code overload makes a missing or unreadable path count as no directory instead of
    // throwing.
    if (std::filesystem::is_directory(memory, error))
        return memory;
    return std::filesystem::temp_directory_path();
}

} // namespace

ScratchDirectory::ScratchDirectory(const std::string& prefix)
{
    const std::filesystem::path parent = parentDirectory();
    std::random_device random;
    for (;;) {
        m_path = parent / (prefix + std::to_string(random()));
        // False means the name is taken, so another number is tried and an existing directory is
        // never adopted. Other failures throw, which ends the loop.
        if (std::filesystem::create_directory(m_path))
            break;
    }
}

ScratchDirectory::~ScratchDirectory()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string ScratchDirectory::put(const std::string& name, std::string_view bytes, std::size_t size) const
{
    const std::filesystem::path file = m_path / name;
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Flushing brings out buffered write errors; a failed open is caught here too, as the
        // stream is already in a failed state. The block then closes the file before it is
        // resized.
        if (!out.flush())
            throw std::runtime_error("cannot write " + file.string());
    }
    if (size > bytes.size())
        std::filesystem::resize_file(file, size);
    return file.string();
}

void ScratchDirectory::remove(const std::string& name) const
{
    std::error_code ignored;
    std::filesystem::remove(m_path / name, ignored);
}

} // namespace Fuzz
