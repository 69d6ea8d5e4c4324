#include "Targets/LegacyFolder.h"

#include "Legacy/cDB2TextFile.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#ifndef IVDB_SAMPLE_LEGACY_DIRECTORY
#error "The build defines IVDB_SAMPLE_LEGACY_DIRECTORY"
#endif

namespace Fuzz {
namespace {

std::string readWhole(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// name with its i-th letter in the other case where bit (i mod 8) of flips is set.
std::string spelled(std::string name, std::uint8_t flips)
{
    std::size_t letter = 0;
    for (char& c : name) {
        const bool upper = c >= 'A' && c <= 'Z', lower = c >= 'a' && c <= 'z';
        if (!upper && !lower)
            continue;
        if ((flips >> (letter++ % 8) & 1) != 0)
            c = static_cast<char>(upper ? c + ('a' - 'A') : c - ('a' - 'A'));
    }
    return name;
}

// bytes written count times, cut at limit bytes.
std::string repeated(std::string_view bytes, std::uint64_t count, std::size_t limit)
{
    std::string file;
    if (bytes.empty())
        return file;
    const std::uint64_t total = std::min<std::uint64_t>(bytes.size() * count, limit);
    file.reserve(total);
    file.append(bytes.substr(0, total));
    while (file.size() < total) // doubling: a limit-sized file costs a few copies
        file.append(file, 0, std::min<std::size_t>(file.size(), total - file.size()));
    return file;
}

} // namespace

LegacyFolder::LegacyFolder(const std::string& prefix) : m_files(prefix)
{
    const std::filesystem::path sample = IVDB_SAMPLE_LEGACY_DIRECTORY;
    for (std::size_t i = 0; i < loadedFiles.size(); ++i)
        m_sample[i] = readWhole(sample / legacyFileNames[loadedFiles[i]]);
}

const std::string* LegacyFolder::content(const std::string& name) const
{
    const auto found = m_current.find(name);
    return found == m_current.end() ? nullptr : &found->second;
}

bool LegacyFolder::put(std::string_view input)
{
    if (input.size() < headerSize)
        return false;
    const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(input[at]); };
    m_withDescriptions = (byte(0) & 1) != 0;
    const std::uint32_t mask = std::uint32_t{byte(1)} | std::uint32_t{byte(2)} << 8 | std::uint32_t{byte(3)} << 16 |
                               std::uint32_t{byte(4)} << 24;
    std::map<std::string, std::string> wanted;
    for (std::size_t i = 0; i < loadedFiles.size(); ++i)
        if ((mask >> i & 1) != 0)
            wanted[legacyFileNames[loadedFiles[i]]] = m_sample[i];

    m_given.clear();
    for (std::size_t cursor = headerSize; cursor < input.size();) {
        const std::size_t separator = input.find(fileSeparator, cursor);
        const std::size_t end = separator == std::string_view::npos ? input.size() : separator;
        const std::string_view part = input.substr(cursor, end - cursor);
        cursor = separator == std::string_view::npos ? input.size() : separator + fileSeparator.size();
        if (part.size() < partHeaderSize)
            continue;
        const auto head = [&](std::size_t at) { return static_cast<std::uint8_t>(part[at]); };
        const std::size_t place = (head(0) & 0x7F) % loadedFiles.size();
        const std::string name = spelled(legacyFileNames[loadedFiles[place]], head(1));
        std::string bytes = (head(0) & 0x80) != 0 ? m_sample[place] : std::string();
        const std::string_view own = part.substr(partHeaderSize);
        if (head(3) == '=' || head(3) == 'L') {
            const std::size_t limit = std::size_t{cDB2TextFile::maxSize} + (head(3) == 'L' ? 1 : 0);
            bytes += own;
            bytes += '\n';
            bytes.resize(limit, '\0');
        } else {
            bytes += repeated(own, head(3) == 'R' ? std::uint64_t{head(2)} + 1 : 1, maxRepeated);
        }
        if (std::find(m_given.begin(), m_given.end(), name) == m_given.end())
            m_given.push_back(name);
        wanted[name] = std::move(bytes);
    }

    for (auto at = m_current.begin(); at != m_current.end();) {
        if (wanted.count(at->first) == 0) {
            m_files.remove(at->first);
            at = m_current.erase(at);
        } else {
            ++at;
        }
    }
    for (auto& [name, bytes] : wanted) {
        const auto current = m_current.find(name);
        if (current != m_current.end() && current->second == bytes)
            continue;
        m_files.put(name, bytes);
        m_current[name] = std::move(bytes);
    }
    return true;
}

} // namespace Fuzz
