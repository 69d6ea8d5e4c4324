#pragma once

// The tables of a legacy database, each ordered by its rows' key.

#include "Legacy/CategoryRow.h"
#include "Legacy/DescriptionRow.h"
#include "Legacy/DiagRequestRow.h"
#include "Legacy/DiagRow.h"
#include "Legacy/DisplayRow.h"
#include "Legacy/EnumEntryRow.h"
#include "Legacy/EnumRow.h"
#include "Legacy/EventIdRow.h"
#include "Legacy/FieldRow.h"
#include "Legacy/FormatSpecifierRow.h"
#include "Legacy/LogItemRow.h"
#include "Legacy/MessageLevelRow.h"
#include "Legacy/NameOrder.h"
#include "Legacy/NvItemRow.h"
#include "Legacy/OtaTypeRow.h"
#include "Legacy/ParsedSpecifier.h"
#include "Legacy/StructRow.h"
#include "Legacy/SubsysRequestRow.h"

#include <map>
#include <set>

using FieldTable = std::map<std::uint32_t, FieldRow>;
using StructTable = std::map<StructRow::Key, StructRow>;
using DiagTable = std::multimap<IdList, DiagRow>; // equal keys stay in file order
using FormatSpecifierTable = std::map<std::uint32_t, FormatSpecifierRow>;
using CategoryTable = std::map<std::uint32_t, CategoryRow>;
using DiagRequestTable = std::map<std::uint32_t, DiagRequestRow>;
using SubsysRequestTable = std::map<SubsysRequestRow::Key, SubsysRequestRow>;
using EventTable = std::map<std::uint32_t, EventIdRow>;
using LogItemTable = std::map<std::uint32_t, LogItemRow>;
using MessageLevelTable = std::map<MessageLevelRow::Key, MessageLevelRow>;
using OtaTypeTable = std::map<IdList, OtaTypeRow>;
using NvItemTable = std::map<std::uint32_t, NvItemRow>;
using DisplayTable = std::map<std::uint32_t, DisplayRow>;
using EnumTable = std::map<std::uint32_t, EnumRow>;
using EnumEntryTable = std::map<EnumEntryRow::Key, EnumEntryRow>;
using DescriptionTable = std::map<std::uint32_t, DescriptionRow>;

// An entity of the name index: its name and its key ids.
struct DiagNameEntry {
    Lang::String name; // the entity's name as written
    IdList keyIds;     // a copy of the entity's key ids
};
using DiagNameIndex = std::map<Lang::String, DiagNameEntry, NoCaseLess>;

// Event name to event id, names compared without regard to case.
using EventNameIndex = std::map<Lang::String, std::uint32_t, NoCaseLess>;

// An enumeration of the name index: its id and its entries' names by value.
struct EnumNameEntry {
    std::uint32_t id = 0;                           // the enum's id
    std::map<std::int32_t, Lang::String> entries;   // entry name by signed value
};
using EnumNameIndex = std::map<Lang::String, EnumNameEntry>; // names compared with case

// The parsed specifiers, keyed by their fragment's (structId, index).
using ConditionSpecifierMap = std::map<StructRow::Key, ParsedSpecifier>;
using OperationSpecifierMap = std::map<StructRow::Key, ParsedSpecifier>;
using SpecifierFieldPairMap = std::map<StructRow::Key, SpecifierFieldPair>;
