#include "ImportVelkDb/OutputPlaceCheck.h"

#include "FilePublish/StagingDirectory.h"
#include "Platform/DirectoryHandle.h"
#include "Platform/ErrorText.h"
#include "Platform/FileHandle.h"
#include "Platform/FileStatus.h"
#include "Platform/FolderAccess.h"
#include "System/HostPath.h"

#include <cerrno>
#include <exception>
#include <string>
#include <vector>

namespace ImportVelkDb {
namespace {

// A name of the output's place: its host name and its text as typed.
struct PlaceName {
    std::string host;  // UTF-8, "/" separators
    std::string shown; // as typed, UTF-8
};

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// The part of a name before its last "/", "." when there is none.
std::string folderPart(const std::string& name)
{
    const std::size_t slash = name.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : name.substr(0, slash);
}

// Opened inside its folder with no link followed and no wait on a pipe, so
// a name swapped since the output check cannot steer or stall the probe.
bool isLockedByOther(const Platform::DirectoryHandle& folder, const std::string& hostName)
{
    Platform::OpenOptions options;
    options.read = true;
    options.exclusiveLock = true;
    Platform::FileHandle file;
    const std::size_t slash = hostName.rfind('/');
    return file.open(folder, slash == std::string::npos ? hostName : hostName.substr(slash + 1), options) == EBUSY;
}

// Whether a run of this program holds the output: its private directory's
// lock is taken before the output's files, and let go after them.
bool isStagedByAnotherRun(const Platform::DirectoryHandle& folder, const std::string& stagingName)
{
    Platform::DirectoryHandle staging;
    return staging.openInside(folder, stagingName) == 0 && staging.lock() == EWOULDBLOCK;
}

// Looks the locks up again as often, so that a run of this program that
// took the output between two looks is still told as such.
constexpr int lockLooks = 3;

} // namespace

bool checkOutputPlace(const OutputFile& output, std::ostream& errors)
{
    PlaceName main;
    std::vector<PlaceName> replaced; // what the publish puts new files in place of
    try {
        main = {System::hostFileName(output.path()), output.typed()};
        replaced.push_back(main);
        if (!output.companion().str().empty())
            replaced.push_back({System::hostFileName(output.companion()), output.typedCompanion()});
    } catch (const std::exception&) {
        return true; // names nothing on this host: the open says what is wrong
    }
    const PlaceName folder{folderPart(main.host), folderPart(main.shown)};
    const bool present = Platform::queryFileKind(main.host, false) != Platform::FileKind::absent;
    const std::string refused =
        "The output " + quoted(main.shown) + (present ? " cannot be replaced: " : " cannot be created: ");

    // A folder that cannot be looked into hides whether the output exists.
    if (const int search = Platform::folderSearchAccess(folder.host); search == EACCES) {
        errors << "The output " << quoted(main.shown) << " cannot be written: its folder " << quoted(folder.shown)
               << " cannot be looked into: " << Platform::errorText(search).value_or("error " + std::to_string(search))
               << "\n";
        return false;
    }
    const int access = Platform::folderWriteAccess(folder.host);
    if (access == ENOENT || access == ENOTDIR) {
        errors << refused << "its folder " << quoted(folder.shown)
               << (access == ENOENT ? " does not exist\n" : " is not a folder\n");
        return false;
    }
    if (access != 0) {
        errors << refused << "its folder " << quoted(folder.shown) << " cannot be written: "
               << Platform::errorText(access).value_or("error " + std::to_string(access)) << "\n";
        return false;
    }

    // Another user's entry at the staging directory's name is the staging's
    // to refuse, naming its owner.
    for (const PlaceName& name : replaced) {
        if (Platform::stickyFolderKeeps(folder.host, name.host)) {
            errors << refused << "its folder " << quoted(folder.shown) << " is sticky and " << quoted(name.shown)
                   << " belongs to another user\n";
            return false;
        }
    }

    Platform::DirectoryHandle held;
    if (held.openForNames(folder.host) != 0)
        return true; // the run's own opens say what is wrong
    const std::string stagingName =
        FilePublish::directoryName(Platform::effectiveUser(), main.host.substr(main.host.rfind('/') + 1));
    for (std::size_t i = 0; i < replaced.size(); ++i) {
        bool locked = false;
        for (int look = 0; look < lockLooks; ++look) {
            if (!isLockedByOther(held, replaced[i].host)) {
                locked = false;
                break;
            }
            if (isStagedByAnotherRun(held, stagingName)) {
                errors << "Another run is writing the output " << quoted(main.shown) << ".\n";
                return false;
            }
            locked = true;
        }
        if (!locked)
            continue;
        // The staging's own words, should the lock come after this look.
        errors << "The output " << quoted(main.shown) << " is in use: another process holds a lock on "
               << quoted(replaced[i].shown) << ".\n";
        return false;
    }
    return true;
}

} // namespace ImportVelkDb
