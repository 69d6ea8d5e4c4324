#pragma once

// The files of a legacy database and the names by which messages call their
// tables, with the texts every file shares.

#include <array>
#include <cstddef>

// The kind of each file, its place in legacyFiles. The Cell Data, Annotation,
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

// A file of a legacy database: its kind, its name in the folder and the name
// by which messages call its table.
struct LegacyFile {
    LegacyFileIndex kind;    // its place in legacyFiles
    const char* fileName;    // as it lies in the folder
    const char* displayName; // in messages
};

inline constexpr std::array<LegacyFile, legacyFileCount> legacyFiles = {{
    {FieldFile,                 "Field.txt",                 "Field"},
    {StructFile,                "Struct.txt",                "Struct"},
    {DiagFile,                  "Diag.txt",                  "Diag"},
    {EnumFile,                  "Enum.txt",                  "Enum"},
    {EnumEntryFile,             "EnumEntry.txt",             "Enum Entry"},
    {FormatSpecifierFile,       "FormatSpecifier.txt",       "Format Specifier"},
    {FormatSpecifierExFile,     "FormatSpecifierEx.txt",     "Extended Format Specifier"},
    {DiagReqCategoryFile,       "DiagReqCategory.txt",       "Diag Request Category"},
    {DiagRspCategoryFile,       "DiagRspCategory.txt",       "Diag Response Category"},
    {DiagRequestFile,           "DiagRequest.txt",           "Diag Request"},
    {DiagResponseFile,          "DiagResponse.txt",          "Diag Response"},
    {SubsysReqCategoryFile,     "SubsysReqCategory.txt",     "Subsystem Request Category"},
    {SubsysRspCategoryFile,     "SubsysRspCategory.txt",     "Subsystem Response Category"},
    {SubsysRequestFile,         "SubsysRequest.txt",         "Subsystem Request"},
    {SubsysResponseFile,        "SubsysResponse.txt",        "Subsystem Response"},
    {EventCategoryFile,         "EventCategory.txt",         "Event Category"},
    {EventIdFile,               "EventID.txt",               "Event ID"},
    {LogCategoryFile,           "LogCategory.txt",           "Log Category"},
    {LogItemFile,               "LogItem.txt",               "Log Item"},
    {MessageCategoryFile,       "MessageCategory.txt",       "Message Category"},
    {MessageLevelFile,          "MessageLevel.txt",          "Message Level"},
    {OtaCategoryFile,           "OTACategory.txt",           "OTA Category"},
    {OtaTypeFile,               "OTAType.txt",               "OTA Type"},
    {NvCategoryFile,            "NVCategory.txt",            "NV Category"},
    {NvItemFile,                "NVItem.txt",                "NV Item"},
    {DescriptionFile,           "Description.txt",           "Description"},
    {CellDataFile,              "CellData.txt",              "Cell Data"},
    {DisplayCategoryFile,       "DisplayCategory.txt",       "Display Category"},
    {DisplayFile,               "Display.txt",               "Display"},
    {AnnotationFile,            "Annotation.txt",            "Annotation"},
    {ModelFile,                 "Model.txt",                 "Model"},
    {UserCellDataFile,          "UserCellData.txt",          "User Cell Data"},
    {UserAnnotationFile,        "UserAnnotation.txt",        "User Annotation"},
    {UserItemColorFile,         "UserItemColor.txt",         "User Item Color"},
    {UserDisplayExclusionsFile, "UserDisplayExclusions.txt", "User Display Exclusions"},
}};

namespace LegacyFilesDetail {

constexpr bool inKindOrder()
{
    for (std::size_t i = 0; i < legacyFileCount; ++i)
        if (legacyFiles[i].kind != i)
            return false;
    return true;
}
static_assert(inKindOrder(), "legacyFiles lists every kind once, in the order of LegacyFileIndex");

template <const char* LegacyFile::*name>
constexpr std::array<const char*, legacyFileCount> column()
{
    std::array<const char*, legacyFileCount> names{};
    for (std::size_t i = 0; i < legacyFileCount; ++i)
        names[i] = legacyFiles[i].*name;
    return names;
}

} // namespace LegacyFilesDetail

// The two names of legacyFiles, by kind.
inline constexpr std::array<const char*, legacyFileCount> legacyFileNames =
    LegacyFilesDetail::column<&LegacyFile::fileName>();
inline constexpr std::array<const char*, legacyFileCount> legacyDisplayNames =
    LegacyFilesDetail::column<&LegacyFile::displayName>();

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
