/*
 * Runs the importer's steps one at a time under a steady clock, and picks loaded rows that suit
 * single-item imports. convertInPhases keeps one importer through all steps and calls pickItems
 * while that importer still holds its rows. singleRunTakes decides which rows qualify, and the
 * picks carry the kind and identifier that importSingles hands to importVelbSingleEntity.
 */
#include "Conversion/PhasedConversion.h"

#include "ImportVelkDb/BuiltinEvents.h"
#include "ImportVelkDb/ImportVelb.h"
#include "ImportVelkDb/LogItemTable.h"
#include "System/HostPath.h"

#include <chrono>
#include <iostream>
#include <stdexcept>

namespace ConversionBench {
namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Requests and responses from this code up are refused by single runs.
constexpr std::uint32_t commandCodeLimit = 156;

bool singleRunTakes(const DiagRow& row)
{
    // pickItems builds each identifier from keyIds[1], so a row needs at least two keys whatever
    // its type.
    if (row.structId == -1 || row.keyIds.size() < 2)
        return false;
    switch (row.type) {
    case 0:
    case 1:
        return row.keyIds[1] < commandCodeLimit;
    case 2:
    case 3:
        // The third key becomes the low 16 bits of the identifier in pickItems; a larger one would
        // spill into the subsystem id.
        return row.keyIds.size() >= 3 && row.keyIds[2] <= 0xFFFF;
    case 4:
        return ImportVelkDb::isKnownEvent(row.keyIds[1]);
    case 5:
        // A known log item's record takes the converter's own name, which
        // names no entity.
        return ImportVelkDb::findLogItem(ImportVelkDb::logItemTable(), row.keyIds[1]) == nullptr;
    default:
        // Refusing other types keeps row.type within 0 to 5, the range that indexes byKind in
        // pickItems.
        return false;
    }
}

std::vector<SingleItem> pickItems(const cTempDB& legacy, std::size_t count)
{
    constexpr std::uint32_t kinds = 6;
    std::array<std::vector<SingleItem>, kinds> byKind;
    for (const auto& [key, row] : legacy.m_diagRows) {
        if (!singleRunTakes(row))
            continue;
        const std::uint32_t kind = static_cast<std::uint32_t>(row.type);
        // Subsystem 5 with command code 3 gives 5 << 16 | 3, which is 0x50003.
        const std::uint32_t identifier = kind == 2 || kind == 3 ? row.keyIds[1] << 16 | row.keyIds[2] : row.keyIds[1];
        byKind[kind].push_back({kind, identifier});
    }
    // Round by round one of each kind, each kind's picks evenly spaced.
    std::vector<SingleItem> items;
    // Rounded up: 20 items over 6 kinds give 25 / 6 = 4 rounds. A kind with 10 rows then gives
    // rows 0, 2, 5 and 7, one with 3 rows gives all three. Other kinds do not make up for a short
    // one, so fewer than count items may come back.
    const std::size_t perKind = (count + kinds - 1) / kinds;
    for (std::size_t round = 0; round < perKind && items.size() < count; ++round)
        for (const std::vector<SingleItem>& rows : byKind)
            if (round < rows.size() && items.size() < count)
                items.push_back(rows[round * rows.size() / std::min(perKind, rows.size())]);
    return items;
}

} // namespace

PhaseTimes convertInPhases(const std::string& legacyDirectory, const std::string& outputFile, std::size_t itemCount,
                           std::vector<SingleItem>& items)
{
    const System::Path directory = System::systemPath(legacyDirectory);
    const System::Path output = System::systemPath(outputFile);
    PhaseTimes times;
    const Clock::time_point start = Clock::now();
    {
        ImportVelkDb::ImportVelb importer(nullptr);
        std::size_t phase = 0;
        Clock::time_point phaseStart = Clock::now();
        // Must run once for each entry of phaseNames, in that order, as phase indexes times.ms
        // unchecked.
        const auto endPhase = [&] {
            times.ms[phase++] = millisecondsSince(phaseStart);
            phaseStart = Clock::now();
        };

        if (!importer.loadLegacyDirectory(directory))
            throw std::runtime_error("the legacy files of " + legacyDirectory + " are refused");
        endPhase();
        importer.openOutput(output);
        endPhase();
        importer.importEnums();
        endPhase();
        importer.importCategories();
        endPhase();
        importer.populateTables();
        endPhase();
        importer.importEntities();
        endPhase();
        if (ImportVelkDb::ImportVelb::getsRecordStructs(directory))
            importer.createRecordStructs();
        // Ended even when the step is skipped, so that finish keeps its slot at index 7.
        endPhase();
        if (!importer.finish())
            throw std::runtime_error("the finishing pass failed");
        endPhase();
        // Taken before the picking, which is no part of the conversion.
        times.totalMs = millisecondsSince(start);

        items = pickItems(importer, itemCount);
    }
    return times;
}

std::vector<double> importSingles(const std::string& legacyDirectory, const std::string& outputFile,
                                  const std::vector<SingleItem>& items, std::size_t& failed)
{
    const System::Path directory = System::systemPath(legacyDirectory);
    const System::Path output = System::systemPath(outputFile);
    std::vector<double> times;
    failed = 0;
    ImportVelkDb::ImportVelb importer(nullptr);
    for (const SingleItem& item : items) {
        const Clock::time_point start = Clock::now();
        if (importer.importVelbSingleEntity(output, directory, item.kind, item.identifier) != 0)
            ++failed;
        times.push_back(millisecondsSince(start));
    }
    // A failed finish adds one to failed but has no entry in times.
    if (importer.hasDiagDatabase() && !importer.finish())
        ++failed;
    return times;
}

} // namespace ConversionBench
