#include "ImportVelkDb/LegacyFileCheck.h"

#include "ImportVelkDb/ConsoleText.h"
#include "ImportVelkDb/ImportLoaders.h"
#include "ImportVelkDb/RegularFileCheck.h"
#include "Legacy/LegacyFileOpen.h"
#include "Platform/FileHandle.h"
#include "System/FileSystem.h"
#include "System/HostPath.h"

#include <exception>
#include <string>

namespace ImportVelkDb {
namespace {

enum class DirectoryState { readable, notFound, unreadable };

DirectoryState directoryState(const System::Path& directory)
{
    const System::FileSystem& fileSystem = System::FileSystem::instance();
    try {
        if (!fileSystem.isDirectory(directory))
            return DirectoryState::notFound;
        return fileSystem.canList(directory) ? DirectoryState::readable : DirectoryState::unreadable;
    } catch (const std::exception&) {
        return DirectoryState::notFound; // a drive or network root names nothing here
    }
}

// Whether the regular host file found for hostName reads as the legacy
// reader reads it.
bool fileReads(const std::string& found)
{
    Platform::OpenOptions options;
    options.read = true;
    Platform::FileHandle file;
    if (file.open(found, options) != 0)
        return false;
    Platform::FileInformation information;
    return file.information(information) == 0 && !information.isDirectory() &&
           information.fileSize() <= maxLegacyFileSize;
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
    switch (directoryState(directory)) {
    case DirectoryState::notFound:
        errors << "Legacy database directory not found: " << consoleText(shownPath(directory)) << "\n";
        return false;
    case DirectoryState::unreadable:
        errors << "Legacy database directory cannot be read: " << consoleText(shownPath(directory)) << "\n";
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
            if (!checkRegularFile(found, true, "Legacy database file", shownFile(found), errors))
                return false;
            if (!fileReads(found)) {
                errors << "Legacy database file cannot be read: " << shownFile(found) << "\n";
                return false;
            }
        }
    }
    return true;
}

} // namespace ImportVelkDb
