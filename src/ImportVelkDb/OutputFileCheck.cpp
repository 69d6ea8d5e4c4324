#include "ImportVelkDb/OutputFileCheck.h"

#include "Db/Storage/DatabaseFileProbe.h"
#include "Db/Tables/Database.h"
#include "ImportVelkDb/OutputOverlapCheck.h"
#include "ImportVelkDb/RegularFileCheck.h"
#include "ImportVelkDb/TypedPathCheck.h"
#include "Platform/DirectoryHandle.h"
#include "System/HostPath.h"

namespace ImportVelkDb {
namespace {

bool refuse(std::ostream& errors, const char* message, const std::string& shown)
{
    errors << message << shown << "\n";
    return false;
}

// The companion is replaced together with the output, so it must be the
// output's own: no database of its own, and no file beside an output that
// holds no database. shown and companionShown name the two files. Both are
// probed inside their folder, opened with no link followed and never
// waiting, so that a name swapped since the look-up cannot steer or stall
// the probe.
bool checkCompanion(const System::Path& output, const System::Path& companion, const std::string& shown,
                    const std::string& companionShown, const Platform::DirectoryHandle& folder, std::ostream& errors)
{
    Platform::EntryStatus entry;
    if (folder.status(System::hostFileName(companion.getFileName()), entry) != 0 ||
        entry.kind == Platform::EntryStatus::Missing)
        return true; // the run's own opens say what is wrong
    const std::string refused = "Output database companion file ";
    switch (Db::probeDatabaseFile(folder, companion)) {
    case Db::DatabaseFileKind::mainFile:
        errors << refused << "holds a database of its own: " << companionShown << " (the output " << shown
               << " would replace it)\n";
        return false;
    case Db::DatabaseFileKind::unreadable:
        errors << refused << "cannot be read: " << companionShown << " (the output " << shown
               << " would replace it)\n";
        return false;
    case Db::DatabaseFileKind::noHeader:
        break;
    }
    const char* outputState = " does not exist";
    if (folder.status(System::hostFileName(output.getFileName()), entry) != 0 ||
        entry.kind != Platform::EntryStatus::Missing) {
        switch (Db::probeDatabaseFile(folder, output)) {
        case Db::DatabaseFileKind::mainFile:
            return true;
        case Db::DatabaseFileKind::unreadable:
            outputState = " cannot be read";
            break;
        case Db::DatabaseFileKind::noHeader:
            outputState = " holds no database";
            break;
        }
    }
    errors << refused << "is present without its database: " << companionShown << " (the output " << shown
           << outputState << ")\n";
    return false;
}

} // namespace

bool checkOutputName(const OutputFile& output, std::ostream& errors)
{
    const std::string& typed = output.typed();
    if (!checkTypedText(output.path(), typed, outputPathRole, errors))
        return false;
    if (typed.empty())
        return refuse(errors, "No output database file name was given", "");
    const std::size_t slash = typed.rfind('/');
    const std::string name = slash == std::string::npos ? typed : typed.substr(slash + 1);
    // The path's rules take "." and ".." away, so that "d/x.db/." would
    // otherwise name the file d/x.db.
    if (name.empty() || name == "." || name == ".." || output.path().getFileName().str().empty())
        return refuse(errors, "Output database file names a directory: ", typed);
    return checkDotSegments(output.path(), typed, outputPathRole, errors);
}

bool checkOutputFiles(const OutputFile& output, std::ostream& errors, const Platform::DirectoryHandle* held)
{
    Platform::DirectoryHandle opened;
    if (!held) {
        const System::Path parent = output.path().getParent();
        if (opened.openForNames(parent.str().empty() ? std::string() : System::hostFileName(parent)) != 0)
            return true; // the run's own opens say what is wrong
    }
    const Platform::DirectoryHandle& folder = held ? *held : opened;
    // Replacing a link would fork the database, and following it would let
    // whoever may plant one in a shared folder aim the run.
    if (!checkRegularEntry(folder, System::hostFileName(output.path().getFileName()), "Output database file",
                           output.typed(), errors))
        return false;
    if (!output.companion().str().empty() &&
        !checkRegularEntry(folder, System::hostFileName(output.companion().getFileName()),
                           "Output database companion file", output.typedCompanion(), errors))
        return false;
    // Another pair's companion is that pair's, whichever name claims it.
    if (const std::string refusal = otherPairsCompanion(output, &folder); !refusal.empty()) {
        errors << refusal << "\n";
        return false;
    }
    if (output.companion().str().empty())
        return true;
    return checkCompanion(output.path(), output.companion(), output.typed(), output.typedCompanion(), folder, errors);
}

bool checkOutputFile(const OutputFile& output, std::ostream& errors)
{
    return checkOutputName(output, errors) && checkOutputFiles(output, errors);
}

} // namespace ImportVelkDb
