/*
 * Replaces a file by filling a randomly named sibling and renaming it over the target. The
 * constructor opens the sibling, write adds to it and remembers a failure, and commit syncs,
 * closes and renames. A failed commit and the destructor both go through discard, and a non-empty
 * m_temporary marks a file that is still to be removed.
 */
#include "Legacy/LegacyFileReplacement.h"

#include "Platform/FileStatus.h"
#include "Platform/RandomBytes.h"
#include "System/HostPath.h"
#include "System/Path.h"

#include <cerrno>
#include <cstdint>
#include <exception>

namespace {

// Names tried before a directory full of leftovers is given up on.
constexpr int maxAttempts = 64;

// ".name." and sixteen random hex digits, in the target's directory.
bool temporaryNameFor(const std::string& target, std::string& temporary)
{
    std::uint64_t random = 0;
    if (Platform::fillRandomBytes(&random, sizeof random) != 0)
        return false;
    const std::size_t slash = target.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    static constexpr char digits[] = "0123456789abcdef";
    std::string suffix(16, '0');
    for (char& digit : suffix) {
        // The low four bits go first, so a value ending in 0x1F starts the suffix with "f1";
        // sixteen digits use up all 64 bits.
        digit = digits[random & 0xF];
        random >>= 4;
    }
    // Staying in the target's directory keeps the later rename within one file system. For
    // "db/Diag.txt" the name starts with "db/.Diag.txt.".
    temporary = target.substr(0, nameStart) + "." + target.substr(nameStart) + "." + suffix;
    return true;
}

Platform::OpenOptions createNew()
{
    Platform::OpenOptions options;
    options.write = true;
    options.create = Platform::OpenOptions::Create::exclusive;
    return options;
}

} // namespace

LegacyFileReplacement::LegacyFileReplacement(const char* path)
{
    if (path == nullptr || *path == '\0')
        return;
    const Lang::String text(path);
    if (text.back() == '\\' || text.back() == '/')
        return; // a directory, not a file
    try {
        m_target = System::hostFileNameOfText(text);
        if (m_target.empty() || m_target.back() == '/')
            return;
        for (int attempt = 0; attempt < maxAttempts; ++attempt) {
            std::string temporary;
            if (!temporaryNameFor(m_target, temporary))
                return;
            const int error = m_file.open(temporary, createNew());
            if (error == 0) {
                // Set only once the open succeeds, so discard never removes a file that this
                // object did not create.
                m_temporary = temporary;
                return;
            }
            // Only a name already taken is worth another random one; any other error ends the
            // attempts.
            if (error != EEXIST)
                return;
        }
    } catch (const std::exception&) {
        // A path that names no host file, or no memory for its name.
        m_file.close();
    }
}

LegacyFileReplacement::~LegacyFileReplacement()
{
    discard();
}

void LegacyFileReplacement::write(const Lang::String& bytes)
{
    // After one failure later bytes are dropped, since the file already has a gap and commit will
    // refuse it.
    if (!m_file.isOpen() || m_failed)
        return;
    std::size_t transferred = 0;
    // A short write counts as a failure even when no error is returned.
    if (m_file.write(bytes.data(), bytes.size(), transferred) != 0 || transferred != bytes.size())
        m_failed = true;
}

bool LegacyFileReplacement::commit()
{
    // The order matters: the bytes are synced before the rename makes them visible under the
    // target's name, and the first failing step skips the rest.
    if (!m_file.isOpen() || m_failed || m_file.sync() != 0 || m_file.close() != 0
        || Platform::renameFile(m_temporary, m_target) != 0) {
        discard();
        return false;
    }
    // The temporary name is gone after the rename; clearing it leaves the destructor nothing to
    // remove.
    m_temporary.clear();
    return true;
}

void LegacyFileReplacement::discard()
{
    m_file.close();
    if (!m_temporary.empty())
        Platform::removeFile(m_temporary);
    // Cleared whether or not the removal worked, so a second discard does not try again.
    m_temporary.clear();
}
