#pragma once

// What the legacy readers and checks said while the converter loaded a
// legacy database, kept per file so that the user is told what was dropped.

#include "Legacy/cDB2StatusLog.h"
#include "Lang/Strings.h"
#include "System/Path.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace ImportVelkDb {

class LoadReport : public cDB2StatusLog {
public:
    // The readers' messages a Warning quotes, per file.
    static constexpr std::size_t quotedMessages = 3;
    // The longest quoted message, in bytes; a longer one is cut and ends "...".
    static constexpr std::size_t quotedLength = 160;

    LoadReport() = default;

    LoadReport(const LoadReport&) = delete;
    LoadReport& operator=(const LoadReport&) = delete;

    // Keeps a message of the legacy database ("DB [<display name>] <kind>..."),
    // whatever its level; an empty text is no message. A category's missing
    // parent or loop, which the checks report under the items' display name,
    // is kept (and quoted) under its category file's.
    void log(const Lang::String& text, std::int32_t level) override;
    void log(const char* text, std::int32_t level) override;

    // Keeps that the file of that display name was read, and how many of its
    // lines parsed, so that a file with nothing readable is told by its
    // counts alone and one without a line as holding no row.
    void fileRead(const char* displayName, std::uint32_t lines, std::uint32_t parsed) override;

    // Forgets every message.
    void clear();

    // Publishes on App::MessagePublisher::instance(), as Warnings located at
    // location: "Legacy files missing" / "<directory> lacks <file>, ...: their
    // tables stay empty" ("its table" for one) when any file the converter's loaders read is not
    // found in directory (and some other is); "Legacy files not read" /
    // "<file>, ... in <directory> could not be read: their tables stay
    // empty" for files found that no reader read (one that became a link or
    // a pipe after the check); "Legacy files without rows" / "<file>, ...
    // in <directory> hold no row: their tables stay empty" ("holds", "its
    // table" for one) for files read without a line, unless no file gave a
    // row; "Legacy files named alike" for files found under names that
    // differ only in case (publishNamedAlike); then, for each display name
    // that messages named, in the order of the loaders' files and then of
    // the first message, "Legacy file \"<display name>\" (<file>) was not read whole"
    // ("Rows that need the missing legacy file \"<display name>\" (<file>)"
    // for a file directory lacks) /
    // "<r> rows refused or skipped; " (the lines that did not parse or that a
    // later key replaced; left out when none) "<n> problems: <kind> (<count>),
    // ..." (kinds in the order first met), followed by the first
    // quotedMessages messages, each on a line of its own, indented as the
    // detail is; for a file of which no line parsed, "none of its <n> lines
    // parsed" ("its one line did not parse") alone, its bytes unquoted.
    // Files are named as found in directory, in whatever case; a display
    // name of no legacy file goes without a file.
    void publish(const System::Path& directory, const Lang::String& location) const;

    // Whether directory holds none of the files the converter's loaders
    // read, in any case.
    static bool holdsNoFile(const System::Path& directory);
    // "<directory> holds none of the legacy files the converter reads
    // (<file>, ...)", and "; the folder <folder> below it holds <n> of them" for the
    // first folder right below directory, in byte order, that holds any.
    static Lang::String noFileText(const System::Path& directory);

    // The kind of a message: its text after "] " up to the first ",", " (",
    // " [", " '" or number ("Parsing error", "Invalid struct").
    static Lang::String kindOf(const Lang::String& text);
    // The display name in "DB [<name>] ...", else "?".
    static Lang::String displayNameOf(const Lang::String& text);
    // The message as a Warning quotes it: control bytes as "?", cut to
    // quotedLength bytes.
    static Lang::String quoted(const Lang::String& text);

private:
    // The Warning "Legacy files named alike" / "<directory> holds names that
    // differ only in case:" and, a line each, "<name read> is read, not
    // <other>, ..." for the files the loaders read that directory holds
    // under more than one name.
    static void publishNamedAlike(const System::Path& directory, const Lang::String& location);

    // What the messages of one display name said.
    struct FileProblems {
        std::vector<std::pair<Lang::String, std::uint32_t>> kinds; // kind and count, in the order first met
        std::vector<Lang::String> first;                           // the first quotedMessages messages
        std::uint32_t total = 0;                                   // every message
        std::uint32_t lines = 0;                                   // non-empty lines of the file, when read
        bool noneParsed = false;                                   // the file had lines and none of them parsed
    };

    void publishProblems(const Lang::String& title, const FileProblems& problems, const Lang::String& location) const;

    std::map<Lang::String, FileProblems> m_files; // display name -> its problems
    std::vector<Lang::String> m_order;             // display names in the order first met
    std::map<Lang::String, std::uint32_t> m_read;  // display name of each file read -> its non-empty lines
    bool m_rowParsed = false;                      // a line of some file parsed
};

} // namespace ImportVelkDb
