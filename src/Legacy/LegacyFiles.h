#pragma once

// The files of a legacy database and the names by which messages call their
// tables, with the texts every file shares.

#include <array>
#include <cstddef>

// The place of each file in the two name tables. The Cell Data, Annotation,
// Model and User files are neither read nor written.
enum LegacyFileIndex : std::size_t {
    FieldFile,
    StructFile,
    DiagFile,
    EnumFile,
    EnumEntryFile,
    FormatSpecifierFile,
    FormatSpecifierExFile,
    DiagReqCategoryFile,
    DiagRspCategoryFile,
    DiagRequestFile,
    DiagResponseFile,
    SubsysReqCategoryFile,
    SubsysRspCategoryFile,
    SubsysRequestFile,
    SubsysResponseFile,
    EventCategoryFile,
    EventIdFile,
    LogCategoryFile,
    LogItemFile,
    MessageCategoryFile,
    MessageLevelFile,
    OtaCategoryFile,
    OtaTypeFile,
    NvCategoryFile,
    NvItemFile,
    DescriptionFile,
    CellDataFile,
    DisplayCategoryFile,
    DisplayFile,
    AnnotationFile,
    ModelFile,
    UserCellDataFile,
    UserAnnotationFile,
    UserItemColorFile,
    UserDisplayExclusionsFile,
    legacyFileCount
};

inline constexpr std::array<const char*, legacyFileCount> legacyFileNames = {
    "Field.txt",
    "Struct.txt",
    "Diag.txt",
    "Enum.txt",
    "EnumEntry.txt",
    "FormatSpecifier.txt",
    "FormatSpecifierEx.txt",
    "DiagReqCategory.txt",
    "DiagRspCategory.txt",
    "DiagRequest.txt",
    "DiagResponse.txt",
    "SubsysReqCategory.txt",
    "SubsysRspCategory.txt",
    "SubsysRequest.txt",
    "SubsysResponse.txt",
    "EventCategory.txt",
    "EventID.txt",
    "LogCategory.txt",
    "LogItem.txt",
    "MessageCategory.txt",
    "MessageLevel.txt",
    "OTACategory.txt",
    "OTAType.txt",
    "NVCategory.txt",
    "NVItem.txt",
    "Description.txt",
    "CellData.txt",
    "DisplayCategory.txt",
    "Display.txt",
    "Annotation.txt",
    "Model.txt",
    "UserCellData.txt",
    "UserAnnotation.txt",
    "UserItemColor.txt",
    "UserDisplayExclusions.txt",
};

inline constexpr std::array<const char*, legacyFileCount> legacyDisplayNames = {
    "Field",
    "Struct",
    "Diag",
    "Enum",
    "Enum Entry",
    "Format Specifier",
    "Extended Format Specifier",
    "Diag Request Category",
    "Diag Response Category",
    "Diag Request",
    "Diag Response",
    "Subsystem Request Category",
    "Subsystem Response Category",
    "Subsystem Request",
    "Subsystem Response",
    "Event Category",
    "Event ID",
    "Log Category",
    "Log Item",
    "Message Category",
    "Message Level",
    "OTA Category",
    "OTA Type",
    "NV Category",
    "NV Item",
    "Description",
    "Cell Data",
    "Display Category",
    "Display",
    "Annotation",
    "Model",
    "User Cell Data",
    "User Annotation",
    "User Item Color",
    "User Display Exclusions",
};

// An item file and the category file that holds the categories its rows
// are listed in; the loaders check the two together.
struct ItemCategoryFiles {
    LegacyFileIndex items;      // the item rows
    LegacyFileIndex categories; // their category tree
};

inline constexpr std::array<ItemCategoryFiles, 10> itemCategoryFiles = {{
    {DiagRequestFile, DiagReqCategoryFile},
    {DiagResponseFile, DiagRspCategoryFile},
    {SubsysRequestFile, SubsysReqCategoryFile},
    {SubsysResponseFile, SubsysRspCategoryFile},
    {EventIdFile, EventCategoryFile},
    {LogItemFile, LogCategoryFile},
    {MessageLevelFile, MessageCategoryFile},
    {OtaTypeFile, OtaCategoryFile},
    {NvItemFile, NvCategoryFile},
    {DisplayFile, DisplayCategoryFile},
}};

// The name that proprietary fields are given when they are stripped.
inline constexpr const char* proprietaryName = "Brantic Proprietary";

// Between the fields of a line, and between the ids of a list.
inline constexpr const char* fieldSeparator = "^";
inline constexpr const char* listSeparator = ",";
