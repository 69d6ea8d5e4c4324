#pragma once

#include "Legacy/LegacyFiles.h"
#include "Legacy/LegacyTables.h"
#include "Legacy/cDB2StatusLog.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>

// The in-memory legacy database: one ordered table per legacy file, the name
// indexes its checks rebuild and the parsed specifiers of struct fragments.
// Its tables are public: loaders, checks, writer, merge and the importer
// read and change them directly.
class cTempDB {
public:
    // Empty tables, the empty path, and the shared default trace log as sink.
    cTempDB();
    virtual ~cTempDB(); // calls clear

    cTempDB(const cTempDB&) = delete;
    cTempDB& operator=(const cTempDB&) = delete;

    // Loads the database of directory: loadTextFiles, then what readies the
    // model for the importer. True when everything read and checked clean;
    // the model is usable either way.
    virtual bool load(const char* directory, bool withDescriptions);

    // Loads directory with loadTextFiles, then merges every user database
    // in it (each sub-directory whose name does not end in ".", in the byte
    // order of their names) with all phases, descriptions only
    // withDescriptions, and resolves the struct specifiers once at the end.
    // Each user database is reported with "DB Found user database '%s'"
    // (notice) and loaded by the base loadTextFiles into a temporary model
    // that reports to m_pLog. The AND of the load, every user database's
    // load and merge, and the resolution; a directory that cannot be listed
    // has no user databases.
    virtual bool loadWithUserDatabases(const char* directory, bool withDescriptions);

    // Empties every table, the name indexes and the specifier maps, and sets
    // the path to "".
    virtual void clear();

    // Erases the internal entities and gives the internal fields the
    // proprietary name, hexadecimal display and, for an enumeration field, a
    // plain type of its width; ids, sizes, description ids and the internal
    // marks stay, so structs still find their fields. Rebuilds m_diagByName
    // silently. Always true; reports nothing.
    virtual bool stripProprietary();

    // Merges other into this database: mergeEntities, mergeDefinitions and
    // mergeDescriptions, each only when its flag is 1. The AND of the phases
    // that ran, true when none ran. other is never changed; a database
    // merged into itself gives false and changes nothing.
    virtual bool merge(const cTempDB& other, std::uint8_t withEntities, std::uint8_t withDefinitions,
                       std::uint8_t withDescriptions);

    // Removes the entries of enum 10002 (those with a name and a description
    // id of at least -1, up to the first such entry of a later enum) and
    // sets, for each replacement row in id order whose copy has a text, the
    // entry (10002, its id) to that text, without hexadecimal display or a
    // description. The enum itself is neither made nor changed. Returns
    // validateEnums().
    virtual bool setEnum10002Entries(const DescriptionTable& replacement);

    // The text of a description into text and true; -1 gives "" and true.
    // An id below -1 or one no description has gives false and leaves text.
    bool getDescriptionText(std::int32_t id, Lang::String& text) const;

    // The name of the entry (enumId, value). Without one, or when its name is
    // empty: the value in "0x%X" with hex, else in "%d" with
    // numberWhenUnnamed, else "Unknown [%u/0x%X]" of the enum id and value.
    Lang::String enumValueText(std::uint32_t enumId, std::int32_t value, bool numberWhenUnnamed, bool hex) const;

    // m_idSet becomes a copy of ids. Always true; reports nothing.
    virtual bool assignMap(const std::set<std::uint32_t>& ids);

    // Writes every table as its file into directory, in the groups below,
    // Description.txt only withDescriptions; no other file is written or
    // touched. Every group runs; returns the AND of them all.
    virtual bool saveTextFiles(const char* directory, bool withDescriptions);

    // The groups of the save. Each writes its files into the folder
    // resolveDirectory gives, every file whatever became of the others, and
    // returns the AND of its writers. A directory resolveDirectory refuses
    // gets no file: "DB [%s] Invalid directory (%s)" (error, the display name
    // of the group's first file, the directory as given); it is never made.
    //
    // The diag and subsystem request and response files with their
    // categories.
    bool saveDiagAndSubsysFiles(const char* directory);
    // A category file, then its item file; categoryFile is EventCategoryFile,
    // LogCategoryFile, MessageCategoryFile, OtaCategoryFile, NvCategoryFile
    // or DisplayCategoryFile.
    template <LegacyFileIndex categoryFile>
    bool saveCategoryAndItemFiles(const char* directory);
    // Fields, fragments, entities and both format specifier files.
    bool saveStructFiles(const char* directory);
    bool saveEnumFiles(const char* directory);
    bool saveDescriptionFile(const char* directory);

    // Clears the model, keeps directory (as given) in m_path and runs every
    // loader below in turn, loadDescriptions only withDescriptions. Returns
    // the AND of them all; each runs whatever the others gave.
    virtual bool loadTextFiles(const char* directory, bool withDescriptions);

    // The loaders. Each reads its files from the folder resolveDirectory
    // gives, adding to what the model holds, and runs its checks; it returns
    // the AND of every reader and check, all of which run. A missing file
    // fails its reader without a message. A directory resolveDirectory
    // refuses reads no file: "DB [%s] Invalid directory (%s)" (error, the
    // display name of the loader's first file, the directory as given).
    //
    // Diag and subsystem requests and responses with their categories.
    bool loadDiagRequests(const char* directory);
    bool loadEvents(const char* directory);        // then checkDuplicateEventNames
    bool loadLogItems(const char* directory);
    bool loadMessageLevels(const char* directory);
    bool loadOtaTypes(const char* directory);
    bool loadNvItems(const char* directory);
    bool loadDisplays(const char* directory);
    bool loadEnums(const char* directory);         // then validateEnums
    // Fields, fragments, entities (equal keys kept) and both format
    // specifier files; then checkEntities and checkDiagNames.
    bool loadStructsAndDiags(const char* directory);
    // Description.txt, then checkDescriptionIds on every table that refers
    // to descriptions, display categories excepted.
    bool loadDescriptions(const char* directory);

    // The phases of merge. mergeEntities merges the categories and items of
    // every entity kind but the OTA one, running checkDuplicateEventNames
    // after the events. mergeDefinitions copies the format specifiers, enums
    // with their entries, fields, structs and entities under ids free here
    // and re-points the references inside the copies; an enum found by name
    // takes the other's entries instead and makes it false. mergeDescriptions
    // copies every description with a text under a new id and re-points the
    // marked description ids of every table that refers to descriptions.
    // Each is false when a copy or a re-pointing failed.
    bool mergeEntities(const cTempDB& other);
    bool mergeDefinitions(const cTempDB& other);
    bool mergeDescriptions(const cTempDB& other);

    // Rebuilds m_eventIdsByName from the valid events in id order; a later
    // name equal without regard to case gets "DB [Event ID] Duplicate event
    // (by name) detected '%s'" (error) and is not indexed.
    bool checkDuplicateEventNames();

    // Rebuilds m_enumsByName from the entries in key order, one enum at a
    // time, under its Enum.txt name: entries without their enum get "DB
    // [Enum] Missing enum ID detected %u"; a name already indexed (with
    // case) gets "DB [Enum] Duplicate enum (by name) detected '%s'"; both
    // errors, neither indexed. Enums without entries are left out.
    bool validateEnums();

    // Rebuilds m_diagByName from the valid entities in key order; a later
    // name equal without regard to case gets "DB [Diag] Duplicate DIAG
    // entity (by name) detected '%s'" (error) and is not indexed.
    bool checkDiagNames();

    // The entity checks, each entity in key order: a struct that
    // validateStruct refuses gets "DB [Struct] Invalid struct %s, ID %d", a
    // format specifier id neither table holds "DB [Struct] Invalid format
    // specifier %s, ID %d\n" or "DB [Struct] Invalid ex format specifier %s,
    // ID %d\n" (errors, the entity named by describeEntity), and the id
    // becomes -1. An entity reports the walk's messages of its struct
    // however many entities share it.
    bool checkEntities();

    // Whether the struct structId and everything it nests is sound for a
    // walk that has met seenFields and is depth levels deep (0 outermost,
    // 31 deepest). Errors under "Struct" name what breaks it; fields the walk
    // meets join seenFields, and a specifier may name only fields met before
    // it. An enumeration field without its enum is a warning under "Field".
    bool validateStruct(std::uint32_t structId, std::set<std::uint32_t>& seenFields, std::uint32_t depth);

    // The checks of one fragment, reporting under "Struct" with the
    // fragment's own struct id. checkStructFields adds a known field to
    // seenFields; the specifier checks need the fields they name there.
    bool checkStructFields(std::uint32_t structId, std::uint32_t fieldId, std::set<std::uint32_t>& seenFields);
    bool checkOptionalSpecifiers(const StructRow& fragment, const std::set<std::uint32_t>& seenFields);
    bool checkArraySpecifiers(const StructRow& fragment, const std::set<std::uint32_t>& seenFields);
    bool checkArrayAndModifierSpecifiers(const StructRow& fragment, const std::set<std::uint32_t>& seenFields);

    // Rebuilds m_conditionSpecifiers, m_operationSpecifiers and
    // m_specifierFieldPairs from the valid fragments whose texts read.
    // Reports nothing and returns true.
    bool resolveStructSpecifiers();

    // How messages name an entity: "[Kind, (ids)] Name" withKind, else
    // "[ids] Name", the ids being the key ids after the first ("0x%X" for
    // the first of a log item's) and Name that of the first entity with
    // keyIds named name without regard to case. Empty when there is none.
    Lang::String describeEntity(const RowText& name, const IdList& keyIds, bool withKind) const;

    // The folder the files of path are read from: path itself when it names
    // an existing directory, "." for a null or empty path, and nothing for
    // any other path.
    static std::optional<Lang::String> resolveDirectory(const char* path);

    // The folder of a loader's or a save group's files with its trailing
    // "\", or nothing, with the "Invalid directory" error under the display
    // name of firstFile, when resolveDirectory refuses directory.
    static std::optional<Lang::String> folderFor(const char* directory, LegacyFileIndex firstFile,
                                                 cDB2StatusLog* sink);

    cDB2StatusLog* m_pLog;                            // where problems are reported
    DiagTable m_diagRows;                             // Diag.txt
    DiagNameIndex m_diagByName;                       // entity names, rebuilt by their check
    StructTable m_structRows;                         // Struct.txt
    FieldTable m_fieldRows;                           // Field.txt
    FormatSpecifierTable m_formatSpecifiers;          // FormatSpecifier.txt
    FormatSpecifierTable m_extFormatSpecifiers;       // FormatSpecifierEx.txt
    CategoryTable m_diagRequestCategories;            // DiagReqCategory.txt
    CategoryTable m_diagResponseCategories;           // DiagRspCategory.txt
    DiagRequestTable m_diagRequests;                  // DiagRequest.txt
    DiagRequestTable m_diagResponses;                 // DiagResponse.txt
    CategoryTable m_subsysRequestCategories;          // SubsysReqCategory.txt
    CategoryTable m_subsysResponseCategories;         // SubsysRspCategory.txt
    SubsysRequestTable m_subsysRequests;              // SubsysRequest.txt
    SubsysRequestTable m_subsysResponses;             // SubsysResponse.txt
    CategoryTable m_eventCategories;                  // EventCategory.txt
    EventTable m_events;                              // EventID.txt
    EventNameIndex m_eventIdsByName;                  // event names, rebuilt by their check
    CategoryTable m_logCategories;                    // LogCategory.txt
    LogItemTable m_logItems;                          // LogItem.txt
    CategoryTable m_messageCategories;                // MessageCategory.txt
    MessageLevelTable m_messageLevels;                // MessageLevel.txt
    CategoryTable m_otaCategories;                    // OTACategory.txt
    OtaTypeTable m_otaTypes;                          // OTAType.txt
    CategoryTable m_nvCategories;                     // NVCategory.txt
    NvItemTable m_nvItems;                            // NVItem.txt
    DisplayTable m_displays;                          // Display.txt
    CategoryTable m_displayCategories;                // DisplayCategory.txt
    EnumTable m_enums;                                // Enum.txt
    EnumEntryTable m_enumEntries;                     // EnumEntry.txt
    EnumNameIndex m_enumsByName;                      // enum names, rebuilt by their check
    DescriptionTable m_descriptions;                  // Description.txt
    std::set<std::uint32_t> m_idSet;                  // ids that assignMap replaces; nothing reads them
    ConditionSpecifierMap m_conditionSpecifiers;      // specifier kind 5 of each fragment
    OperationSpecifierMap m_operationSpecifiers;      // specifier kind 7 of each fragment
    SpecifierFieldPairMap m_specifierFieldPairs;      // specifier kind 6 of each fragment
    Lang::String m_path;                              // the directory of the last load

private:
    // Rebuilds m_diagByName as checkDiagNames describes; each name left out
    // is reported to sink unless it is null. False when a name was left out.
    bool indexDiagNames(cDB2StatusLog* sink);

    // Struct id to the greatest depth at which its walk passed, within one
    // walk from validateStruct.
    using PassedDepths = std::map<std::uint32_t, std::uint32_t>;

    // validateStruct's walk, which does not walk again a struct that passed
    // at depth or deeper: with fewer fields seen and less room below, it
    // would pass again and add no field.
    bool walkStruct(std::uint32_t structId, std::set<std::uint32_t>& seenFields, std::uint32_t depth,
                    PassedDepths& passed);
};
