/*
 * Turns two ways of looking up a name, by host path or by entry of an open folder, into one file
 * kind, and lets a single function decide on it and word the refusal, so both give the same
 * verdict and text.
 */
#include "FilePublish/RegularFileCheck.h"

#include "Platform/FileStatus.h"

namespace FilePublish {

namespace {

bool checkKind(Platform::FileKind kind, const std::string& what, const std::string& shown, std::ostream& errors)
{
    // Stays as it is for the special kind, whose case only breaks: what "Output" and shown "p"
    // give "Output is not a regular file: p".
    const char* refusal = " is not a regular file: ";
    switch (kind) {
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

} // namespace

bool checkRegularFile(const std::string& hostName, bool followLinks, const std::string& what, const std::string& shown,
                      std::ostream& errors)
{
    return checkKind(Platform::queryFileKind(hostName, followLinks), what, shown, errors);
}

bool checkRegularEntry(const Platform::DirectoryHandle& folder, const std::string& name, const std::string& what,
                       const std::string& shown, std::ostream& errors)
{
    Platform::EntryStatus status;
    if (folder.status(name, status) != 0)
        return true;
    using Kind = Platform::EntryStatus::Kind;
    const Kind kind = status.kind;
    // Kinds not listed here, Kind::Other among them, end as special and are refused, so an
    // unfamiliar entry never passes as a regular file.
    return checkKind(kind == Kind::Missing     ? Platform::FileKind::absent
                     : kind == Kind::Regular   ? Platform::FileKind::regular
                     : kind == Kind::Directory ? Platform::FileKind::directory
                     : kind == Kind::Link      ? Platform::FileKind::symbolicLink
                                               : Platform::FileKind::special,
                     what, shown, errors);
}

} // namespace FilePublish
