#include "ImportVelkDb/LoadReport.h"

#include "App/Message.h"
#include "App/MessagePublisher.h"
#include "ImportVelkDb/ConsoleText.h"
#include "ImportVelkDb/ImportLoaders.h"
#include "Legacy/LegacyFileOpen.h"
#include "Legacy/LegacyFiles.h"
#include "Platform/DirectoryListing.h"
#include "System/HostPath.h"

#include <algorithm>
#include <set>
#include <exception>
#include <string>

namespace ImportVelkDb {
namespace {

// Where the detail's further lines begin, so that they line up with its first.
const char* const detailBreak = "\n   ";

// The name of file as directory holds it, in whatever case; empty when it
// holds none.
Lang::String foundName(const System::Path& directory, LegacyFileIndex file)
{
    try {
        const std::string found =
            findLegacyFile(System::hostFileName(System::Path::join(directory, Lang::String(legacyFileNames[file]))));
        return found.substr(found.rfind('/') + 1); // npos + 1 is the whole name
    } catch (const std::exception&) {
        return Lang::String(); // names nothing on this host
    }
}

// The files the converter's loaders read, in their order.
std::vector<LegacyFileIndex> expectedFiles()
{
    std::vector<LegacyFileIndex> expected;
    for (const ImportLoader& loader : importLoaders)
        expected.insert(expected.end(), loader.files.begin(), loader.files.end());
    return expected;
}

std::string lowerCase(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The names in the host folder, "." and ".." left out, in byte order; none
// when it cannot be listed (no folder, or empty hostFolder).
std::vector<std::string> entriesOf(const std::string& hostFolder)
{
    std::vector<std::string> names;
    Platform::DirectoryListing listing;
    std::string name;
    if (!hostFolder.empty())
        for (bool more = listing.open(hostFolder, "*", name) == 0; more; more = listing.next(name))
            if (name != "." && name != "..")
                names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

// The host's name of directory; empty when it names nothing on this host.
std::string hostFolderOf(const System::Path& directory)
{
    try {
        return System::hostFileName(directory);
    } catch (const std::exception&) {
        return std::string();
    }
}

// How many of the expected files the folder hostFolder holds, in whatever
// case, as the readers would find them; 0 when it is no folder.
std::size_t expectedFilesIn(const std::string& hostFolder)
{
    std::set<std::string> wanted;
    for (const LegacyFileIndex file : expectedFiles())
        wanted.insert(lowerCase(legacyFileNames[file]));
    std::set<std::string> found;
    for (const std::string& name : entriesOf(hostFolder))
        if (wanted.count(lowerCase(name)) != 0)
            found.insert(lowerCase(name));
    return found.size();
}

// "<names> in <directory> <one or several>: <its or their> table(s) stay(s) empty".
Lang::String filesDetail(const Lang::String& names, std::size_t count, const System::Path& directory,
                         const char* one, const char* several)
{
    return names + " in " + shownPath(directory) + " " + (count == 1 ? one : several) +
           (count == 1 ? ": its table stays empty" : ": their tables stay empty");
}

void publishWarning(const Lang::String& location, const Lang::String& title, const Lang::String& detail)
{
    App::MessagePublisher::instance().publish(App::Message::Warning, location, title, detail);
}

// The display name of the file that holds the rows a message is about. The
// checks of a category tree report under its items' display name, but a
// parent that is missing or closes a loop is a row of the category file.
Lang::String rowFileOf(const Lang::String& name, const Lang::String& text)
{
    if (text.find("] Loop in category,") == Lang::String::npos &&
        text.find("] Missing ID, parent ID ") == Lang::String::npos)
        return name;
    for (const ItemCategoryFiles& pair : itemCategoryFiles)
        if (name == legacyDisplayNames[pair.items])
            return legacyDisplayNames[pair.categories];
    return name;
}

} // namespace

void LoadReport::log(const Lang::String& message, std::int32_t /*level*/)
{
    if (message.empty())
        return;
    const Lang::String said = displayNameOf(message);
    const Lang::String name = rowFileOf(said, message);
    // Quoted under the file it is told under.
    const Lang::String text = name == said ? message : "DB [" + name + message.substr(4 + said.size());
    if (m_files.find(name) == m_files.end())
        m_order.push_back(name);
    FileProblems& problems = m_files[name];
    ++problems.total;
    const Lang::String kind = kindOf(text);
    const auto known = std::find_if(problems.kinds.begin(), problems.kinds.end(),
                                    [&](const auto& entry) { return entry.first == kind; });
    if (known == problems.kinds.end())
        problems.kinds.emplace_back(kind, 1);
    else
        ++known->second;
    if (problems.first.size() < quotedMessages)
        problems.first.push_back(quoted(text));
}

void LoadReport::log(const char* text, std::int32_t level)
{
    if (text != nullptr)
        log(Lang::String(text), level);
}

void LoadReport::fileRead(const char* displayName, std::uint32_t lines, std::uint32_t parsed)
{
    const Lang::String name = displayName != nullptr ? Lang::String(displayName) : Lang::String("?");
    m_read[name] = lines;
    m_rowParsed = m_rowParsed || parsed != 0;
    // Only a file the messages named is told by its counts.
    const auto found = m_files.find(name);
    if (found == m_files.end())
        return;
    found->second.lines = lines;
    found->second.noneParsed = lines != 0 && parsed == 0;
}

void LoadReport::clear()
{
    m_files.clear();
    m_order.clear();
    m_read.clear();
    m_rowParsed = false;
}

Lang::String LoadReport::displayNameOf(const Lang::String& text)
{
    if (text.rfind("DB [", 0) != 0)
        return "?";
    const std::size_t end = text.find("] ", 4);
    return end == Lang::String::npos ? Lang::String("?") : text.substr(4, end - 4);
}

Lang::String LoadReport::kindOf(const Lang::String& text)
{
    std::size_t begin = 0;
    if (text.rfind("DB [", 0) == 0) {
        const std::size_t end = text.find("] ", 4);
        if (end != Lang::String::npos)
            begin = end + 2;
    }
    std::size_t end = begin;
    for (; end < text.size(); ++end) {
        const char c = text[end];
        const char next = end + 1 < text.size() ? text[end + 1] : '\0';
        if (c == ',' || c == '\n' || (c == ' ' && (next == '(' || next == '[' || next == '\'' || next == '-' ||
                                                    (next >= '0' && next <= '9'))))
            break;
    }
    while (end > begin && text[end - 1] == ' ')
        --end;
    return text.substr(begin, end - begin);
}

Lang::String LoadReport::quoted(const Lang::String& text)
{
    Lang::String shown = text;
    while (!shown.empty() && shown.back() == '\n')
        shown.pop_back();
    if (shown.size() > quotedLength)
        shown = shown.substr(0, quotedLength - 3) + "...";
    // Bytes of a damaged file must not steer the terminal.
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    return shown;
}

bool LoadReport::holdsNoFile(const System::Path& directory)
{
    for (const LegacyFileIndex file : expectedFiles())
        if (!foundName(directory, file).empty())
            return false;
    return true;
}

Lang::String LoadReport::noFileText(const System::Path& directory)
{
    Lang::String text = shownPath(directory) + " holds none of the legacy files the converter reads (";
    const std::vector<LegacyFileIndex> expected = expectedFiles();
    for (std::size_t i = 0; i < expected.size(); ++i)
        text += (i == 0 ? "" : ", ") + Lang::String(legacyFileNames[expected[i]]);
    text += ")";

    // A folder given one level too high is the likely mistake.
    const std::string host = hostFolderOf(directory);
    for (const std::string& below : entriesOf(host)) {
        const std::size_t count = expectedFilesIn(host + "/" + below);
        if (count != 0)
            return text + "; the folder " + shownPath(System::Path::join(directory, Lang::String(below))) +
                   " below it holds " + std::to_string(count) + " of them";
    }
    return text;
}

void LoadReport::publish(const System::Path& directory, const Lang::String& location) const
{
    const std::vector<LegacyFileIndex> expected = expectedFiles();

    Lang::String missing, unread, empty;
    std::size_t missingCount = 0, unreadCount = 0, emptyCount = 0;
    std::map<Lang::String, Lang::String> fileNames; // display name -> the file's name as found
    std::set<Lang::String> missingNames;            // display names of the files missing
    const auto add = [](Lang::String& list, std::size_t& count, const Lang::String& name) {
        list += (list.empty() ? "" : ", ") + name;
        ++count;
    };
    for (const LegacyFileIndex file : expected) {
        const Lang::String name = foundName(directory, file);
        const auto read = m_read.find(legacyDisplayNames[file]);
        if (name.empty()) {
            add(missing, missingCount, legacyFileNames[file]);
            missingNames.insert(legacyDisplayNames[file]);
        }
        else if (read == m_read.end())
            add(unread, unreadCount, name);
        else if (read->second == 0)
            add(empty, emptyCount, name);
        fileNames[legacyDisplayNames[file]] = name.empty() ? Lang::String(legacyFileNames[file]) : name;
    }
    // A folder without any of them is told by the warning that nothing was
    // read (noFileText).
    if (missingCount != 0 && missingCount != expected.size())
        publishWarning(location, "Legacy files missing",
                       shownPath(directory) + " lacks " + missing +
                           (missingCount == 1 ? ": its table stays empty" : ": their tables stay empty"));
    if (unreadCount != 0)
        publishWarning(location, "Legacy files not read",
                       filesDetail(unread, unreadCount, directory, "could not be read", "could not be read"));
    // So is a folder whose files all hold no row.
    if (emptyCount != 0 && m_rowParsed)
        publishWarning(location, "Legacy files without rows",
                       filesDetail(empty, emptyCount, directory, "holds no row", "hold no row"));

    publishNamedAlike(directory, location);

    std::vector<Lang::String> names;
    for (const LegacyFileIndex file : expected)
        if (m_files.count(legacyDisplayNames[file]) != 0 &&
            std::find(names.begin(), names.end(), legacyDisplayNames[file]) == names.end())
            names.push_back(legacyDisplayNames[file]);
    for (const Lang::String& name : m_order)
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    for (const Lang::String& name : names) {
        const auto file = fileNames.find(name);
        const Lang::String quotedFile = "\"" + name + "\"" +
                                        (file == fileNames.end() ? Lang::String() : " (" + file->second + ")");
        // What a missing file's checks find are the rows of other files that need it.
        const Lang::String title = missingNames.count(name) != 0 ? "Rows that need the missing legacy file " + quotedFile
                                                                 : "Legacy file " + quotedFile + " was not read whole";
        publishProblems(title, m_files.at(name), location);
    }
}

void LoadReport::publishNamedAlike(const System::Path& directory, const Lang::String& location)
{
    std::map<std::string, std::vector<std::string>> alike; // a file's name in lower case -> the folder's names of it
    for (const LegacyFileIndex file : expectedFiles())
        alike[lowerCase(legacyFileNames[file])];
    for (const std::string& name : entriesOf(hostFolderOf(directory))) {
        const auto found = alike.find(lowerCase(name));
        if (found != alike.end())
            found->second.push_back(name);
    }
    Lang::String detail;
    for (const LegacyFileIndex file : expectedFiles()) {
        std::vector<std::string>& names = alike[lowerCase(legacyFileNames[file])];
        if (names.size() < 2)
            continue;
        const Lang::String read = foundName(directory, file);
        Lang::String others;
        for (const std::string& other : names)
            if (other != read)
                others += (others.empty() ? "" : ", ") + other;
        detail += (detail.empty() ? "" : detailBreak) + read + " is read, not " + others;
    }
    if (!detail.empty())
        publishWarning(location, "Legacy files named alike", shownPath(directory) +
                                                                 " holds names that differ only in case:" +
                                                                 detailBreak + detail);
}

void LoadReport::publishProblems(const Lang::String& title, const FileProblems& problems,
                                 const Lang::String& location) const
{
    std::uint32_t rows = 0; // lines the reader dropped or replaced
    Lang::String kinds;
    for (const auto& [kind, count] : problems.kinds) {
        if (kind == "Parsing error" || kind == "Duplicate key")
            rows += count;
        kinds += (kinds.empty() ? "" : ", ") + kind + " (" + std::to_string(count) + ")";
    }
    Lang::String detail;
    if (problems.noneParsed) {
        // Its lines are no rows: quoting them would show the user garbage.
        publishWarning(location, title,
                       problems.lines == 1 ? Lang::String("its one line did not parse")
                                           : "none of its " + std::to_string(problems.lines) + " lines parsed");
        return;
    }
    if (rows != 0)
        detail = std::to_string(rows) + (rows == 1 ? " row" : " rows") + " refused or skipped; ";
    detail += std::to_string(problems.total) + (problems.total == 1 ? " problem: " : " problems: ") + kinds;
    for (const Lang::String& message : problems.first)
        detail += detailBreak + message;
    publishWarning(location, title, detail);
}

} // namespace ImportVelkDb
