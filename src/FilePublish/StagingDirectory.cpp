/*
 * Builds and parses the texts that staging keeps on disk: the private directory's name, the mark
 * and the publish record. recordOf writes identities such as FileIdentity::of takes from a status,
 * and readRecord turns the text back into identities that matches can compare with a later status.
 * Writer and reader share the header and role constants, and the code itself opens no file.
 */
#include "FilePublish/StagingDirectory.h"

#include <sstream>

namespace FilePublish {
namespace {

// The host's longest file name, in bytes.
constexpr std::size_t longestName = 255;

const std::string recordHeader = "publish 2\n";
const std::string companionRole = "companion";
const std::string mainRole = "main";

std::string hexOf(std::uint64_t value)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    // Leading zeros are kept, so the text has sixteen digits for every value; directoryName's
    // length sum relies on it.
    for (int shift = 60; shift >= 0; shift -= 4)
        text += digits[(value >> shift) & 0xF];
    return text;
}

void writeIdentity(std::ostringstream& out, const FileIdentity& identity)
{
    if (identity.present)
        out << identity.device << ' ' << identity.inode << ' ' << identity.size;
    else
        out << "none";
}

bool readIdentity(std::istringstream& in, FileIdentity& identity)
{
    std::string first;
    if (!(in >> first))
        return false;
    identity = FileIdentity{};
    if (first == "none")
        return true;
    // Refuses words such as "-1" or "12x", which extraction into an unsigned number would accept
    // in whole or in part.
    if (first.find_first_not_of("0123456789") != std::string::npos)
        return false;
    std::istringstream number(first);
    // A missing or overflowing number ends the chain and leaves present false, which is also the
    // result.
    identity.present = static_cast<bool>(number >> identity.device) && static_cast<bool>(in >> identity.inode) &&
                       static_cast<bool>(in >> identity.size);
    return identity.present;
}

} // namespace

std::string directoryName(unsigned user, const std::string& outputFileName)
{
    const std::string start = stagingPrefix + std::to_string(user) + "-";
    // For user 1000 the start ".ivdb-1000-" takes 11 bytes, so names of up to 244 bytes stay
    // whole.
    if (start.size() + outputFileName.size() <= longestName)
        return start + outputFileName;
    // FNV-1a: the same name gives the same directory in every run.
    std::uint64_t hash = 14695981039346656037u;
    for (const char c : outputFileName) {
        // Without the cast, bytes above 0x7F would be sign-extended where char is signed, giving
        // another hash.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211u;
    }
    // Appended, not "-" + text: g++ 12 at -O3 warns of an overlap inside that
    // operator's inlined copy.
    std::string end(1, '-');
    end += hexOf(hash);
    // With an 11-byte start and the 17-byte end, 227 bytes of the name remain: 255 in all.
    return start + outputFileName.substr(0, longestName - start.size() - end.size()) + end;
}

std::string markOf(const std::string& outputFileName)
{
    return markText + outputFileName + "\n";
}

FileIdentity FileIdentity::of(const Platform::EntryStatus& status) noexcept
{
    FileIdentity identity;
    if (status.kind == Platform::EntryStatus::Missing)
        return identity;
    identity.present = true;
    identity.device = status.device;
    identity.inode = status.inode;
    identity.size = status.size;
    return identity;
}

bool FileIdentity::matches(const Platform::EntryStatus& status) const noexcept
{
    if (!present)
        return status.kind == Platform::EntryStatus::Missing;
    // An identity taken from anything but a regular file matches nothing.
    return status.kind == Platform::EntryStatus::Regular && status.device == device && status.inode == inode &&
           status.size == size;
}

std::string recordOf(const std::vector<RecordedFile>& files, const std::string& mainName)
{
    std::ostringstream out;
    out << recordHeader;
    for (const RecordedFile& file : files) {
        out << (file.name == mainName ? mainRole : companionRole) << " new ";
        writeIdentity(out, file.newFile);
        out << " old ";
        writeIdentity(out, file.oldFile);
        out << '\n';
    }
    return out.str();
}

bool readRecord(const std::string& text, const std::string& mainName, const std::string& companionName,
                std::vector<RecordedFile>& files)
{
    // After a false return files may hold lines already read, so use it only on true.
    files.clear();
    if (text.compare(0, recordHeader.size(), recordHeader) != 0)
        return false;
    std::istringstream lines(text.substr(recordHeader.size()));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string role;
        std::string word;
        RecordedFile file;
        if (!(in >> role) || !(in >> word) || word != "new" || !readIdentity(in, file.newFile) ||
            !file.newFile.present || !(in >> word) || word != "old" || !readIdentity(in, file.oldFile) ||
            (in >> word))
            return false;
        // An unknown role, or a companion line when companionName is empty, yields an empty name
        // and is refused.
        file.name = role == mainRole ? mainName : role == companionRole ? companionName : std::string();
        if (file.name.empty())
            return false;
        files.push_back(file);
    }
    // The main file moves last, once; the companion, when there is one, first.
    const bool pair = files.size() == 2 && files[0].name == companionName && files[1].name == mainName;
    const bool single = files.size() == 1 && files[0].name == mainName;
    // getline also accepts an unfinished last line, so a size cut from 12345 to 123 would pass
    // without the newline test.
    return (pair || single) && !text.empty() && text.back() == '\n';
}

} // namespace FilePublish
