// The load of a database directory together with the user databases in its
// sub-directories.

#include "Legacy/LegacyReport.h"
#include "Legacy/cTempDB.h"
#include "Platform/DirectoryListing.h"
#include "Platform/FileStatus.h"
#include "System/HostPath.h"
#include "System/Path.h"
#include "Xtl/Format.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

namespace {

// The names of the user databases in folder, sorted by their bytes so that
// the merged ids do not depend on the host's listing order: directories
// whose name does not end in ".". A folder that cannot be listed has none.
std::vector<Lang::String> userDatabaseNames(const Lang::String& folder)
{
    std::string hostFolder;
    try {
        hostFolder = System::hostFileNameOfText(folder);
    } catch (const std::exception&) {
        return {};
    }
    std::vector<std::string> hostNames;
    Platform::DirectoryListing listing;
    std::string name;
    if (listing.open(hostFolder, "*", name) == 0) {
        do
            hostNames.push_back(name);
        while (listing.next(name));
    }
    std::sort(hostNames.begin(), hostNames.end());

    std::vector<Lang::String> names;
    const std::string prefix = hostFolder.empty() || hostFolder.back() == '/' ? hostFolder : hostFolder + "/";
    for (const std::string& hostName : hostNames) {
        if (hostName.empty() || hostName.back() == '.')
            continue;
        if (!Platform::queryFileStatus(prefix + hostName).directory)
            continue;
        try {
            names.push_back(System::systemPath(hostName).toString());
        } catch (const std::exception&) {
            // a host name no legacy path can carry
        }
    }
    return names;
}

} // namespace

bool cTempDB::loadWithUserDatabases(const char* directory, bool withDescriptions)
{
    bool result = loadTextFiles(directory, withDescriptions);
    // An empty directory is the working directory, as for the loaders.
    const Lang::String folder = directory == nullptr || *directory == '\0' ? Lang::String(".") : directory;
    for (const Lang::String& name : userDatabaseNames(folder)) {
        reportLegacy(m_pLog, Xtl::format("DB Found user database '%s'", name.c_str()), LegacyLevel::notice);
        cTempDB user;
        user.m_pLog = m_pLog;
        const Lang::String path = folder + "\\" + name;
        result = user.cTempDB::loadTextFiles(path.c_str(), withDescriptions) && result;
        result = merge(user, 1, 1, withDescriptions ? 1 : 0) && result;
        user.clear();
    }
    return resolveStructSpecifiers() && result;
}
