#include "FilePublish/OutputOverlapCheck.h"

#include "Platform/FileHandle.h"
#include "System/HostPath.h"

#include <exception>

namespace FilePublish {
namespace {

// The output's own names, as the host names them in its folder.
struct HostNames {
    std::string main;        // the main file's name
    std::string companion;   // its companion's; empty when it is its own
    std::string shownFolder; // the typed folder part, "/" included
};

bool namesOf(const OutputNames& output, HostNames& names)
{
    try {
        names.main = System::hostFileName(output.path.getFileName());
        if (!output.companion.str().empty())
            names.companion = System::hostFileName(output.companion.getFileName());
    } catch (const std::exception&) {
        return false; // names nothing on this host: the open says what is wrong
    }
    const std::size_t slash = output.typed.rfind('/');
    names.shownFolder = slash == std::string::npos ? std::string() : output.typed.substr(0, slash + 1);
    return !names.main.empty();
}

// The companion's name of a main file of that name; empty when it is its own.
std::string companionOf(const DatabaseFileRules& rules, const std::string& name)
{
    try {
        const System::Path companion = rules.companionOf(System::systemPath(name));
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

std::string otherPairsCompanion(const OutputNames& output, const DatabaseFileRules& rules,
                                const Platform::DirectoryHandle& folder)
{
    HostNames names;
    if (!namesOf(output, names))
        return "";
    Platform::DirectoryHandle listed;
    std::vector<std::string> entries;
    if (listed.openInside(folder, ".") != 0 || listed.names(entries) != 0)
        return "";
    const auto isDatabase = [&](const std::string& name) {
        try {
            return rules.probe(folder, System::systemPath(name)) == DatabaseFileRules::Kind::database;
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
                companionOf(rules, entry) == name && isDatabase(entry))
                return entry;
        return std::string();
    };
    // A database at the main file's name is the output itself: whatever
    // else claims its companion is broken already, and the output is not.
    if (isDatabase(names.main))
        return "";
    if (const std::string other = claimant(names.main); !other.empty())
        return "Output database file is another database's companion: " + output.typed + " (the companion of " +
               names.shownFolder + other + ")";
    if (names.companion.empty() || isDatabase(names.companion))
        return "";
    if (const std::string other = claimant(names.companion); !other.empty())
        return "Output database companion file is another database's companion: " + output.typedCompanion +
               " (the companion of " + names.shownFolder + other + "; the output " + output.typed +
               " would replace it)";
    return "";
}

std::string otherRunsPair(const OutputNames& output, const DatabaseFileRules& rules, const StagedOutput& staged)
{
    HostNames names;
    if (!namesOf(output, names))
        return "";
    std::string shared;
    const auto sharesName = [&](const std::string& other) {
        for (const std::string& name : {other, companionOf(rules, other)}) {
            if (!name.empty() && (name == names.main || name == names.companion)) {
                shared = name;
                return true;
            }
        }
        return false;
    };
    const std::vector<StagedOutput::OtherRun> others = staged.otherRuns(sharesName);
    if (others.empty())
        return "";
    const StagedOutput::OtherRun& other = others.front();
    sharesName(other.output);
    const std::string otherShown = quoted(names.shownFolder + other.output);
    if (other.live)
        return "Another run is writing the output " + otherShown + ", which shares " +
               quoted(names.shownFolder + shared) + " with the output " + quoted(output.typed) + ".";
    return "The output " + quoted(output.typed) + " shares " + quoted(names.shownFolder + shared) +
           " with the output " + otherShown + ", whose publish a run which ended left unfinished; a run on " +
           otherShown + " finishes or undoes it.";
}

std::string outputReadAsInput(const OutputNames& output, const StagedOutput& staged,
                              const std::vector<InputFile>& inputs)
{
    const auto isHeld = [](const FileIdentity& held, const Platform::EntryStatus& status) {
        return held.present && held.device == status.device && held.inode == status.inode;
    };
    if (!staged.heldOutput().present && !staged.heldCompanion().present)
        return "";
    for (const InputFile& input : inputs) {
        // Opened for its status only: a link is followed as the reader
        // follows it, and a pipe is not waited on.
        Platform::FileHandle opened;
        Platform::EntryStatus status;
        if (input.hostName.empty() || opened.open(input.hostName, Platform::OpenOptions{}) != 0 ||
            Platform::descriptorStatus(opened.descriptor(), status) != 0)
            continue;
        if (isHeld(staged.heldOutput(), status))
            return "Output database file is a file of the legacy database: " + output.typed +
                   " (the run reads it as " + input.shown + ")";
        if (isHeld(staged.heldCompanion(), status))
            return "Output database companion file is a file of the legacy database: " + output.typedCompanion +
                   " (the run reads it as " + input.shown + ")";
    }
    return "";
}

} // namespace FilePublish
