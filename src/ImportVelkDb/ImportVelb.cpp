#include "ImportVelkDb/ImportVelb.h"

#include "App/MessagePublisher.h"
#include "FilePublish/OutputOverlapCheck.h"
#include "Db/Schema/Type.h"
#include "Db/Tables/CategoryTable.h"
#include "Db/Tables/Table.h"
#include "Diag/Db/Database.h"
#include "ImportVelkDb/ConsoleText.h"
#include "ImportVelkDb/ImportLoaders.h"
#include "ImportVelkDb/LegacyFileCheck.h"
#include "ImportVelkDb/OutputWriting.h"
#include "ImportVelkDb/RecoveryWarning.h"
#include "Lang/Exception.h"
#include "Lang/ScopeGuard.h"
#include "Lang/Throw.h"
#include "Legacy/LegacyFileOpen.h"
#include "Legacy/cDB2TraceLog.h"
#include "Rc/Heap.h"
#include "System/FileSystem.h"
#include "System/HostPath.h"
#include "System/Io/BasicStream.h"

#include <array>
#include <functional>
#include <iostream>
#include <exception>

namespace ImportVelkDb {
namespace {

// The first application id after the catalogue's categories.
constexpr std::int32_t firstImportedCategoryId = 1000013;

// An entity table as finish commits it.
struct EntityTable {
    Rc::Pointer<Db::Table> (Diag::Db::Database::*get)() const; // its getter
    const char* name;                                           // its name, for the failure line
};

// In the order finish commits them.
const std::array<EntityTable, 8> entityTables{{
    {&Diag::Db::Database::getLogsTable, "tblLogs"},
    {&Diag::Db::Database::getEventsTable, "tblEvents"},
    {&Diag::Db::Database::getRequestsTable, "tblRequests"},
    {&Diag::Db::Database::getResponsesTable, "tblResponses"},
    {&Diag::Db::Database::getSubsystemRequestsTable, "tblSubsystemRequests"},
    {&Diag::Db::Database::getSubsystemResponsesTable, "tblSubsystemResponses"},
    {&Diag::Db::Database::getNvItemsTable, "tblNvItems"},
    {&Diag::Db::Database::getDebugMessagesTable, "tblDebugMessages"},
}};

} // namespace

ImportVelb::ImportVelb(const Rc::Pointer<Diag::Db::Database>& database) : m_pDiagDb(database), m_messages(std::cout), m_logItemView(logItemTable())
{
    // The shared trace log drops what the readers say; the user is told.
    m_pLog = &m_loadReport;
}

ImportVelb::~ImportVelb()
{
    // The maps hold types of the database, and the database holds the
    // staged files open: each goes before what it needs.
    clearIdMaps();
    m_byteOrderStack.clear();
    m_pDiagDb.reset();
    m_messages.unsubscribe();
    m_pStagedOutput.reset();
    m_pLog = &cDB2TraceLog::shared();
}

bool ImportVelb::loadTextFiles(const char* directory, bool /*withDescriptions*/)
{
    const bool result = loadForImport(*this, directory);
    m_byteOrderStack.push_back(0);
    return result;
}

void ImportVelb::createDiagDatabase()
{
    m_pDiagDb = Rc::Heap<Diag::Db::Database>::create();
}

Lang::String ImportVelb::legacyDirectoryText(const System::Path& legacyDirectory)
{
    return legacyDirectory.toString() + "\\";
}

bool ImportVelb::loadLegacyDirectory(const System::Path& legacyDirectory)
{
    if (!checkLegacyFiles(legacyDirectory, std::cerr))
        return false;
    m_loadReport.clear();
    load(legacyDirectoryText(legacyDirectory).c_str(), false);
    return true;
}

bool ImportVelb::getsRecordStructs(const System::Path& legacyDirectory)
{
    return legacyDirectoryText(legacyDirectory).compare(0, 6, "Vendor") == 0;
}

int ImportVelb::importAll(const System::Path& legacyDirectory, const OutputFile& outputFile)
{
    stageOutput(outputFile);
    if (!readsNoOutput(legacyDirectory, outputFile) || !loadLegacyDirectory(legacyDirectory))
        return 1;

    openOutput(outputFile);
    warnOfLoadProblems(legacyDirectory);

    writingDatabase([&] {
        importEnums();
        importCategories();
        populateTables();
        importEntities();
        if (getsRecordStructs(legacyDirectory))
            createRecordStructs();
    });

    warnWhenNoRowRead(legacyDirectory, "The output is an empty database.");
    return finish() ? 0 : 1;
}

bool ImportVelb::holdsNoRow() const
{
    const bool tablesEmpty = m_diagRows.empty() && m_structRows.empty() && m_fieldRows.empty() &&
                             m_formatSpecifiers.empty() && m_extFormatSpecifiers.empty() && m_diagRequests.empty() &&
                             m_diagResponses.empty() && m_subsysRequests.empty() && m_subsysResponses.empty() &&
                             m_events.empty() && m_logItems.empty() && m_messageLevels.empty() &&
                             m_nvItems.empty() && m_enums.empty() && m_enumEntries.empty() && m_descriptions.empty();
    const bool categoriesEmpty = m_diagRequestCategories.empty() && m_diagResponseCategories.empty() &&
                                 m_subsysRequestCategories.empty() && m_subsysResponseCategories.empty() &&
                                 m_eventCategories.empty() && m_logCategories.empty() &&
                                 m_messageCategories.empty() && m_nvCategories.empty();
    return tablesEmpty && categoriesEmpty;
}

void ImportVelb::warnWhenNoRowRead(const System::Path& legacyDirectory, const char* outcome)
{
    // An empty or wrong folder would otherwise pass for a conversion.
    if (!holdsNoRow())
        return;
    if (LoadReport::holdsNoFile(legacyDirectory)) {
        App::MessagePublisher::instance().publish(App::Message::Warning,
                                                  LANG_HERE("ImportVelkDb::ImportVelb::importAll"),
                                                  "No legacy file found",
                                                  LoadReport::noFileText(legacyDirectory) + ". " + outcome);
        return;
    }
    App::MessagePublisher::instance().publish(App::Message::Warning, LANG_HERE("ImportVelkDb::ImportVelb::importAll"),
                                              "No legacy row was read",
                                              shownPath(legacyDirectory) + " holds no row that the converter reads");
}

void ImportVelb::warnOfLoadProblems(const System::Path& legacyDirectory)
{
    m_loadReport.publish(legacyDirectory, LANG_HERE("ImportVelkDb::ImportVelb::loadLegacyDirectory"));
}

void ImportVelb::openOutput(const OutputFile& outputFile)
{
    openStaged(outputFile, false);
    writingDatabase([&] { m_pDiagDb->getCategoryTable()->setNextId(2, firstImportedCategoryId); });
}

void ImportVelb::checkCompanion(const OutputFile& outputFile)
{
    // Without its companion the main file's indexes are gone: the open
    // would call the pair corrupt, which it is not. Told from the files the
    // staging holds, once what an ended run left is cleared.
    if (outputFile.companion().str().empty() || !m_pStagedOutput->holdsOutput() || m_pStagedOutput->holdsCompanion())
        return;
    LANG_THROW("ImportVelkDb::ImportVelb::openStaged",
               Lang::Exception("Failed to Open File: \"" + outputFile.shown() + "\": its companion file \"" +
                               outputFile.shownCompanion() + "\" is missing"));
}

void ImportVelb::stageOutput(const OutputFile& outputFile)
{
    m_messages.subscribe();
    // An earlier staged file lets go of its lock before the next one takes it.
    m_pStagedOutput.reset();
    writingOutput(outputFile.shown(), outputFile.path(), OutputStep::staging, [&] {
        m_pStagedOutput = outputFile.checks().stage(
            [&](FilePublish::StagedOutput::Recovery recovery) { warnOfRecovery(recovery, outputFile.shown()); });
    });
}

bool ImportVelb::readsNoOutput(const System::Path& legacyDirectory, const OutputFile& outputFile)
{
    if (!m_pStagedOutput || !m_pStagedOutput->isStaged())
        return true;
    // The files the loaders read, found as the legacy reader finds them.
    std::vector<FilePublish::InputFile> inputs;
    for (const ImportLoader& loader : importLoaders) {
        for (const LegacyFileIndex file : loader.files) {
            try {
                const std::string found = findLegacyFile(
                    System::hostFileName(System::Path::join(legacyDirectory, Lang::String(legacyFileNames[file]))));
                if (found.empty())
                    continue;
                std::string shown = found;
                try {
                    shown = consoleText(shownPath(System::systemPath(found)));
                } catch (const std::exception&) {
                }
                inputs.push_back({found, shown});
            } catch (const std::exception&) {
            }
        }
    }
    const std::string refusal = FilePublish::outputReadAsInput(outputFile.checks().names(), *m_pStagedOutput, inputs);
    if (!refusal.empty())
        std::cerr << refusal << "\n";
    return refusal.empty();
}

void ImportVelb::openStaged(const OutputFile& outputFile, bool keepOutput)
{
    createDiagDatabase();
    m_messages.subscribe();
    if (!m_pStagedOutput || !m_pStagedOutput->isStaged() || m_pStagedOutput->output().str() != outputFile.path().str())
        stageOutput(outputFile);
    if (keepOutput) {
        checkCompanion(outputFile);
        writingOutput(outputFile.shown(), outputFile.path(), OutputStep::staging,
                      [&] { m_pStagedOutput->copyOutput(); });
    }
    // Replace the file, or open it with its tables or create it; read and
    // write; the exclusive lock.
    std::uint32_t mode = keepOutput ? System::Io::openAlways : System::Io::createAlways;
    std::uint32_t access = System::Io::accessReadWrite;
    std::uint32_t share = System::Io::shareNone;
    // The staged files are opened by name in their folder, held open, and
    // never by a path through the private directory; the staged copy is the
    // run's own, so the messages name the output as the user typed it.
    m_pDiagDb->setFolder(&m_pStagedOutput->stagedFolder());
    m_pDiagDb->setShownNames(outputFile.shown(), outputFile.shownCompanion());
    writingDatabase([&] { m_pDiagDb->open(m_pStagedOutput->path(), mode, access, share); });
}

bool ImportVelb::finish(bool publish)
{
    const Lang::ScopeGuard<ImportVelb> emptyMaps(*this, &ImportVelb::clearIdMaps);
    bool whole = true;
    if (m_pDiagDb) {
        writingDatabase([&] {
            for (const EntityTable& entry : entityTables) {
                const Rc::Pointer<Db::Table> table = ((*m_pDiagDb).*entry.get)();
                if (table && !table->commit()) {
                    std::cerr << "Commit of " << entry.name << " failed.\n";
                    whole = false;
                }
            }
            if (m_pDiagDb->isOpen()) {
                try {
                    m_pDiagDb->doClose();
                } catch (...) {
                    // doClose let go of the files before it threw.
                    if (m_pStagedOutput)
                        m_pStagedOutput->discard();
                    throw;
                }
            }
        });
    }
    if (m_pStagedOutput) {
        if (publish && whole && m_pDiagDb && !m_pDiagDb->isOpen()) {
            // A run that finishes twice tells what it left once.
            const bool publishing = m_pStagedOutput->isStaged();
            writingOutput(m_pStagedOutput->shownOutput(), m_pStagedOutput->output(), OutputStep::staging,
                          [&] { m_pStagedOutput->publish(); });
            if (publishing && !m_pStagedOutput->leftover().empty())
                App::MessagePublisher::instance().publish(App::Message::Warning,
                                                          LANG_HERE("ImportVelkDb::ImportVelb::finish"),
                                                          "The run left files behind", m_pStagedOutput->leftover());
        } else
            m_pStagedOutput->discard();
    }
    return whole;
}

void ImportVelb::writingDatabase(const std::function<void()>& step)
{
    if (!m_pStagedOutput) {
        step();
        return;
    }
    writingOutput(m_pStagedOutput->shownOutput(), m_pStagedOutput->path(), OutputStep::database, step);
}

void ImportVelb::clearIdMaps() noexcept
{
    // A struct that nests itself holds itself through its field: the lists
    // go first, so that no type outlives the map.
    for (const auto& [structId, type] : m_structTypes)
        if (type)
            type->clearFieldList();
    m_structTypes.clear();
    m_searchMisses.clear();
    m_enumTypeIds.clear();
    for (CategoryIds* ids : {&m_eventCategoryIds, &m_logCategoryIds, &m_responseCategoryIds, &m_requestCategoryIds,
                             &m_subsysRequestCategoryIds, &m_subsysResponseCategoryIds, &m_nvCategoryIds,
                             &m_messageCategoryIds})
        ids->clear();
}

} // namespace ImportVelkDb
