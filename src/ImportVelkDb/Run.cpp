#include "ImportVelkDb/Run.h"

#include "FilePublish/StagedOutput.h"
#include "FilePublish/TypedPathCheck.h"
#include "ImportVelkDb/BuiltinEvents.h"
#include "ImportVelkDb/ConsoleLineBuffer.h"
#include "ImportVelkDb/ConsoleMessages.h"
#include "ImportVelkDb/ConsoleText.h"
#include "ImportVelkDb/Defaults.h"
#include "ImportVelkDb/OutputWriting.h"
#include "ImportVelkDb/RecoveryWarning.h"
#include "Lang/Exception.h"
#include "Lang/Throw.h"
#include "Platform/InterruptNotice.h"
#include "Platform/TempDirectory.h"
#include "System/HostPath.h"
#include "Lang/Platform/Windows1252.h"
#include "Xtl/BasicOstringStream.h"
#include "Xtl/FormatSpec.h"

#include <array>
#include <exception>
#include <iostream>
#include <string>

namespace ImportVelkDb {
namespace {

// The legacy entity kinds the identifier options import.
enum EntityKind : std::uint32_t {
    RequestKind = 0,
    ResponseKind = 1,
    SubsysRequestKind = 2,
    SubsysResponseKind = 3,
    EventKind = 4,
    LogItemKind = 5,
};

// An identifier option and the kind of item it selects, in run order.
struct SelectingOption {
    std::int32_t index; // the option index
    std::uint32_t kind; // the entity kind of its items
};

constexpr std::array<SelectingOption, 6> selectingOptions{{
    {CommandLine::LogOption, LogItemKind},
    {CommandLine::EventOption, EventKind},
    {CommandLine::RequestOption, RequestKind},
    {CommandLine::ResponseOption, ResponseKind},
    {CommandLine::SubsysRequestOption, SubsysRequestKind},
    {CommandLine::SubsysResponseOption, SubsysResponseKind},
}};

// Request and response command codes end below this in their low 8 bits.
constexpr std::uint32_t commandCodeLimit = 156;

const char* const waitLine = "Please wait .........";

bool isInvalid(std::uint32_t kind, std::uint32_t id)
{
    switch (kind) {
    case RequestKind:
    case ResponseKind:
        return (id & 0xFF) >= commandCodeLimit;
    case EventKind:
        return !isKnownEvent(id & 0xFFFF);
    default:
        return false;
    }
}

// What refused an identifier that isInvalid: the table that decides, not the
// legacy folder, which may well hold the item.
std::string whyInvalid(std::uint32_t kind, std::uint32_t id)
{
    if (kind == EventKind) {
        // The table is asked for the low 16 bits: say so where they differ from the number typed.
        const std::uint32_t event = id & 0xFFFF;
        return "the built-in event table does not know event " + std::to_string(event) +
               (event == id ? "" : " (the low 16 bits of " + std::to_string(id) + ")");
    }
    return "its command code (the low byte, " + std::to_string(id & 0xFF) + ") is " +
           std::to_string(commandCodeLimit) + " or more";
}

// The item as the run text names it: "LogId = 0x1098", "SubsysReqCmdId = 18/3".
Lang::String itemText(std::int32_t optionIndex, std::uint32_t kind, std::uint32_t id)
{
    Xtl::BasicOstringStream<Lang::Platform::Windows1252> text(std::ios_base::binary);
    text << CommandLine::idKindName(optionIndex) << " = ";
    switch (kind) {
    case LogItemKind:
        // Two digits for each byte the code needs, at least two bytes.
        Xtl::FormatSpec<char>::hex(16, true, true).writeNumber(text, id);
        break;
    case SubsysRequestKind:
    case SubsysResponseKind:
        text << (id >> 16) << "/" << (id & 0xFFFF);
        break;
    default:
        text << id;
        break;
    }
    return text.str();
}

// The working directory as an absolute path, so that the legacy reader and
// the run text name the directory read.
System::Path workingDirectory()
{
    std::string name;
    if (!Platform::resolveFileName(".", name))
        LANG_THROW("ImportVelkDb::runImport", Lang::Exception("The working directory cannot be named"));
    return System::systemPath(name);
}

// What an interrupt leaves on the console: the run stopped, the output as it was.
void setInterruptLine(const Lang::String& shownOutput)
{
    Lang::String line = "\nInterrupted: the output ";
    if (!shownOutput.empty())
        line.append(1, '"').append(consoleText(shownOutput)).append("\" ");
    Platform::InterruptNotice::set(line.append("was left as it was.\n"));
}

// The legacy directory is read where the host's path leads, or not at all.
// An empty value is an unset variable, not the working directory (".").
bool checkLegacyPath(const System::Path& directory, const std::string& typed, std::ostream& errors)
{
    if (typed.empty()) {
        errors << "No legacy database directory was given\n";
        return false;
    }
    return FilePublish::checkTypedText(directory, typed, FilePublish::legacyPathRole, errors) &&
           FilePublish::checkDotSegments(directory, typed, FilePublish::legacyPathRole, errors);
}

// The output's checks, once, in their order (FilePublish::OutputChecks);
// what was done with an ended run's publish is told at once.
bool checkOutput(const OutputFile& outputFile)
{
    ConsoleMessages messages(std::cout);
    messages.subscribe();
    return writingOutput(outputFile.shown(), outputFile.path(), OutputStep::staging, [&] {
        return outputFile.checks().check(std::cerr, [&](FilePublish::StagedOutput::Recovery recovery) {
            warnOfRecovery(recovery, outputFile.shown());
        });
    });
}

void reportException(const Lang::String& message, const Lang::String* location)
{
    std::cerr << "Exception: " << consoleText(message) << "\n";
    if (location)
        std::cerr << "   " << consoleText(*location) << "\n";
}

} // namespace

int importSelectedIds(IImporter& importer, std::int32_t optionIndex, const std::vector<std::uint32_t>& identifiers,
                      std::uint32_t entityKind, const System::Path& legacyDirectory, const OutputFile& outputFile,
                      Xtl::BasicOstream<char>& runText, std::vector<Lang::String>& imported)
{
    int result = 0;
    for (const std::uint32_t id : identifiers) {
        if (isInvalid(entityKind, id)) {
            runText << CommandLine::idKindName(optionIndex) << " = " << id << " is invalid: " << whyInvalid(entityKind, id)
                    << "\n";
            continue;
        }
        const Lang::String item = itemText(optionIndex, entityKind, id);
        runText << "\nImporting " << item << "\n"
                << "from VELB = " << shownPath(legacyDirectory) << " to " << outputFile.shown() << "\n"
                << waitLine << "\n";
        if (importer.importVelbSingleEntity(outputFile, legacyDirectory, entityKind, id) != 0)
            result = 1;
        else
            imported.push_back(item);
    }
    return result;
}

int runImport(CommandLine& options, Xtl::BasicOstream<char>& runText, int argc, const char* const* argv,
              const ImporterFactory& makeImporter)
{
    if (argc != 5) {
        runText << "\nimportVelkDb.exe -velb PathOfYourDatabaseToBeConverted -diag NameOfOutputFile.db\n";
        return 1;
    }

    std::unique_ptr<IImporter> importer;
    int result = 0;
    setInterruptLine("");
    try {
        if (!options.parse(runText, argc, argv))
            return 1;
        importer = makeImporter();

        // A value given names a directory, also "." (the empty path): only an
        // absent option takes the default.
        const bool legacyGiven = options.isPathGiven(CommandLine::VelbOption);
        // Judged as typed, before "." becomes the working directory's name.
        const bool legacyTaken =
            !legacyGiven || checkLegacyPath(options.databasePath(), options.databaseText(), std::cerr);
        if (!legacyGiven)
            options.setDatabasePath(defaultLegacyDirectory());
        else if (options.databasePath().str().empty())
            options.setDatabasePath(workingDirectory());
        const System::Path& legacyDirectory = options.databasePath();
        const OutputFile outputFile = options.isPathGiven(CommandLine::DiagOption)
                                          ? OutputFile(options.outputPath(), options.outputText())
                                          : OutputFile(defaultOutputFile());
        setInterruptLine(outputFile.shown());

        if (!legacyTaken || !checkOutput(outputFile)) {
            result = 1;
        } else if ((options.optionsGiven() & 0xFC) != 0) {
            bool anyValid = false;
            std::vector<Lang::String> imported;
            for (const SelectingOption& option : selectingOptions) {
                if ((options.optionsGiven() & 1u << option.index) == 0)
                    continue;
                for (const std::uint32_t id : options.identifiers(option.index))
                    anyValid = anyValid || !isInvalid(option.kind, id);
                result |= importSelectedIds(*importer, option.index, options.identifiers(option.index), option.kind,
                                            legacyDirectory, outputFile, runText, imported);
            }
            // The items told "Success" above are lost with the failed one.
            if (result != 0 && !imported.empty()) {
                runText << "\nNot written: ";
                for (std::size_t i = 0; i < imported.size(); ++i)
                    runText << (i == 0 ? "" : ", ") << imported[i];
                runText << (imported.size() == 1 ? " was" : " were")
                        << " imported, but a run in which an item failed leaves the output as it was.\n";
            }
            // Nothing was imported: no success to report.
            if (!anyValid)
                result = 1;
        } else {
            runText << "\nImporting VELB at " << shownPath(legacyDirectory) << " => " << outputFile.shown() << "\n"
                    << waitLine << "\n";
            result = importer->importAll(legacyDirectory, outputFile) != 0 ? 1 : 0;
        }

        // Only a run that succeeded replaces the output.
        if (importer->hasDiagDatabase() && !importer->finish(result == 0))
            result = 1;
    } catch (const FilePublish::StagingRefused& e) {
        // The user is told why in one line; where it was thrown is no news.
        std::cerr << consoleText(e.what()) << "\n";
        result = 1;
    } catch (const Lang::Exception& e) {
        reportException(e.what(), &e.location());
        result = 1;
    } catch (const std::exception& e) {
        reportException(e.what(), nullptr);
        result = 1;
    } catch (...) {
        reportException("unknown exception", nullptr);
        result = 1;
    }

    runText << "\n" << (result != 0 ? "Failed." : "Done.") << "\n";
    Platform::InterruptNotice::set("");
    importer.reset();
    return result;
}

int runProgram(int argc, const char* const* argv, const ImporterFactory& makeImporter, std::ostream& console)
{
    CommandLine options;
    ConsoleLineBuffer lines(console);
    Xtl::BasicOstream<char> runText(&lines);
    const int result = runImport(options, runText, argc, argv, makeImporter);
    runText.flush();
    return result;
}

} // namespace ImportVelkDb
