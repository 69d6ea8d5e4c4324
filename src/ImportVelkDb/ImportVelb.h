#pragma once

// The importer: at once the loaded legacy database and the writer of the
// diagnostic database it is converted into.

#include "Db/Field.h"
#include "Db/Type.h"
#include "Diag/Db/Database.h"
#include "ImportVelkDb/ConsoleMessages.h"
#include "ImportVelkDb/IImporter.h"
#include "ImportVelkDb/LogItemTable.h"
#include "ImportVelkDb/StagedOutput.h"
#include "Legacy/cTempDB.h"
#include "Lang/Strings.h"
#include "Rc/Pointer.h"
#include "System/Path.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string_view>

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
    // imports the enums and the category trees, fills the tables, converts
    // the entities' structs, makes the record structs when the directory's
    // text begins with "Vendor" (createRecordStructs) and finishes: 0 when finish gives true, else 1.
    // Exceptions of the database and file layers pass through; the output
    // then keeps what it held.
    int importAll(const System::Path& legacyDirectory, const System::Path& outputFile) override;

    // The opening of importAll, on its own for whoever times its steps:
    // makes the database, starts writing published messages to standard
    // output, creates the database aside (StagedOutput) for outputFile and
    // starts the imported categories after the catalogue's.
    void openOutput(const System::Path& outputFile);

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

    // Every legacy category tree below its root category of the catalogue,
    // and the values of the MessageSSID and Subsystems enumerations, in the
    // conversion's order: logs, events, MessageSSID, messages, requests,
    // responses, Subsystems, subsystem requests, subsystem responses, NV
    // items. REQUIRES: an open database.
    void importCategories();

    // One record per legacy item in its table: events, log items, debug
    // messages, requests, responses, subsystem requests, subsystem
    // responses, NV items. A refused record is reported on standard error
    // and passed over. REQUIRES: an open database.
    void populateTables();

    // The record of the entity's item updated with its payload type and
    // description: the id the payload type is to have (noTypeId when there
    // is none to make), or noTypeId when the kind has no table or the item
    // is missing. name becomes the item's name for kinds other than the NV
    // items.
    std::int32_t updateEntityRecord(const DiagRow& row, Lang::String& name);

    // The payload struct of every entity of a converted kind, in table
    // order, after a trace line on standard output: a struct type of the id
    // its record names, laid out and committed. REQUIRES: populateTables ran.
    void importEntities();

    // The print format and arguments of the row's format specifier, when the
    // legacy database holds it; otherwise nothing.
    void applyFormatSpecifier(const Rc::Pointer<::Db::Type>& type, const DiagRow& row);

    // Record structs (ImportVelbRecordStructs.cpp): the types that bind the
    // items of a table into one record. REQUIRES: an open database whose
    // tables hold the converted items and their payload types.
    //
    // A type made here and whether it was stored.
    struct BuiltType {
        Rc::Pointer<::Db::Type> type; // the type made; never null
        bool committed = false;       // the commit that stores it succeeded
    };

    // The first stored union (class 11) named name: what the type table's
    // findByName yields when that is a union, else the first row of
    // __tblTypes in storage order with that name and class, loaded with
    // getType. Null when there is none; a type never committed is not
    // found. A struct of the same name is never the answer.
    Rc::Pointer<::Db::Type> findUnionByName(const ::Db::NameText& name);

    // findUnionByName, else a new union of the database with that name and
    // no id, not committed.
    Rc::Pointer<::Db::Type> unionNamed(const ::Db::NameText& name);

    // The three record structs of a full conversion, results dropped:
    // createEventStruct, then createDiagReqRspStruct for tblResponses (8176)
    // and for tblRequests (8170).
    void createRecordStructs();

    // After a trace line on standard output: "Event" of the next user type
    // id (a length word, "EventRecord", and a length of ".length + 2"
    // bytes), named by tblLogs row 8187, which is written whole (a missing
    // row: a failure line on standard error, and the rest goes on). The
    // committed type; null, after a Warning, when its commit or that of
    // "EventRecord" fails.
    Rc::Pointer<::Db::Type> createEventStruct();

    // "EventRecord" of the next user type id: the bit fields "id",
    // "reserved", "payloadLengthFlag" and "timeLengthFlag" (12, 1, 2 and 1
    // bits), "fullTime", "shortTime" and "payloadLength" present as their
    // flags say, and "eventPayload", the union over tblEvents chosen by
    // "id". Committed, which stores the union.
    BuiltType createEventRecordStruct();

    // The union named name (findUnionByName), its members untouched; else a
    // new union, not committed, with one member per row of table in storage
    // order whose type is stored: named like the row, of its type, chosen
    // by the row id.
    Rc::Pointer<::Db::Type> createTableUnion(const Rc::Pointer<::Db::Table>& table, const ::Db::NameText& name);

    // After a trace line on standard output: the packet struct N,
    // "Diagnostic Response" for logId 8176, else "Diagnostic Request", of
    // the next user type id, named by tblLogs row logId, which is written
    // whole. "cmd" (8 bits) chooses among the members of the union N
    // (unionNamed): one per row of table in storage order whose type is
    // stored, and for row 75 the subsystem dispatch struct whatever the row
    // names. The committed struct; null, after a Warning, when it, its
    // union or the dispatch union fails to commit.
    Rc::Pointer<::Db::Type> createDiagReqRspStruct(const Rc::Pointer<::Db::Table>& table, std::int32_t logId);

    // The dispatch struct M, "Subsystem Response" over
    // tblSubsystemResponses for logId 8176, else "Subsystem Request" over
    // tblSubsystemRequests: "id" (Subsystems) chooses in the union M the
    // struct "<subsystem> Subsystem" of a subsystem (19 also for 62), whose
    // "cmd" chooses in its union "payload" the type of a command. Rows of
    // subsystem 62 and rows whose type is not stored are passed over; a
    // subsystem met again joins its first struct. The struct and union are
    // new, never looked up. The struct is not committed (the packet union
    // stores it); committed tells whether the union's commit succeeded.
    BuiltType createSubsystemReqRspStruct(std::int32_t logId);

    // Fills the struct type type holds with the fields of legacy struct
    // structId, fragment by fragment up to the first missing index; a field
    // fragment naming no legacy field ends it early. A struct converted
    // before whose type has no parent is shared instead: type then holds
    // that type. enclosing lists the types around this one, innermost last;
    // the byte-order stack is left as found. The type type holds at the end.
    Rc::Pointer<::Db::Type> importStruct(std::uint32_t structId, Rc::Pointer<::Db::Type>& type,
                                         std::deque<Rc::Pointer<::Db::Type>>& enclosing, bool inheritContext);

    // A new field of the database for a legacy field: its base or enum type
    // (an unknown enum: Uint32), a user-range id, its legacy length where it
    // differs from the type's, the current byte order, description, internal
    // and hidden flags, and a hexadecimal format when shown so.
    Rc::Pointer<::Db::Field> convertField(const FieldRow& row);

    // The base type of a plain field's type code (noTypeId for a code past
    // 17), else the type of its enum, imported on first need (noTypeId when
    // the legacy database has no such enum).
    std::int32_t getFieldTypeId(const FieldRow& row);

    // name without one leading "Internal - ", "Obsolete - " or "Reserved - ".
    static Lang::String stripNamePrefix(const Lang::String& name);

    // The known log items that name the log records; logItemTable() until
    // replaced. REQUIRES: view is prepared and outlives its use.
    void setLogItemView(LogItemView view) noexcept { m_logItemView = view; }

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

    // Category trees (ImportVelbCategories.cpp).
    //
    // Enters -1 -> rootId (an entry there stays), then every legacy
    // category in id order.
    void importCategoryTree(CategoryIds& ids, const ::CategoryTable& categories, std::int32_t rootId);
    // The category made for legacy category legacyId, parents first. A
    // legacy root is written onto rootId itself and entered nowhere; an id
    // the table lacks is a warning and gives rootId.
    std::int32_t importCategory(std::int32_t rootId, CategoryIds& ids, const ::CategoryTable& categories,
                                std::int32_t legacyId);
    // Commits a category (id noTypeId: one drawn from its parent's range)
    // and gives its id.
    std::int32_t createCategory(std::int32_t parentId, const Lang::String& name, std::int32_t id);
    // One value per legacy category that is no root, in id order: its id
    // and its name; then commits the type. A null type is left alone.
    void addCategoryEnumValues(const Rc::Pointer<::Db::Type>& type, const ::CategoryTable& categories);

    // Table records (ImportVelbRecords.cpp).
    struct EntityKind;
    // What a legacy entity kind is converted into; null for kinds without
    // a table.
    static const EntityKind* entityKind(std::int32_t kind) noexcept;
    template <class Items>
    void populateEntityTable(CategoryIds& ids, const Rc::Pointer<::Db::Table>& table, const Items& items);
    void populateDebugMsgTable();

    // Struct conversion (ImportVelbStructs.cpp).
    //
    // The element step of one fragment into the type type holds; false when
    // a field fragment names no legacy field.
    bool importFragment(const StructRow& fragment, Rc::Pointer<::Db::Type>& type,
                        std::deque<Rc::Pointer<::Db::Type>>& enclosing, bool inheritContext);
    // The field that holds a nested struct, converted first.
    Rc::Pointer<::Db::Field> nestedStructField(const StructRow& fragment, const Rc::Pointer<::Db::Type>& type,
                                               std::deque<Rc::Pointer<::Db::Type>>& enclosing, bool inheritContext);
    template <class Items>
    std::int32_t updateEntityTableRecord(const Rc::Pointer<::Db::Table>& table, Lang::String& name,
                                         const DiagRow& row, const Items& items);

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
    LogItemView m_logItemView;                                // the known log items naming log records
};

} // namespace ImportVelkDb
