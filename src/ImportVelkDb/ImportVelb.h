#pragma once

// The importer: at once the loaded legacy database and the writer of the
// diagnostic database it is converted into.

#include "Db/Schema/Field.h"
#include "Db/Schema/Type.h"
#include "Db/Vm/Tree/Expression.h"
#include "Diag/Db/Database.h"
#include "Diag/Db/EntityRecord.h"
#include "FilePublish/StagedOutput.h"
#include "ImportVelkDb/ConsoleMessages.h"
#include "ImportVelkDb/IImporter.h"
#include "ImportVelkDb/LoadReport.h"
#include "ImportVelkDb/LogItemTable.h"
#include "ImportVelkDb/OutputFile.h"
#include "ImportVelkDb/SearchMisses.h"
#include "ImportVelkDb/StoredName.h"
#include "ImportVelkDb/UnionState.h"
#include "Lang/Strings.h"
#include "Legacy/cTempDB.h"
#include "Rc/Pointer.h"
#include "System/Path.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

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

    // A new database (pages of Diag::Db::Database::pageSize bytes) in place
    // of any earlier one.
    void createDiagDatabase();

    // The full conversion. First stages outputFile (stageOutput), so that
    // what the output's names hold is taken before anything is read. When
    // checkLegacyFiles refuses legacyDirectory, or the run would read the
    // output as a legacy file (readsNoOutput), 1 with nothing made or
    // touched. Otherwise loads the legacy database, makes the database,
    // starts writing published messages to standard output, opens the
    // database on the staged file, tells what the load dropped (warnOfLoadProblems), imports the enums and the category trees, fills the tables, converts
    // the entities' structs, makes the record structs when the directory's
    // text begins with "Vendor" (createRecordStructs), warns when no legacy
    // row was read (warnWhenNoRowRead) and finishes: 0 when finish gives
    // true, else 1.
    // Exceptions of the database and file layers pass through; the output
    // then keeps what it held.
    int importAll(const System::Path& legacyDirectory, const OutputFile& outputFile) override;

    // The directory text the legacy database is loaded from: the path's
    // text and "\\".
    static Lang::String legacyDirectoryText(const System::Path& legacyDirectory);
    // checkLegacyFiles, then the load of the directory, its messages kept
    // for warnOfLoadProblems; false, with the check's message and nothing
    // loaded, when the check refuses it.
    bool loadLegacyDirectory(const System::Path& legacyDirectory);
    // Whether a full conversion of legacyDirectory makes the record structs:
    // its directory text begins with "Vendor", compared with case, so only a
    // relative path of that name qualifies.
    static bool getsRecordStructs(const System::Path& legacyDirectory);

    // Whether the loaded legacy database holds no row of any file the
    // converter reads.
    bool holdsNoRow() const;
    // When holdsNoRow, publishes a Warning: for a directory that holds none
    // of the files the converter reads, "No legacy file found" /
    // LoadReport::noFileText, ". " and outcome (what the run then gives);
    // else "No legacy row was read" / "<directory> holds no row that the
    // converter reads".
    void warnWhenNoRowRead(const System::Path& legacyDirectory, const char* outcome);
    // Publishes what the readers and checks said while legacyDirectory was
    // loaded, and the files it lacks (LoadReport::publish).
    void warnOfLoadProblems(const System::Path& legacyDirectory);

    // Takes the output's lock and what its names hold for outputFile
    // (FilePublish::OutputChecks::stage, in the folder the run's checks
    // hold), before anything of the run is read, and tells what was done
    // with an ended run's publish. Throws StagingRefused when a name changed
    // since the checks holds what they refuse, or another live run of the
    // user stages a pair that shares a name with the output's.
    void stageOutput(const OutputFile& outputFile);
    // Whether the run reads none of the files the staging holds as the
    // output from legacyDirectory (FilePublish::outputReadAsInput over the
    // files of the converter's loaders); false, with its line
    // on standard error, when it would. True when nothing is staged.
    bool readsNoOutput(const System::Path& legacyDirectory, const OutputFile& outputFile);

    // The opening of importAll, on its own for whoever times its steps:
    // makes the database, starts writing published messages to standard
    // output, creates the database aside (StagedOutput) for outputFile and
    // starts the imported categories after the catalogue's.
    void openOutput(const OutputFile& outputFile);

    // One item of the run's selected items (ImportVelbSingle.cpp). The first
    // call stages outputFile (stageOutput), checks legacyDirectory
    // (checkLegacyFiles, readsNoOutput) and loads it, and makes
    // the database on a copy of outputFile staged aside (a missing output:
    // a new file there); later calls reuse both, whatever they name, and
    // after a refused check every call gives 1 at once. Then
    // importSingleEntity: 0 when it succeeds, else "Error: Import
    // 0x<identifier, eight digits> failed." is published as a warning,
    // whose detail says why (the folder lacks the item, Diag.txt lacks its
    // entity, ...), and written to standard output, and 1. Exceptions of the database and
    // file layers pass through.
    int importVelbSingleEntity(const OutputFile& outputFile, const System::Path& legacyDirectory,
                               std::uint32_t kind, std::uint32_t identifier) override;

    // The item of kind with that record id: its record inserted (with its
    // category, found or made), the payload struct of the legacy entity of
    // its name and kind converted into the type the record names, and that
    // type made a member of its table's union. True when the item has no
    // payload struct or all of that succeeded; false when there is no such
    // item or entity, or the conversion or the union failed ("Failed." or
    // "Diag Struct Import Success." on standard output tells which). An
    // item whose record its table holds already is not converted again:
    // the Warning "Item already present" / "<table> already holds
    // 0x<identifier, eight digits>", and false.
    // REQUIRES: the legacy database loaded and the database open.
    bool importSingleEntity(std::uint32_t kind, std::uint32_t identifier,
                            std::deque<Rc::Pointer<::Db::Type>>& enclosing);

    // The record of the item with record id id of kind's legacy items (the
    // kind read as 16 bits), named as the item is, with its category found
    // or made, inserted into kind's table; a refusal is reported on
    // standard error. A record with an empty name when no item has the id;
    // an all-zero record, touching nothing, for a kind without a table or
    // without a database.
    Diag::Db::EntityRecord addEntityRecordByKind(std::uint32_t kind, std::uint32_t id);

    // Commits the eight entity tables (tblLogs, tblEvents, tblRequests,
    // tblResponses, tblSubsystemRequests, tblSubsystemResponses, tblNvItems,
    // tblDebugMessages), closes an open database and, when every commit and
    // the close succeeded and publish is set, puts the staged file in place
    // of the output; otherwise discards it. A
    // failed commit writes "Commit of <table> failed." to standard error and
    // makes the result false; the rest still runs. Empties the struct, enum
    // and category id maps, also when it throws. The closed database stays,
    // so a second call changes nothing and gives true.
    bool finish(bool publish) override;
    bool finish() { return finish(true); }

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
    // its record names, laid out and committed. An entity whose record
    // cannot be made (its kind's legacy file lacks its item) gets
    // "<name> import failed." on standard error, and all of them one
    // Warning "Entities not imported" that counts them and names the first
    // three. REQUIRES: populateTables ran.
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
    // row: a failure line on standard error and the Warning "Record struct
    // not linked" naming the log item, and the rest goes on). The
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
    // whole (a missing row: the Warning "Record struct not linked"). "cmd" (8 bits) chooses among the members of the union N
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

    // A new struct "<subsystemPart> Subsystem" whose "cmd" (16 bits)
    // chooses in a new, empty union "payload", the field subsystemPart,
    // entered into the dispatch union under subsystemId, and for subsystem
    // 19 under 62 too. The payload union, for the subsystem's commands.
    Rc::Pointer<::Db::Type> addSubsystemStruct(::Db::Type& dispatch, std::string_view subsystemPart,
                                               std::uint32_t subsystemId);

    // Fills the struct type type holds with the fields of legacy struct
    // structId, fragment by fragment up to the first missing index; a field
    // fragment naming no legacy field ends it early. A struct converted
    // before whose type has no parent is shared instead: type then holds
    // that type. enclosing lists the types around this one, innermost last;
    // the byte-order stack is left as found. The type type holds at the end.
    Rc::Pointer<::Db::Type> importStruct(std::uint32_t structId, Rc::Pointer<::Db::Type>& type,
                                         std::deque<Rc::Pointer<::Db::Type>>& enclosing, bool inheritContext);

    // Unions (ImportVelbUnions.cpp).
    //
    // Closes the union open in unions: its discriminator formula or default
    // member, and for "==" values only a default member of its own. The
    // union field then joins the struct it was opened in, the last enclosing
    // type, which type holds again and which leaves enclosing.
    void finishUnion(Rc::Pointer<::Db::Type>& type, std::deque<Rc::Pointer<::Db::Type>>& enclosing,
                     UnionState& unions);
    // The most conditions a case chain maps: a chain is a tree as deep as
    // its conditions, which compiling, decoding and freeing walk by
    // recursion, and far longer ones would not compile.
    static constexpr std::size_t maxCaseChain = 1000;
    // The formula that maps read to the case value of the first condition
    // from index on that it meets, and to one more than the highest case
    // value (no member's) when it meets none; null past the end, and for
    // more than maxCaseChain conditions.
    static Rc::Pointer<::Db::Vm::Expression> makeCaseChain(const UnionState& unions, std::size_t index,
                                                           const Rc::Pointer<::Db::Vm::Expression>& read);
    // The legacy struct has one fragment, and it is a conditional nested
    // struct.
    bool isCollapsibleStruct(std::uint32_t structId) const;

    // A new field of the database for a legacy field: its base or enum type
    // (an unknown enum: Uint32), a user-range id, its legacy length where it
    // differs from the type's, the current byte order, description, internal
    // and hidden flags, and a hexadecimal format when shown so.
    Rc::Pointer<::Db::Field> convertField(const FieldRow& row);

    // The base type of a plain field's type code (noTypeId for a code past
    // 17), else the type of its enum, imported on first need (noTypeId when
    // the legacy database has no such enum).
    std::int32_t getFieldTypeId(const FieldRow& row);

    // Field references (ImportVelbReferences.cpp). A name is a stored name
    // (storedName of the legacy name), compared byte for byte. None of them
    // changes the enclosing types; the searches enter no type twice.
    using FieldPath = std::vector<Rc::Pointer<::Db::Field>>;
    //
    // The field of that name in type, else the first found below its struct
    // and union members in field order; path receives the members leading
    // to it (not the field). Null when absent, path as it was.
    Rc::Pointer<::Db::Field> findFieldPath(const Rc::Pointer<::Db::Type>& type, const ::Db::NameText& name,
                                           FieldPath& path);
    // As findFieldPath, without path and through struct members only.
    Rc::Pointer<::Db::Field> findFieldDeep(const Rc::Pointer<::Db::Type>& type, const ::Db::NameText& name);
    // The field in the innermost enclosing type that holds it, directly or
    // (findFieldPath) below one of its struct members; path receives the
    // members leading to it and the field. Each type between the innermost
    // one and the holder gets the next outer type as its parent. levels,
    // when given, receives the frames from the current type up to the
    // holder: 1 for the innermost. Null for none.
    Rc::Pointer<::Db::Field> findFieldPathInEnclosing(const ::Db::NameText& name, FieldPath& path,
                                                      std::deque<Rc::Pointer<::Db::Type>>& enclosing,
                                                      std::size_t* levels = nullptr);
    // As findFieldPathInEnclosing through struct members only (findFieldDeep);
    // path and levels, when given, receive what it gives.
    Rc::Pointer<::Db::Field> findFieldInEnclosing(const ::Db::NameText& name,
                                                  std::deque<Rc::Pointer<::Db::Type>>& enclosing,
                                                  FieldPath* path = nullptr, std::size_t* levels = nullptr);
    // The read of the field of that name as a formula of type: found in
    // type, its path; else found in an enclosing type that then becomes
    // type's parent, the path read through one parent step per level. Null
    // when absent or when type has another parent (or the holder no id).
    // path is scratch space and is left empty.
    Rc::Pointer<::Db::Vm::Expression> resolveFieldReference(const ::Db::NameText& name,
                                                            const Rc::Pointer<::Db::Type>& type,
                                                            std::deque<Rc::Pointer<::Db::Type>>& enclosing,
                                                            FieldPath& path);
    // The field of legacy field legacyId that gives type its length: a
    // member of type (levels 0), else found by findFieldInEnclosing, path
    // then receiving the members leading to it and the field. Null for an
    // unknown legacy field or none found.
    Rc::Pointer<::Db::Field> findLengthField(std::uint32_t legacyId, const Rc::Pointer<::Db::Type>& type,
                                             std::deque<Rc::Pointer<::Db::Type>>& enclosing, FieldPath& path,
                                             std::size_t& levels);
    // parentSteps parent reads, then a read of each field of path, each
    // reading from the node before; empties path. Null for nothing to read.
    static Rc::Pointer<::Db::Vm::Expression> makeFieldPathExpression(FieldPath& path, std::size_t parentSteps = 0);
    // A read of field, from the record object reads when given.
    static Rc::Pointer<::Db::Vm::Expression> makeGetFieldExpression(
        const Rc::Pointer<::Db::Field>& field, const Rc::Pointer<::Db::Vm::Expression>& object = nullptr);

    // Specifiers (ImportVelbSpecifiers.cpp).
    //
    // The comparison opcode of condition operator op: 18 "<", 21 "<=", 17
    // "=", 20 "!=", 22 ">=", 19 ">"; 0 for "%", "!%" and any other.
    static std::int32_t conditionOpcode(std::int32_t op) noexcept;
    // The opcode of operation operator op: 5 "+", 6 "-", 7 "*", 8 "/", 9
    // "%"; 0 with functionId 3 for "min" and 4 for "max"; -1 for any other.
    // functionId is set for every operator.
    static std::int32_t operationOpcode(std::int32_t op, std::int32_t& functionId) noexcept;
    // left opcode right: arithmetic for 5 to 9, a comparison for 17 to 22,
    // a call of built-in function functionId for 0. Null for a null operand,
    // another opcode or an unknown function.
    static Rc::Pointer<::Db::Vm::Expression> makeOperatorExpression(const Rc::Pointer<::Db::Vm::Expression>& left,
                                                                    const Rc::Pointer<::Db::Vm::Expression>& right,
                                                                    std::int32_t opcode, std::int32_t functionId);
    // Gives field, made from fragment, the count, count field, count or
    // length formula or condition its specifier says; fields named are
    // looked up in context. caseValue is the union member's case value (-1:
    // the condition's own value); singleOptional marks a conditional
    // fragment outside a union, counted 0 or 1 times; forceFormula counts
    // it by a formula even where its discriminator could count it. A
    // specifier whose fields are not found leaves the field as it is.
    Rc::Pointer<::Db::Field> applySpecifier(const Rc::Pointer<::Db::Field>& field,
                                            std::deque<Rc::Pointer<::Db::Type>>& enclosing, const StructRow& fragment,
                                            const Rc::Pointer<::Db::Type>& context, std::int32_t caseValue,
                                            bool singleOptional, bool forceFormula);
    // Gives field the count formula "specifier's field opcode value" (the
    // value a field's read with the marker); nothing when a field is
    // unknown or not found.
    Rc::Pointer<::Db::Field> makeSpecifierFormula(const ParsedSpecifier& specifier,
                                                  const Rc::Pointer<::Db::Field>& field,
                                                  const Rc::Pointer<::Db::Type>& context, std::int32_t opcode,
                                                  std::int32_t functionId,
                                                  std::deque<Rc::Pointer<::Db::Type>>& enclosing);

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
    // The output's table of an entity kind; null for kinds without a table
    // or before the output is open.
    Rc::Pointer<::Db::Table> entityTable(std::int32_t kind) const;
    template <class Items>
    void populateEntityTable(CategoryIds& ids, const Rc::Pointer<::Db::Table>& table, const Items& items);
    void populateDebugMsgTable();

    // Single-item records (ImportVelbRecords.cpp, ImportVelbCategories.cpp).
    //
    // Legacy category ids climbed over while looking for an ancestor.
    using CategoryChain = std::vector<std::int32_t>;
    // The legacy name of the item of kind with record id id, as its file
    // holds it; empty when there is none.
    Lang::String itemName(std::uint32_t kind, std::uint32_t id) const;
    template <class Items>
    Diag::Db::EntityRecord addEntityRecord(const Rc::Pointer<::Db::Table>& table, const Items& items,
                                           const ::CategoryTable& categories, CategoryIds& ids, std::int32_t rootId,
                                           std::uint32_t id);
    // The first category in storage order with that parent and name, else
    // noTypeId.
    std::int32_t findChildCategory(std::int32_t parentId, const StoredNameText& name);
    // The category standing for legacy category legacyId or its nearest
    // ancestor that has one directly below parentId, found by name and
    // entered into ids; noTypeId when none has. chain receives the legacy
    // ids climbed over, the ancestor's last.
    std::int32_t findCategoryId(std::int32_t parentId, CategoryIds& ids, const ::CategoryTable& categories,
                                std::int32_t legacyId, CategoryChain& chain);
    // The levels of chain below ancestorId, top down, and then legacyId,
    // each found by name below the level above or made there, and entered
    // into ids: the category of legacyId.
    std::int32_t resolveCategoryChain(std::int32_t ancestorId, CategoryIds& ids, const ::CategoryTable& categories,
                                      std::int32_t legacyId, const CategoryChain& chain);

    // Union members of single items (ImportVelbUnionMembers.cpp).
    //
    // The first row of table in storage order that names typeId, made a
    // member of the union unionName (found, else new) under the row's id,
    // and the union committed: the commit's result. False, changing
    // nothing, when no row names the type id or the type table lacks it.
    // A member already under that condition stays alone: true when it
    // names the same type id, else false.
    bool addTableUnionMember(const Rc::Pointer<::Db::Table>& table, const StoredNameText& unionName,
                             std::int32_t typeId);
    // The subsystem item of table named as type is, made a member (named
    // its command part, under its command code) of its subsystem's payload
    // union inside the dispatch union dispatchName (found, else new); a
    // subsystem the dispatch union lacks gets its per-subsystem struct
    // there. Only the union written to is committed: the commit's result.
    // False, changing nothing, when no row has the type's name or the row
    // has no type; true, changing nothing, for subsystem 62, whose packets
    // the struct of subsystem 19 decodes. A member already under the
    // command code stays alone, as in addTableUnionMember.
    bool addSubsystemReqRspMember(const StoredNameText& dispatchName, const Rc::Pointer<::Db::Table>& table,
                                  const Rc::Pointer<::Db::Type>& type);

    // The payload struct of entity row as a struct type of typeId named
    // name, laid out and committed (ImportVelbEntities.cpp); type holds it
    // at the end. True when the commit succeeded and the conversion stayed
    // within maxEntityTypes.
    bool convertEntity(const DiagRow& row, std::int32_t typeId, const Lang::String& name,
                       std::deque<Rc::Pointer<::Db::Type>>& enclosing, Rc::Pointer<::Db::Type>& type);

    // Makes the database and starts writing published messages to standard
    // output, then opens a file staged aside for outputFile: a new file, or
    // with keepOutput a copy of the existing output (a missing one: a new
    // file there). With keepOutput, an output whose companion is missing
    // throws Lang::Exception 'Failed to Open File: "<output>": its companion
    // file "<companion>" is missing' once the staging has cleared what an
    // ended run left, with nothing copied. What the staging did with an
    // ended run's publish is told first (warnOfRecovery). Messages name the
    // output and its companion as outputFile does, those of the database's
    // open too (Db::Database::setShownNames); a host failure that names
    // neither is told as a failure to write the output (writingOutput).
    void openStaged(const OutputFile& outputFile, bool keepOutput);
    // Throws that exception when the staging holds outputFile's main file
    // but no companion for it.
    void checkCompanion(const OutputFile& outputFile);
    // Runs step, the database's work on the staged output, as writingOutput
    // does; step alone while nothing is staged.
    void writingDatabase(const std::function<void()>& step);

    // Struct conversion (ImportVelbStructs.cpp).
    //
    // What the union grouping gives one fragment.
    struct FragmentGrouping {
        std::int32_t caseValue = -1; // its union member's case value; -1: none
        bool singleOptional = false; // a conditional fragment outside any union
        bool collapse = false;       // a conditional nested struct that gives way to its one member
        bool unionMember = false;    // a member of the open union, of condition caseValue
    };
    // The most struct types one entity's conversion makes.
    static constexpr std::uint32_t maxEntityTypes = 100000;
    // The element step of one fragment into the type type holds; false when
    // a field fragment names no legacy field or a nested struct would pass
    // maxEntityTypes.
    bool importFragment(const StructRow& fragment, const FragmentGrouping& grouping, Rc::Pointer<::Db::Type>& type,
                        std::deque<Rc::Pointer<::Db::Type>>& enclosing, bool inheritContext);
    // The field that holds a nested struct, converted first; null past
    // maxEntityTypes.
    Rc::Pointer<::Db::Field> nestedStructField(const StructRow& fragment, const FragmentGrouping& grouping,
                                               const Rc::Pointer<::Db::Type>& type,
                                               std::deque<Rc::Pointer<::Db::Type>>& enclosing, bool inheritContext);
    // Counts a struct type about to be made for the entity (since the last
    // importStruct with no enclosing types); false, and m_entityTypesExceeded
    // set, once maxEntityTypes are made.
    bool countEntityType() noexcept;
    // The length of type from the field legacy field fragment names
    // (ImportVelbReferences.cpp): its length field when a member, else a
    // formula reading it through the parent frames; computed when there is
    // none or type has another parent.
    void importLengthField(const StructRow& fragment, const Rc::Pointer<::Db::Type>& type,
                           std::deque<Rc::Pointer<::Db::Type>>& enclosing);
    // The legacy field of that id; null when unknown.
    const FieldRow* legacyField(std::uint32_t legacyId) const;
    // The union step of a fragment, before its element step: a conditional
    // fragment joins the open union, opens one with the next fragment, or
    // stands alone; any other closes the open union.
    FragmentGrouping groupFragment(const StructRow& fragment, Rc::Pointer<::Db::Type>& type,
                                   std::deque<Rc::Pointer<::Db::Type>>& enclosing, UnionState& unions);
    // Whether the next fragment lets the fragment of condition on
    // discriminator open a union.
    bool opensUnion(const StructRow& fragment, const UnionState::Condition& condition,
                    const Rc::Pointer<::Db::Field>& discriminator, bool versions, const Rc::Pointer<::Db::Type>& type,
                    std::deque<Rc::Pointer<::Db::Type>>& enclosing);
    // A fragment that stands alone, with its collapse test.
    FragmentGrouping finishGrouping(const StructRow& fragment, FragmentGrouping grouping);
    // finishUnion for a fragment without condition; a version union closed
    // at the top leaves its struct on enclosing.
    void closeUnion(Rc::Pointer<::Db::Type>& type, std::deque<Rc::Pointer<::Db::Type>>& enclosing,
                    UnionState& unions);
    // Adds field, made from a fragment, to type; a union member with its
    // case value as condition, whatever value it is.
    void addGroupedField(const Rc::Pointer<::Db::Type>& type, const Rc::Pointer<::Db::Field>& field,
                         const FragmentGrouping& grouping);
    // The inner field of a collapsible nested struct field, in its place and
    // counted by both conditions; field itself without both count formulas.
    Rc::Pointer<::Db::Field> collapseStructField(const Rc::Pointer<::Db::Field>& field,
                                                 const Rc::Pointer<::Db::Type>& nested);
    template <class Items>
    std::int32_t updateEntityTableRecord(const Rc::Pointer<::Db::Table>& table, Lang::String& name,
                                         const DiagRow& row, const Items& items);

    bool m_legacyLoaded = false;                              // the single-item import has loaded the legacy database
    bool m_legacyRefused = false;                             // the single-item import's legacy check failed
    Lang::String m_singleFolder;                              // the single-item import's legacy folder, as shown
    Lang::String m_singleFailure;                             // why the last importSingleEntity gave false
    Rc::Pointer<Diag::Db::Database> m_pDiagDb;                // the output database; null until made
    std::deque<std::int32_t> m_byteOrderStack;                // byte orders of the struct conversion
    std::map<std::uint32_t, Rc::Pointer<Db::Type>> m_structTypes; // legacy struct id -> its struct type
    std::uint32_t m_entityTypes = 0;                          // struct types made for the entity being converted
    bool m_entityTypesExceeded = false;                       // that entity reached maxEntityTypes
    SearchMisses m_searchMisses;                              // names searched in vain below converted types
    std::map<std::int32_t, std::int32_t> m_enumTypeIds;       // legacy enum id -> its type id
    CategoryIds m_eventCategoryIds;                           // event categories
    CategoryIds m_logCategoryIds;                             // log item categories
    CategoryIds m_responseCategoryIds;                        // response categories
    CategoryIds m_requestCategoryIds;                         // request categories
    CategoryIds m_subsysRequestCategoryIds;                   // subsystem request categories
    CategoryIds m_subsysResponseCategoryIds;                  // subsystem response categories
    CategoryIds m_nvCategoryIds;                              // NV item categories
    CategoryIds m_messageCategoryIds;                         // message categories
    std::unique_ptr<FilePublish::StagedOutput> m_pStagedOutput;            // the output written aside; null until importAll
    ConsoleMessages m_messages;                               // published messages to standard output
    LoadReport m_loadReport;                                  // what the last load's readers said; the legacy sink
    LogItemView m_logItemView;                                // the known log items naming log records
};

} // namespace ImportVelkDb
