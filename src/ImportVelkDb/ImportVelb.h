#pragma once

// The importer: at once the loaded legacy database and the writer of the
// diagnostic database it is converted into.

#include "Db/Type.h"
#include "Diag/Db/Database.h"
#include "ImportVelkDb/ConsoleMessages.h"
#include "ImportVelkDb/IImporter.h"
#include "ImportVelkDb/StagedOutput.h"
#include "Legacy/cTempDB.h"
#include "Rc/Pointer.h"
#include "System/Path.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>

namespace ImportVelkDb {

class ImportVelb : public cTempDB, public IImporter {
public:
    // The id a conversion gives for a type it could not make.
    static constexpr std::int32_t noTypeId = static_cast<std::int32_t>(0x80000000u);

    // An importer with an empty legacy model that writes into database
    // (null: importAll makes its own).
    explicit ImportVelb(const Rc::Pointer<Diag::Db::Database>& database);

    // Empties the id maps, releases the database (the last release closes
    // it), ends the message subscription and only then discards an output
    // that was not published.
    ~ImportVelb() override;

    ImportVelb(const ImportVelb&) = delete;
    ImportVelb& operator=(const ImportVelb&) = delete;

    // The converter's load of directory: clear, then the loaders of
    // importLoaders in their order, descriptions always, whatever
    // withDescriptions says; the directory is not kept in m_path. Pushes 0
    // onto the byte-order stack. The AND of the loaders.
    bool loadTextFiles(const char* directory, bool withDescriptions) override;

    // A new database of page size 4096 in place of any earlier one.
    void createDiagDatabase();

    // The full conversion. When checkLegacyFiles refuses legacyDirectory,
    // 1 with nothing made or touched. Otherwise loads the legacy database,
    // makes the database, starts writing published messages to standard
    // output, creates the database aside (StagedOutput) for outputFile,
    // imports the enums and finishes: 0 when finish gives true, else 1.
    // Exceptions of the database and file layers pass through; the output
    // then keeps what it held.
    int importAll(const System::Path& legacyDirectory, const System::Path& outputFile) override;

    // Not available yet: says so on standard error and gives 1.
    int importVelbSingleEntity(const System::Path& outputFile, const System::Path& legacyDirectory,
                               std::uint32_t kind, std::uint32_t identifier) override;

    // Commits the eight entity tables (tblLogs, tblEvents, tblRequests,
    // tblResponses, tblSubsystemRequests, tblSubsystemResponses, tblNvItems,
    // tblDebugMessages), closes an open database and, when every commit and
    // the close succeeded, puts the staged file in place of the output. A
    // failed commit writes "Commit of <table> failed." to standard error and
    // makes the result false; the rest still runs. Empties the struct, enum
    // and category id maps, also when it throws. The closed database stays,
    // so a second call changes nothing and gives true.
    bool finish() override;

    bool hasDiagDatabase() const override { return static_cast<bool>(m_pDiagDb); }

    // Every legacy enum, in id order, as an enum type of category 3 (the
    // user range), after a trace line on standard output.
    void importEnums();

    // The legacy enum enumId as an enum type of category 2 (the application
    // range): the new type's id, or noTypeId when the legacy database has no
    // such enum or the type could not be committed.
    std::int32_t importSingleEnum(std::int32_t enumId);

    // The database written to; null until one is made or given.
    const Rc::Pointer<Diag::Db::Database>& getDiagDatabase() const noexcept { return m_pDiagDb; }

    // Legacy enum id to the id of its type, for every enum imported since
    // the last finish.
    const std::map<std::int32_t, std::int32_t>& getEnumTypeIds() const noexcept { return m_enumTypeIds; }

    // The byte orders of the struct conversion, innermost last.
    const std::deque<std::int32_t>& getByteOrderStack() const noexcept { return m_byteOrderStack; }

protected:
    // Legacy category id to the id of the category made for it.
    using CategoryIds = std::map<std::int32_t, std::int32_t>;

    // One enum as a type of category: its id, else noTypeId after a warning
    // published with location.
    std::int32_t importEnum(const EnumRow& row, std::int32_t category, const char* location);

    // Empties the struct, enum and category id maps.
    void clearIdMaps() noexcept;

    bool m_legacyLoaded = false;                              // the single-item import has loaded the legacy database
    Rc::Pointer<Diag::Db::Database> m_pDiagDb;                // the output database; null until made
    std::deque<std::int32_t> m_byteOrderStack;                // byte orders of the struct conversion
    std::map<std::uint32_t, Rc::Pointer<Db::Type>> m_structTypes; // legacy struct id -> its struct type
    std::map<std::int32_t, std::int32_t> m_enumTypeIds;       // legacy enum id -> its type id
    CategoryIds m_eventCategoryIds;                           // event categories
    CategoryIds m_logCategoryIds;                             // log item categories
    CategoryIds m_responseCategoryIds;                        // response categories
    CategoryIds m_requestCategoryIds;                         // request categories
    CategoryIds m_subsysRequestCategoryIds;                   // subsystem request categories
    CategoryIds m_subsysResponseCategoryIds;                  // subsystem response categories
    CategoryIds m_nvCategoryIds;                              // NV item categories
    CategoryIds m_messageCategoryIds;                         // message categories
    std::unique_ptr<StagedOutput> m_pStagedOutput;            // the output written aside; null until importAll
    ConsoleMessages m_messages;                               // published messages to standard output
};

} // namespace ImportVelkDb
