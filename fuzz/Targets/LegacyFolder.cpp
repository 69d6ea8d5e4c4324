/*
 * Turns one input into files on disk by comparing what it wants with what the directory already
 * holds. put decodes the input into a map from name key to bytes and size, then removes the names
 * no longer wanted and writes those whose size or digest changed. keyOf and nameOf translate
 * between a spelled name and its key, which also indexes m_held. The constructor must have read
 * the sample first, and givenFiles takes its sizes from m_held, so it describes the last input put
 * accepted.
 */
#include "Targets/LegacyFolder.h"

#include "Legacy/cDB2TextFile.h"

#include <algorithm>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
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
    // Counts letters alone, so digits and dots use up no bit: flips 4 turns "Ab1c" into "Ab1C",
    // since c is letter 2.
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
    // The limit also cuts a single copy. With 3 bytes, count 4 and limit 10, total is 10 and the
    // file grows 3, 6, 10: the last append takes just the 4 bytes still needed.
    const std::uint64_t total = std::min<std::uint64_t>(bytes.size() * count, limit);
    file.reserve(total);
    file.append(bytes.substr(0, total));
    while (file.size() < total) // doubling: a limit-sized file costs a few copies
        file.append(file, 0, std::min<std::size_t>(file.size(), total - file.size()));
    return file;
}

} // namespace

LegacyFolder::LegacyFolder(const std::string& prefix) : m_files(prefix), m_held(nameKeys)
{
    const std::filesystem::path sample = IVDB_SAMPLE_LEGACY_DIRECTORY;
    for (std::size_t i = 0; i < loadedFiles.size(); ++i)
        m_sample[i] = readWhole(sample / legacyFileNames[loadedFiles[i]]);
    // Both lists hold a key at most once, so with this room reserved they don't reallocate while
    // inputs come and go.
    m_present.reserve(nameKeys);
    m_given.reserve(nameKeys);
}

LegacyFolder::NameKey LegacyFolder::keyOf(std::size_t place, std::uint8_t flips)
{
    // Flips past the name's letters change nothing: the ninth letter takes
    // the first's bit again, and a shorter name leaves the high bits unused.
    std::size_t letters = 0;
    for (const char* c = legacyFileNames[loadedFiles[place]]; *c != '\0'; ++c)
        letters += (*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') ? 1 : 0;
    // A name of 5 letters keeps bits 0 to 4 (mask 31), so flips 0xE3 and 0x03 give one key.
    // Without the mask one file name would have several keys, and m_held could contradict itself
    // about it. For place 2 the key is 2 * 256 + 3 = 515.
    const unsigned used = letters >= 8 ? 0xFFu : (1u << letters) - 1;
    return static_cast<NameKey>(place * 256 + (flips & used));
}

std::string LegacyFolder::nameOf(NameKey key)
{
    return spelled(legacyFileNames[loadedFiles[key / 256]], static_cast<std::uint8_t>(key % 256));
}

std::vector<LegacyFolder::GivenFile> LegacyFolder::givenFiles() const
{
    std::vector<GivenFile> files;
    for (const NameKey key : m_given)
        files.push_back({nameOf(key), m_held[key].size});
    return files;
}

bool LegacyFolder::put(std::string_view input)
{
    if (input.size() < headerSize)
        return false;
    const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(input[at]); };
    m_withDescriptions = (byte(0) & 1) != 0;
    const std::uint32_t mask = std::uint32_t{byte(1)} | std::uint32_t{byte(2)} << 8 | std::uint32_t{byte(3)} << 16 |
                               std::uint32_t{byte(4)} << 24;
    // The files wanted: their bytes, and the size the zero bytes after
    // them reach.
    struct Wanted {
        std::string bytes;
        std::size_t size;
    };
    std::map<NameKey, Wanted> wanted;
    // Bits 28 to 31 of the mask name no file and are ignored.
    for (std::size_t i = 0; i < loadedFiles.size(); ++i)
        if ((mask >> i & 1) != 0)
            wanted[keyOf(i, 0)] = {m_sample[i], m_sample[i].size()};

    m_given.clear();
    for (std::size_t cursor = headerSize; cursor < input.size();) {
        // The search starts at the part's header, so a separator there ends the part too. Two
        // separators in a row leave an empty part, which the size check below drops.
        const std::size_t separator = input.find(fileSeparator, cursor);
        const std::size_t end = separator == std::string_view::npos ? input.size() : separator;
        const std::string_view part = input.substr(cursor, end - cursor);
        cursor = separator == std::string_view::npos ? input.size() : separator + fileSeparator.size();
        if (part.size() < partHeaderSize)
            continue;
        const auto head = [&](std::size_t at) { return static_cast<std::uint8_t>(part[at]); };
        // A first byte of 0x9D has bit 7 set and 0x1D = 29 below it: 29 modulo 28 files is place
        // 1, starting with the sample's bytes.
        const std::size_t place = (head(0) & 0x7F) % loadedFiles.size();
        const NameKey key = keyOf(place, head(1));
        std::string bytes = (head(0) & 0x80) != 0 ? m_sample[place] : std::string();
        const std::string_view own = part.substr(partHeaderSize);
        std::size_t size = 0;
        if (head(3) == '=' || head(3) == 'L') {
            // The zero bytes up to the limit are left to the file's end, not
            // written: the file is only extended to its size.
            size = std::size_t{cDB2TextFile::maxSize} + (head(3) == 'L' ? 1 : 0);
            bytes += own;
            // The line feed ends the part's last row, so that the zero bytes form a line of their
            // own. If sample and part together pass the size, the resize below cuts them.
            bytes += '\n';
            if (bytes.size() > size)
                bytes.resize(size);
        } else {
            // The cap covers the repeated bytes, not the sample in front of them: 2000 bytes with
            // r = 255 would make 512000 and are cut at 262144.
            bytes += repeated(own, head(3) == 'R' ? std::uint64_t{head(2)} + 1 : 1, maxRepeated);
            size = bytes.size();
        }
        if (std::find(m_given.begin(), m_given.end(), key) == m_given.end())
            m_given.push_back(key);
        // With no flips in effect the key equals the one the mask uses, so the part replaces the
        // sample's file. Under another spelling both files stand.
        wanted[key] = {std::move(bytes), size};
    }

    for (auto at = m_present.begin(); at != m_present.end();) {
        if (wanted.count(*at) == 0) {
            m_files.remove(nameOf(*at));
            // Forgetting the entry matters: otherwise a later input wanting the same bytes would
            // be taken as already written, though the file is gone.
            m_held[*at] = Held{};
            at = m_present.erase(at);
        } else {
            ++at;
        }
    }
    for (const auto& [key, file] : wanted) {
        Held& held = m_held[key];
        const std::size_t digest = std::hash<std::string>{}(file.bytes);
        // The size must be compared as well as the digest: the same rows under '=' and 'L' have
        // equal bytes and differ just in the zero bytes after them.
        if (held.present && held.size == file.size && held.digest == digest)
            continue;
        m_files.put(nameOf(key), file.bytes, file.size);
        if (!held.present)
            m_present.push_back(key);
        held = Held{true, file.size, digest};
    }
    return true;
}

} // namespace Fuzz
