#include "FilePublish/OutputFileCheck.h"

#include "FilePublish/OutputOverlapCheck.h"
#include "FilePublish/RegularFileCheck.h"
#include "FilePublish/TypedPathCheck.h"
#include "System/HostPath.h"

namespace FilePublish {
namespace {

using Kind = DatabaseFileRules::Kind;

bool refuse(std::ostream& errors, const char* message, const std::string& shown)
{
    errors << message << shown << "\n";
    return false;
}

// The companion is replaced together with the output, so it must be the
// output's own: no database of its own, and no file beside an output that
// holds no database. Both are probed inside their folder, opened with no
// link followed and never waiting, so that a name swapped since the
// look-up cannot steer or stall the probe.
bool checkCompanion(const OutputNames& names, const DatabaseFileRules& rules, const Platform::DirectoryHandle& folder,
                    std::ostream& errors)
{
    Platform::EntryStatus entry;
    if (folder.status(System::hostFileName(names.companion.getFileName()), entry) != 0 ||
        entry.kind == Platform::EntryStatus::Missing)
        return true; // the run's own opens say what is wrong
    const std::string refused = "Output database companion file ";
    switch (rules.probe(folder, names.companion)) {
    case Kind::database:
        errors << refused << "holds a database of its own: " << names.typedCompanion << " (the output " << names.typed
               << " would replace it)\n";
        return false;
    case Kind::unreadable:
        errors << refused << "cannot be read: " << names.typedCompanion << " (the output " << names.typed
               << " would replace it)\n";
        return false;
    case Kind::noHeader:
        break;
    }
    const char* outputState = " does not exist";
    if (folder.status(System::hostFileName(names.path.getFileName()), entry) != 0 ||
        entry.kind != Platform::EntryStatus::Missing) {
        switch (rules.probe(folder, names.path)) {
        case Kind::database:
            return true;
        case Kind::unreadable:
            outputState = " cannot be read";
            break;
        case Kind::noHeader:
            outputState = " holds no database";
            break;
        }
    }
    errors << refused << "is present without its database: " << names.typedCompanion << " (the output " << names.typed
           << outputState << ")\n";
    return false;
}

// What name in folder holds, as the staging compares it.
FileIdentity identityAt(const Platform::DirectoryHandle& folder, const std::string& name)
{
    Platform::EntryStatus status;
    if (name.empty() || folder.status(name, status) != 0)
        return FileIdentity{};
    return FileIdentity::of(status);
}

} // namespace

bool checkOutputName(const OutputNames& names, std::ostream& errors)
{
    const std::string& typed = names.typed;
    if (!checkTypedText(names.path, typed, outputPathRole, errors))
        return false;
    if (typed.empty())
        return refuse(errors, "No output database file name was given", "");
    const std::size_t slash = typed.rfind('/');
    const std::string name = slash == std::string::npos ? typed : typed.substr(slash + 1);
    // The path's rules take "." and ".." away, so that "d/x.db/." would
    // otherwise name the file d/x.db.
    if (name.empty() || name == "." || name == ".." || names.path.getFileName().str().empty())
        return refuse(errors, "Output database file names a directory: ", typed);
    return checkDotSegments(names.path, typed, outputPathRole, errors);
}

bool checkOutputFiles(const OutputNames& names, const DatabaseFileRules& rules, const Platform::DirectoryHandle& folder,
                      std::ostream& errors, NamesSeen& seen)
{
    const std::string mainName = System::hostFileName(names.path.getFileName());
    const std::string companionName =
        names.companion.str().empty() ? std::string() : System::hostFileName(names.companion.getFileName());
    seen.looked = true;
    seen.output = identityAt(folder, mainName);
    seen.companion = identityAt(folder, companionName);
    // Replacing a link would fork the database, and following it would let
    // whoever may plant one in a shared folder aim the run.
    if (!checkRegularEntry(folder, mainName, "Output database file", names.typed, errors))
        return false;
    if (!companionName.empty() &&
        !checkRegularEntry(folder, companionName, "Output database companion file", names.typedCompanion, errors))
        return false;
    // Another pair's companion is that pair's, whichever name claims it.
    if (const std::string refusal = otherPairsCompanion(names, rules, folder); !refusal.empty()) {
        errors << refusal << "\n";
        return false;
    }
    if (companionName.empty())
        return true;
    return checkCompanion(names, rules, folder, errors);
}

} // namespace FilePublish
