#include "ImportVelkDb/OutputOverlapCheck.h"

#include "Db/Storage/DatabaseFileProbe.h"
#include "Db/Tables/Database.h"
#include "ImportVelkDb/ConsoleText.h"
#include "ImportVelkDb/ImportLoaders.h"
#include "Legacy/LegacyFileOpen.h"
#include "Platform/DirectoryHandle.h"
#include "Platform/FileHandle.h"
#include "System/HostPath.h"

#include <exception>
#include <vector>

namespace ImportVelkDb {
namespace {

// The output's own names, as the host names them in its folder.
struct OutputNames {
    std::string folder;      // the folder's host name; empty: the working directory
    std::string main;        // the main file's name
    std::string companion;   // its companion's; empty when it is its own
    std::string shownFolder; // the typed folder part, "/" included
};

bool namesOf(const OutputFile& output, OutputNames& names)
{
    try {
        const System::Path parent = output.path().getParent();
        names.folder = parent.str().empty() ? std::string() : System::hostFileName(parent);
        names.main = System::hostFileName(output.path().getFileName());
        if (!output.companion().str().empty())
            names.companion = System::hostFileName(output.companion().getFileName());
    } catch (const std::exception&) {
        return false; // names nothing on this host: the open says what is wrong
    }
    const std::size_t slash = output.typed().rfind('/');
    names.shownFolder = slash == std::string::npos ? std::string() : output.typed().substr(0, slash + 1);
    return !names.main.empty();
}

// The companion's name of a main file of that name; empty when it is its own.
std::string companionOf(const std::string& name)
{
    try {
        const System::Path companion = Db::Database::companionPath(System::systemPath(name));
        return companion.str().empty() ? std::string() : System::hostFileName(companion.getFileName());
    } catch (const std::exception&) {
        return std::string(); // a name the path rules cannot hold is no database of the program's
    }
}

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

} // namespace

std::string otherPairsCompanion(const OutputFile& output, const Platform::DirectoryHandle* held)
{
    OutputNames names;
    if (!namesOf(output, names))
        return "";
    Platform::DirectoryHandle opened;
    if (!held && opened.openForNames(names.folder) != 0)
        return "";
    const Platform::DirectoryHandle& folder = held ? *held : opened;
    Platform::DirectoryHandle listed;
    std::vector<std::string> entries;
    if (listed.openInside(folder, ".") != 0 || listed.names(entries) != 0)
        return "";
    const auto isDatabase = [&](const std::string& name) {
        try {
            return Db::probeDatabaseFile(folder, System::systemPath(name)) == Db::DatabaseFileKind::mainFile;
        } catch (const std::exception&) {
            return false;
        }
    };
    // The database beside the output whose companion is name; empty when
    // none. A companion's name is its main file's with another extension.
    const auto claimant = [&](const std::string& name) {
        const std::size_t dot = name.rfind('.');
        if (dot == std::string::npos)
            return std::string();
        for (const std::string& entry : entries)
            if (entry.compare(0, dot, name, 0, dot) == 0 && entry != names.main && entry != name &&
                companionOf(entry) == name && isDatabase(entry))
                return entry;
        return std::string();
    };
    // A database at the main file's name is the output itself: whatever
    // else claims its companion is broken already, and the output is not.
    if (isDatabase(names.main))
        return "";
    if (const std::string other = claimant(names.main); !other.empty())
        return "Output database file is another database's companion: " + output.typed() + " (the companion of " +
               names.shownFolder + other + ")";
    if (names.companion.empty() || isDatabase(names.companion))
        return "";
    if (const std::string other = claimant(names.companion); !other.empty())
        return "Output database companion file is another database's companion: " + output.typedCompanion() +
               " (the companion of " + names.shownFolder + other + "; the output " + output.typed() +
               " would replace it)";
    return "";
}

std::string otherRunsPair(const OutputFile& output, const FilePublish::StagedOutput& staged)
{
    OutputNames names;
    if (!namesOf(output, names))
        return "";
    std::string shared;
    const auto sharesName = [&](const std::string& other) {
        for (const std::string& name : {other, companionOf(other)}) {
            if (!name.empty() && (name == names.main || name == names.companion)) {
                shared = name;
                return true;
            }
        }
        return false;
    };
    const std::vector<FilePublish::StagedOutput::OtherRun> others = staged.otherRuns(sharesName);
    if (others.empty())
        return "";
    const FilePublish::StagedOutput::OtherRun& other = others.front();
    sharesName(other.output);
    const std::string otherShown = quoted(names.shownFolder + other.output);
    if (other.live)
        return "Another run is writing the output " + otherShown + ", which shares " +
               quoted(names.shownFolder + shared) + " with the output " + quoted(output.typed()) + ".";
    return "The output " + quoted(output.typed()) + " shares " + quoted(names.shownFolder + shared) +
           " with the output " + otherShown + ", whose publish a run which ended left unfinished; a run on " +
           otherShown + " finishes or undoes it.";
}

std::string outputReadAsInput(const System::Path& legacyDirectory, const OutputFile& output,
                              const FilePublish::StagedOutput& staged)
{
    const auto isHeld = [](const FilePublish::FileIdentity& held, const Platform::EntryStatus& status) {
        return held.present && held.device == status.device && held.inode == status.inode;
    };
    if (!staged.heldOutput().present && !staged.heldCompanion().present)
        return "";
    for (const ImportLoader& loader : importLoaders) {
        for (const LegacyFileIndex file : loader.files) {
            std::string found;
            try {
                found = findLegacyFile(
                    System::hostFileName(System::Path::join(legacyDirectory, Lang::String(legacyFileNames[file]))));
            } catch (const std::exception&) {
                continue;
            }
            // Opened for its status only: a link is followed as the reader
            // follows it, and a pipe is not waited on.
            Platform::FileHandle opened;
            Platform::EntryStatus status;
            if (found.empty() || opened.open(found, Platform::OpenOptions{}) != 0 ||
                Platform::descriptorStatus(opened.descriptor(), status) != 0)
                continue;
            std::string shown = found;
            try {
                shown = consoleText(shownPath(System::systemPath(found)));
            } catch (const std::exception&) {
            }
            if (isHeld(staged.heldOutput(), status))
                return "Output database file is a file of the legacy database: " + output.typed() +
                       " (the run reads it as " + shown + ")";
            if (isHeld(staged.heldCompanion(), status))
                return "Output database companion file is a file of the legacy database: " +
                       output.typedCompanion() + " (the run reads it as " + shown + ")";
        }
    }
    return "";
}

} // namespace ImportVelkDb
