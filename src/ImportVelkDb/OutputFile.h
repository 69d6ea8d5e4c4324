#pragma once

#include "FilePublish/OutputChecks.h"
#include "Lang/Strings.h"
#include "System/Path.h"

#include <memory>
#include <string>

namespace ImportVelkDb {

// The output database file of a run: the path the program writes, and the
// text the user typed for it, by which the converter's and the staging's
// messages name it when they are made (a "." or ".." the path's rules take
// away stays in it). The staged files are opened under these names
// (Db::Database::setShownNames), so that the database's messages name them
// so too. An output the user did not type (the built-in default) is named
// as its path is shown (shownPath). Its copies share one
// FilePublish::OutputChecks: the run checks the output once, and the
// importer stages it in the folder those checks hold.
class OutputFile {
public:
    // typed is the command line's value, as UTF-8.
    OutputFile(const System::Path& path, std::string typed);
    // An output that was not typed: named as shown.
    OutputFile(const System::Path& path);

    // The file written; empty when the typed text names none on this host.
    const System::Path& path() const noexcept { return m_path; }
    // Its companion (Db::Database::companionPath); empty when the file is its own.
    const System::Path& companion() const noexcept { return m_companion; }

    // The output as typed, UTF-8, for the console's lines.
    const std::string& typed() const noexcept { return m_typed; }
    // The same in the system's narrow text, for messages and exceptions.
    const Lang::String& shown() const noexcept { return m_shown; }
    // The companion as the user would type it: the typed folder part and the
    // companion's file name; empty when there is no companion.
    const std::string& typedCompanion() const noexcept { return m_typedCompanion; }
    const Lang::String& shownCompanion() const noexcept { return m_shownCompanion; }

    // The output's checks and its staging, over the database's own rules
    // (OutputDatabaseFiles).
    FilePublish::OutputChecks& checks() const noexcept { return *m_checks; }

private:
    System::Path m_path;             // the file written
    System::Path m_companion;        // its companion; empty when it is its own
    std::string m_typed;             // as typed, UTF-8
    Lang::String m_shown;            // as typed, narrow
    std::string m_typedCompanion;    // the companion beside the typed name, UTF-8
    Lang::String m_shownCompanion;   // the same, narrow
    std::shared_ptr<FilePublish::OutputChecks> m_checks; // shared by the copies
};

} // namespace ImportVelkDb
