#include "FilePublish/TypedPathCheck.h"

#include "Lang/Platform/HostFileName.h"
#include "Platform/FileStatus.h"
#include "Platform/TempDirectory.h"
#include "System/HostPath.h"

#include <utility>
#include <vector>

namespace FilePublish {
namespace {

std::vector<std::string> segmentsOf(const std::string& name)
{
    std::vector<std::string> segments;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = name.find('/', start);
        segments.push_back(name.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return segments;
        start = end + 1;
    }
}

// name as the host finds it where no link is met: "." segments and repeated
// or trailing "/" dropped, a ".." taking the segment before it. Whether a
// ".." meets a link is the folder comparison's to judge.
std::string lexicalForm(const std::string& name)
{
    const bool rooted = !name.empty() && name.front() == '/';
    std::vector<std::string> kept;
    for (const std::string& segment : segmentsOf(name)) {
        if (segment.empty() || segment == ".")
            continue;
        if (segment == ".." && !kept.empty() && kept.back() != "..")
            kept.pop_back();
        else if (segment != ".." || !rooted || !kept.empty())
            kept.push_back(segment);
    }
    std::string form = rooted ? "/" : "";
    for (std::size_t i = 0; i < kept.size(); ++i)
        form += (i == 0 ? "" : "/") + kept[i];
    return form;
}

bool hasDotSegment(const std::string& name)
{
    for (const std::string& segment : segmentsOf(name))
        if (segment == "." || segment == "..")
            return true;
    return false;
}

// The folder a host name lies in, as the host would find it.
std::string folderOf(const std::string& hostName)
{
    const std::size_t slash = hostName.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : hostName.substr(0, slash);
}

// What the host resolves for a "." or ".." of name: the folder it names, or
// the folder its file lies in.
std::string placeOf(const std::string& hostName, bool namesFolder)
{
    if (!namesFolder)
        return folderOf(hostName);
    return hostName.empty() ? std::string(".") : hostName;
}

// A character as the refusal names it.
std::string characterName(char c)
{
    switch (c) {
    case '\r':
        return "a carriage return";
    case '\n':
        return "a line feed";
    case '\b':
        return "a backspace";
    default:
        return std::string("\"") + c + "\"";
    }
}

// Why the path rules cannot read typed at all (a character they refuse, a
// letter and colon that start no drive root); empty when they can. Every
// refused character is ASCII, so typed's UTF-8 bytes can be tested alone.
std::string unheldOf(const std::string& typed)
{
    try {
        (void)System::systemPath(typed);
        return "";
    } catch (const System::Path::Exception&) {
    }
    for (const char c : typed)
        if (!System::Win32::PathTraits::isValidChar(static_cast<unsigned char>(c)))
            return "the program cannot hold " + characterName(c) +
                   " in a path, but this host would take it as part of a name";
    return "the program cannot read it as a path";
}

// Why the host reads typed as another name than the path rules do; empty
// when it does not.
std::string rewriteOf(const System::Path& path, const std::string& typed, const std::string& tidied)
{
    const std::string unheld = unheldOf(typed);
    if (!unheld.empty())
        return unheld;
    const Lang::StringUtf16 text = Lang::Platform::hostNameText(typed);
    const std::string read = "the program would read \"" + (tidied.empty() ? std::string(".") : tidied) + "\", ";
    if (System::Path::unquoted(text) != text)
        return read + "but this host keeps blanks and quotes at either end in a name";
    if (path.rootKind() == System::Path::Drive || path.rootKind() == System::Path::Network)
        return "the program would read it as a drive or network path, which this host does not have";
    if (typed.find('\\') != std::string::npos)
        return read + "but this host reads a backslash as part of a name";
    if (lexicalForm(typed) != lexicalForm(tidied))
        return read + "another name on this host";
    return "";
}

// The rules' text with "/" separators, whatever its root.
std::string tidiedText(const System::Path& path)
{
    return Lang::Platform::hostFileName(path.str());
}

// The first part of place, up to a "/", that the host finds no folder at,
// and whether anything stands there.
std::pair<std::string, bool> firstMissingFolder(const std::string& place)
{
    for (std::size_t end = place.find('/', 1);; end = place.find('/', end + 1)) {
        const std::string prefix = place.substr(0, end);
        if (prefix.back() != '/') {
            const Platform::FileKind kind = Platform::queryFileKind(prefix, true);
            if (kind != Platform::FileKind::directory)
                return {prefix, kind != Platform::FileKind::absent};
        }
        if (end == std::string::npos)
            return {place, false};
    }
}

bool refuse(std::ostream& errors, const std::string& line)
{
    errors << line << "\n";
    return false;
}

} // namespace

bool checkTypedText(const System::Path& path, const std::string& typed, const TypedPathRole& role,
                    std::ostream& errors)
{
    const std::string rewrite = rewriteOf(path, typed, tidiedText(path));
    if (rewrite.empty())
        return true;
    return refuse(errors, std::string(role.subject) + " path \"" + typed + "\" is not taken as typed: " + rewrite);
}

bool checkDotSegments(const System::Path& path, const std::string& typed, const TypedPathRole& role,
                      std::ostream& errors)
{
    // A ".." taken away lexically leaves another folder than the host's
    // when it follows a link, a file or a missing folder.
    if (!hasDotSegment(typed))
        return true;
    const std::string subject = role.subject;
    std::string typedPlace;
    if (const std::string place = placeOf(typed, role.namesFolder);
        !Platform::resolveFileName(place, typedPlace)) {
        if (!role.namesMissing)
            return refuse(errors, subject + " " + role.folder + " not found: " + typed);
        const auto [folder, present] = firstMissingFolder(place);
        return refuse(errors, "The output \"" + typed + "\" cannot be created: its folder \"" + folder +
                                  (present ? "\" is not a folder" : "\" does not exist"));
    }
    std::string tidiedPlace;
    if (!Platform::resolveFileName(placeOf(tidiedText(path), role.namesFolder), tidiedPlace) ||
        tidiedPlace != typedPlace)
        return refuse(errors, subject + " path leaves a linked folder by \"..\": " + typed);
    return true;
}

} // namespace FilePublish
