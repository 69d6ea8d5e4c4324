#include "FilePublish/OutputPlaceCheck.h"

#include "FilePublish/StagingDirectory.h"
#include "Platform/ErrorText.h"
#include "Platform/FileHandle.h"
#include "Platform/FolderAccess.h"
#include "System/HostPath.h"

#include <cerrno>
#include <exception>
#include <string>
#include <vector>

namespace FilePublish {
namespace {

// A name of the output's place: its file name in the folder and its text as typed.
struct PlaceName {
    std::string host;  // UTF-8
    std::string shown; // as typed, UTF-8
};

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// The part of a typed name before its last "/", "." when there is none.
std::string folderPart(const std::string& name)
{
    const std::size_t slash = name.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : name.substr(0, slash);
}

std::string causeOf(int error)
{
    return Platform::errorText(error).value_or("error " + std::to_string(error));
}

// Opened inside its folder with no link followed and no wait on a pipe, so
// a name swapped since the output check cannot steer or stall the probe.
bool isLockedByOther(const Platform::DirectoryHandle& folder, const std::string& name)
{
    Platform::OpenOptions options;
    options.read = true;
    options.exclusiveLock = true;
    Platform::FileHandle file;
    return file.open(folder, name, options) == EBUSY;
}

// Whether a run of this program holds the output: its private directory's
// lock is taken before the output's files, and let go after them.
bool isStagedByAnotherRun(const Platform::DirectoryHandle& folder, const std::string& stagingName)
{
    Platform::DirectoryHandle staging;
    return staging.openInside(folder, stagingName) == 0 && staging.lock() == EWOULDBLOCK;
}

// Whether the folder's sticky bit keeps the process from replacing or
// removing the entry name: the folder is sticky, the entry exists, and
// neither it nor the folder belongs to the effective user, who is not root.
bool stickyFolderKeeps(const Platform::DirectoryHandle& folder, const std::string& name)
{
    Platform::EntryStatus self;
    Platform::EntryStatus entry;
    if (Platform::effectiveUser() == 0 || folder.status(self) != 0 || (self.mode & 01000) == 0 ||
        folder.status(name, entry) != 0 || entry.kind == Platform::EntryStatus::Missing)
        return false;
    return !entry.ownedByProcess && !self.ownedByProcess;
}

// Looks the locks up again as often, so that a run of this program that
// took the output between two looks is still told as such.
constexpr int lockLooks = 3;

} // namespace

bool checkOutputPlace(const OutputNames& names, const Platform::DirectoryHandle& folder, int openError,
                      std::ostream& errors)
{
    std::vector<PlaceName> replaced; // what the publish puts new files in place of
    try {
        replaced.push_back({System::hostFileName(names.path.getFileName()), names.typed});
        if (!names.companion.str().empty())
            replaced.push_back({System::hostFileName(names.companion.getFileName()), names.typedCompanion});
    } catch (const std::exception&) {
        return true; // names nothing on this host: the open says what is wrong
    }
    const PlaceName& main = replaced.front();
    const std::string shownFolder = folderPart(main.shown);
    Platform::EntryStatus entry;
    const bool present = folder.isOpen() && folder.status(main.host, entry) == 0 &&
                         entry.kind != Platform::EntryStatus::Missing;
    const std::string refused =
        "The output " + quoted(main.shown) + (present ? " cannot be replaced: " : " cannot be created: ");

    // A folder that cannot be looked into hides whether the output exists.
    const int search = openError != 0 ? openError : folder.access(false);
    if (search == EACCES) {
        errors << "The output " << quoted(main.shown) << " cannot be written: its folder " << quoted(shownFolder)
               << " cannot be looked into: " << causeOf(search) << "\n";
        return false;
    }
    const int access = openError != 0 ? openError : folder.access(true);
    if (access == ENOENT || access == ENOTDIR) {
        errors << refused << "its folder " << quoted(shownFolder)
               << (access == ENOENT ? " does not exist\n" : " is not a folder\n");
        return false;
    }
    if (access != 0) {
        errors << refused << "its folder " << quoted(shownFolder) << " cannot be written: " << causeOf(access) << "\n";
        return false;
    }

    // Another user's entry at the staging directory's name is the staging's
    // to refuse, naming its owner.
    for (const PlaceName& name : replaced) {
        if (stickyFolderKeeps(folder, name.host)) {
            errors << refused << "its folder " << quoted(shownFolder) << " is sticky and " << quoted(name.shown)
                   << " belongs to another user\n";
            return false;
        }
    }

    const std::string stagingName = directoryName(Platform::effectiveUser(), main.host);
    for (const PlaceName& name : replaced) {
        bool locked = false;
        for (int look = 0; look < lockLooks; ++look) {
            if (!isLockedByOther(folder, name.host)) {
                locked = false;
                break;
            }
            if (isStagedByAnotherRun(folder, stagingName)) {
                errors << "Another run is writing the output " << quoted(main.shown) << ".\n";
                return false;
            }
            locked = true;
        }
        if (!locked)
            continue;
        // The staging's own words, should the lock come after this look.
        errors << "The output " << quoted(main.shown) << " is in use: another process holds a lock on "
               << quoted(name.shown) << ".\n";
        return false;
    }
    return true;
}

} // namespace FilePublish
