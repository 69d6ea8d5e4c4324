/*
 * Keeps a scratch file equal to the latest input by comparing that input with a copy in memory and
 * rewriting one span, from the first differing page to the last. The file itself is not read back,
 * so nothing else may change it between calls.
 */
#include "Targets/InputFile.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace Fuzz {

std::string InputFile::put(const ScratchDirectory& files, std::string_view bytes)
{
    const std::string path = (files.path() / m_name).string();
    if (!m_held) {
        files.put(m_name, bytes);
        m_held = std::string(bytes);
        return path;
    }
    std::string& held = *m_held;
    // Compared a page at a time, not byte by byte, which the coverage
    // callbacks would make as costly as the writing.
    constexpr std::size_t page = 4096;
    // With 10000 bytes on both sides and a change at 5000, first stops at 4096 and end at 5904, so
    // 1808 bytes are written.
    const std::size_t common = std::min(held.size(), bytes.size());
    const auto same = [&](std::size_t from, std::size_t to) {
        return std::memcmp(held.data() + from, bytes.data() + from, to - from) == 0;
    };
    std::size_t first = 0;
    while (first < common && same(first, std::min(first + page, common)))
        first += page;
    // The last step may overshoot: 8192 for a common length of 5000.
    first = std::min(first, common);
    std::size_t end = common;
    while (end > first && same(end - std::min(page, end - first), end))
        end -= std::min(page, end - first);
    if (bytes.size() != held.size())
        end = bytes.size(); // the tail past the shorter one
    if (first < end) {
        // Opening for reading too keeps the existing contents; out alone would truncate the file.
        std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(static_cast<std::streamoff>(first));
        out.write(bytes.data() + first, static_cast<std::streamsize>(end - first));
        if (!out)
            throw std::runtime_error("cannot write " + path);
    }
    if (bytes.size() < held.size())
        std::filesystem::resize_file(path, bytes.size());
    held.assign(bytes);
    return path;
}

void InputFile::remove(const ScratchDirectory& files)
{
    files.remove(m_name);
    m_held.reset();
}

} // namespace Fuzz
