#include "ImportVelkDb/OutputFileCheck.h"

#include "Db/Storage/Database.h"
#include "ImportVelkDb/RegularFileCheck.h"
#include "Lang/Platform/HostFileName.h"
#include "Platform/TempDirectory.h"
#include "System/HostPath.h"

#include <algorithm>
#include <exception>

namespace ImportVelkDb {
namespace {

std::string withSlashes(std::string text)
{
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

// typed as the path reader takes it, before its rules tidy it: trimmed and
// unquoted, "/" between segments.
std::string readForm(const std::string& typed)
{
    try {
        return Lang::Platform::hostFileName(System::Path::unquoted(Lang::Platform::hostNameText(typed)));
    } catch (const std::exception&) {
        return withSlashes(typed); // not UTF-8: the path reader has refused it already
    }
}

bool hasDotSegment(const std::string& form)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = form.find('/', start);
        const std::string segment = form.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (segment == "." || segment == "..")
            return true;
        if (end == std::string::npos)
            return false;
        start = end + 1;
    }
}

// The folder a host name lies in, as the host would find it.
std::string folderOf(const std::string& hostName)
{
    const std::size_t slash = hostName.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : hostName.substr(0, slash);
}

bool refuse(std::ostream& errors, const char* message, const std::string& shown)
{
    errors << message << shown << "\n";
    return false;
}

} // namespace

bool checkOutputFile(const System::Path& output, const std::string& typed, std::ostream& errors)
{
    const std::string form = readForm(typed);
    const std::string shown = withSlashes(typed);
    if (form.find_first_not_of(" \t\r\n\v\f") == std::string::npos)
        return refuse(errors, "No output database file name was given", "");
    const std::size_t slash = form.rfind('/');
    const std::string name = slash == std::string::npos ? form : form.substr(slash + 1);
    // The path's rules take "." and ".." away, so that "d/x.db/." would
    // otherwise name the file d/x.db.
    if (name.empty() || name == "." || name == ".." || output.getFileName().str().empty())
        return refuse(errors, "Output database file names a directory: ", shown);

    std::string host;
    std::string companionHost;
    std::string companionShown;
    try {
        host = System::hostFileName(output);
        const System::Path companion = Db::Database::companionPath(output);
        if (!companion.str().empty()) {
            companionHost = System::hostFileName(companion);
            const std::string folderPart = slash == std::string::npos ? std::string() : form.substr(0, slash + 1);
            companionShown = folderPart + Lang::Platform::hostFileName(companion.getFileName().str());
        }
    } catch (const std::exception&) {
        return true; // a drive or network root: the open says what is wrong
    }

    // A ".." taken away lexically leaves another folder than the host's
    // when it follows a link, a file or a missing folder.
    if (hasDotSegment(form)) {
        std::string typedFolder;
        if (!Platform::resolveFileName(folderOf(form), typedFolder))
            return refuse(errors, "Output database folder not found: ", shown);
        std::string tidiedFolder;
        if (!Platform::resolveFileName(folderOf(host), tidiedFolder) || tidiedFolder != typedFolder)
            return refuse(errors, "Output database path leaves a linked folder by \"..\": ", shown);
    }

    // Replacing a link would fork the database, and following it would let
    // whoever may plant one in a shared folder aim the run.
    if (!checkRegularFile(host, false, "Output database file", shown, errors))
        return false;
    return companionHost.empty() ||
           checkRegularFile(companionHost, false, "Output database companion file", companionShown, errors);
}

} // namespace ImportVelkDb
