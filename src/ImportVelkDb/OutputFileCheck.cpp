#include "ImportVelkDb/OutputFileCheck.h"

#include "System/FileSystem.h"

#include <exception>

namespace ImportVelkDb {
namespace {

// The last character of typed that the path reader keeps: blanks and a
// closing quote are dropped there.
char lastKept(const std::string& typed)
{
    const std::size_t end = typed.find_last_not_of(" \t\r\n\v\f");
    if (end == std::string::npos)
        return '\0';
    if (end > 0 && (typed[end] == '"' || typed[end] == '\''))
        return typed[end - 1];
    return typed[end];
}

bool namesDirectory(const System::Path& output, const std::string& typed)
{
    const char last = lastKept(typed);
    if (last == '/' || last == '\\')
        return true;
    if (output.getFileName().str().empty())
        return true; // the empty path, or a root
    try {
        return System::FileSystem::instance().isDirectory(output);
    } catch (const std::exception&) {
        return false; // a drive or network root: the open says what is wrong
    }
}

} // namespace

bool checkOutputFile(const System::Path& output, const std::string& typed, std::ostream& errors)
{
    if (!namesDirectory(output, typed))
        return true;
    if (lastKept(typed) == '\0') {
        errors << "No output database file name was given\n";
        return false;
    }
    errors << "Output database file names a directory: " << typed << "\n";
    return false;
}

} // namespace ImportVelkDb
