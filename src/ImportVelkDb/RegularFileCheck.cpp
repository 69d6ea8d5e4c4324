/*
 * Passes a host name that is absent or a regular file; for anything else it writes one line to
 * errors and returns false.
 */
#include "ImportVelkDb/RegularFileCheck.h"

#include "Platform/FileStatus.h"

namespace ImportVelkDb {

bool checkRegularFile(const std::string& hostName, bool followLinks, const std::string& what, const std::string& shown,
                      std::ostream& errors)
{
    // Kept as it stands for a special file; the directory and link cases replace it.
    const char* refusal = " is not a regular file: ";
    switch (Platform::queryFileKind(hostName, followLinks)) {
    case Platform::FileKind::absent:
    case Platform::FileKind::regular:
        return true;
    case Platform::FileKind::directory:
        refusal = " names a directory: ";
        break;
    case Platform::FileKind::symbolicLink:
        refusal = " is a symbolic link: ";
        break;
    case Platform::FileKind::special:
        break;
    }
    errors << what << refusal << shown << "\n";
    return false;
}

} // namespace ImportVelkDb
