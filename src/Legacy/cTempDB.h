#pragma once

#include "Legacy/LegacyTables.h"
#include "Legacy/cDB2StatusLog.h"

#include <cstdint>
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

    // Empties every table, the name indexes and the specifier maps, and sets
    // the path to "".
    virtual void clear();

    // The text of a description into text and true; -1 gives "" and true.
    // An id below -1 or one no description has gives false and leaves text.
    bool getDescriptionText(std::int32_t id, Lang::String& text) const;

    // The name of the entry (enumId, value). Without one, or when its name is
    // empty: the value in "0x%X" with hex, else in "%d" with
    // numberWhenUnnamed, else "Unknown [%u/0x%X]" of the enum id and value.
    Lang::String enumValueText(std::uint32_t enumId, std::int32_t value, bool numberWhenUnnamed, bool hex) const;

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
};
