#include "ImportVelkDb/LegacyFileCheck.h"

#include "ImportVelkDb/ConsoleText.h"
#include "ImportVelkDb/ImportLoaders.h"
#include "FilePublish/RegularFileCheck.h"
#include "Legacy/LegacyFileOpen.h"
#include "Platform/DirectoryListing.h"
#include "Platform/ErrorText.h"
#include "Platform/FileHandle.h"
#include "Platform/FileStatus.h"
#include "System/HostPath.h"

#include <cerrno>
#include <exception>
#include <string>

namespace ImportVelkDb {
namespace {

enum class DirectoryState { readable, notFound, notDirectory, unreadable };

std::string hostCause(int error)
{
    return Platform::errorText(error).value_or("error " + std::to_string(error));
}

// cause: the host's reason when the directory cannot be listed.
DirectoryState directoryState(const System::Path& directory, std::string& cause)
{
    try {
        const Platform::FileStatus status = Platform::queryFileStatus(System::hostFileName(directory));
        if (!status.exists && status.error != ENOENT && status.error != ENOTDIR && !directory.str().empty()) {
            cause = hostCause(status.error); // a folder on the way that may not be entered
            return DirectoryState::unreadable;
        }
        if (!status.exists && !directory.str().empty())
            return DirectoryState::notFound;
        if (!status.directory && !directory.str().empty())
            return DirectoryState::notDirectory;
    } catch (const std::exception&) {
        return DirectoryState::notFound; // a drive or network root names nothing here
    }
    Platform::DirectoryListing listing;
    std::string first;
    const int error = listing.open(System::hostFileName(directory), "*", first);
    if (error == 0)
        return DirectoryState::readable;
    cause = hostCause(error);
    return DirectoryState::unreadable;
}

// Why the host file found reads not as the legacy reader reads it; empty
// when it does. It is opened as the reader opens it, so a name that became
// a link, a pipe or a directory since its kind was checked is refused here
// too, never followed or waited on.
std::string whyUnreadable(const std::string& found)
{
    Platform::FileHandle file;
    switch (const int error = openLegacyFile(found, file)) {
    case 0:
        break;
    case ELOOP:
        return "it is a symbolic link";
    case EISDIR:
        return "it names a directory";
    case EINVAL:
        return "it is not a regular file";
    default:
        return hostCause(error);
    }
    Platform::FileInformation information;
    if (const int error = file.information(information); error != 0)
        return hostCause(error);
    if (information.fileSize() > maxLegacyFileSize)
        return "larger than the reader's limit of " + std::to_string(maxLegacyFileSize) + " bytes";
    return "";
}

// The file's path as the message shows it.
std::string shownFile(const std::string& hostName)
{
    try {
        return consoleText(shownPath(System::systemPath(hostName)));
    } catch (const std::exception&) {
        return hostName;
    }
}

} // namespace

bool checkLegacyFiles(const System::Path& directory, std::ostream& errors)
{
    std::string cause;
    switch (directoryState(directory, cause)) {
    case DirectoryState::notFound:
        errors << "Legacy database directory not found: " << consoleText(shownPath(directory)) << "\n";
        return false;
    case DirectoryState::notDirectory:
        errors << "Legacy database path is not a directory: " << consoleText(shownPath(directory)) << "\n";
        return false;
    case DirectoryState::unreadable:
        errors << "Legacy database directory cannot be read: " << consoleText(shownPath(directory)) << ": " << cause
               << "\n";
        return false;
    case DirectoryState::readable:
        break;
    }
    for (const ImportLoader& loader : importLoaders) {
        for (const LegacyFileIndex file : loader.files) {
            const std::string hostName =
                System::hostFileName(System::Path::join(directory, Lang::String(legacyFileNames[file])));
            const std::string found = findLegacyFile(hostName);
            if (found.empty())
                continue;
            if (!FilePublish::checkRegularFile(found, false, "Legacy database file", shownFile(found), errors))
                return false;
            cause = whyUnreadable(found);
            if (!cause.empty()) {
                errors << "Legacy database file cannot be read: " << shownFile(found) << ": " << cause << "\n";
                return false;
            }
        }
    }
    return true;
}

} // namespace ImportVelkDb
