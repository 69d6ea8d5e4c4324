// The single-item import of the importer: items chosen by kind and id are
// added, one at a time, to a new database or to one made earlier.

#include "ImportVelkDb/ImportVelb.h"

#include "App/MessagePublisher.h"
#include "Db/Schema/Type.h"
#include "Db/Tables/Table.h"
#include "Diag/Db/Database.h"
#include "ImportVelkDb/ConsoleText.h"
#include "ImportVelkDb/StoredName.h"
#include "Lang/Throw.h"
#include "Legacy/LegacyFiles.h"
#include "Variant/Atom.h"

#include <cstdio>
#include <iostream>
#include <string_view>

namespace ImportVelkDb {
namespace {

const char* const failedItemLocation = "ImportVelb(4117) : ImportVelkDb::ImportVelb::importVelbSingleEntity";
const char* const failedStructLocation = "ImportVelb(3984) : ImportVelkDb::ImportVelb::importSingleEntity";

// The one item name whose entity is named otherwise.
constexpr std::string_view renamedItem = "Get HULM State/Status Snapshot Response";
constexpr std::string_view renamedEntity = "Status Snapshot Response";

// The entity kinds of the tables whose unions take a single item.
constexpr std::uint32_t requestKind = 0;
constexpr std::uint32_t responseKind = 1;
constexpr std::uint32_t subsysRequestKind = 2;
constexpr std::uint32_t subsysResponseKind = 3;
constexpr std::uint32_t eventKind = 4;

// The legacy file that holds the items of kind.
const char* itemFileOf(std::uint32_t kind)
{
    switch (kind) {
    case requestKind:
        return legacyFileNames[DiagRequestFile];
    case responseKind:
        return legacyFileNames[DiagResponseFile];
    case subsysRequestKind:
        return legacyFileNames[SubsysRequestFile];
    case subsysResponseKind:
        return legacyFileNames[SubsysResponseFile];
    case eventKind:
        return legacyFileNames[EventIdFile];
    default:
        return legacyFileNames[LogItemFile];
    }
}

// Whether the item's table holds a record of that id already: the output
// was given the item before, and converting it again would only store its
// types a second time. Says so in a Warning.
bool isPresent(::Db::Table& table, std::uint32_t identifier)
{
    Lang::Atom key;
    key.setUint32(identifier);
    if (table.findRecordByValue(key, ::Db::Table::primaryKey) == table.indexEnd(::Db::Table::primaryKey))
        return false;
    char id[16];
    std::snprintf(id, sizeof id, "0x%08X", static_cast<unsigned>(identifier));
    App::MessagePublisher::instance().publish(App::Message::Warning,
                                              LANG_HERE("ImportVelkDb::ImportVelb::importSingleEntity"),
                                              "Item already present",
                                              std::string(table.getTableRecord().name.data()) + " already holds " + id);
    return true;
}

// "Error: Import 0x00001098 failed." and a line end.
std::string failedItemText(std::uint32_t identifier)
{
    char text[40];
    std::snprintf(text, sizeof text, "Error: Import 0x%08X failed.\n", static_cast<unsigned>(identifier));
    return text;
}

} // namespace

int ImportVelb::importVelbSingleEntity(const OutputFile& outputFile, const System::Path& legacyDirectory,
                                       std::uint32_t kind, std::uint32_t identifier)
{
    if (m_legacyRefused)
        return 1;
    if (!m_legacyLoaded) {
        // What the output's names hold is taken before anything is read.
        stageOutput(outputFile);
        if (!readsNoOutput(legacyDirectory, outputFile) || !loadLegacyDirectory(legacyDirectory)) {
            m_legacyRefused = true;
            return 1;
        }
        m_legacyLoaded = true;
        m_singleFolder = shownPath(legacyDirectory);
    }
    // The output is changed through a copy: a run that fails on the way
    // leaves it as it was.
    if (!m_pDiagDb) {
        openStaged(outputFile, true);
        warnOfLoadProblems(legacyDirectory);
        warnWhenNoRowRead(legacyDirectory, "No item can be imported.");
    }

    std::deque<Rc::Pointer<::Db::Type>> enclosing;
    bool imported = false;
    m_singleFailure.clear();
    writingDatabase([&] { imported = importSingleEntity(kind, identifier, enclosing); });
    if (imported)
        return 0;
    const std::string text = failedItemText(identifier);
    App::MessagePublisher::instance().publish(App::Message::Warning, failedItemLocation, text, m_singleFailure);
    std::cout << text << std::flush;
    return 1;
}

bool ImportVelb::importSingleEntity(std::uint32_t kind, std::uint32_t identifier,
                                    std::deque<Rc::Pointer<::Db::Type>>& enclosing)
{
    const Rc::Pointer<::Db::Table> table = entityTable(static_cast<std::uint16_t>(kind));
    if (!table) {
        m_singleFailure = "no table takes items of its kind";
        return false;
    }
    if (isPresent(*table, identifier)) {
        m_singleFailure = "the output holds it already";
        return false;
    }
    const Diag::Db::EntityRecord record = addEntityRecordByKind(kind, identifier);
    const Lang::String itemFile = itemFileOf(kind);
    if (record.name.length() == 0) {
        m_singleFailure = m_singleFolder + " does not hold it: " + itemFile + " has no row of that id";
        return false;
    }
    StoredNameText wanted = record.name;
    if (std::string_view(wanted.data(), wanted.length()) == renamedItem)
        wanted = storedNameUtf8(renamedEntity);

    // Only entities of the item's own table: a request and a response of
    // one name are different items.
    const EntityKind* itemKind = entityKind(static_cast<std::uint16_t>(kind));
    const DiagRow* entity = nullptr;
    Lang::String name;
    std::int32_t typeId = noTypeId;
    bool named = false; // an entity of the wanted name and kind was met
    for (const auto& [key, row] : m_diagRows) {
        if (entityKind(row.type) != itemKind || storedName(row.name.value_or(Lang::String())).compare(wanted) != 0)
            continue;
        named = true;
        name = row.name.value_or(Lang::String());
        typeId = updateEntityRecord(row, name);
        if (row.structId < 0)
            return true;
        if (typeId == noTypeId)
            continue;
        entity = &row;
        break;
    }
    if (entity == nullptr) {
        const Lang::String itemNamed = itemName(kind, identifier);
        const Lang::String entityNamed = itemNamed == renamedItem ? Lang::String(renamedEntity) : itemNamed;
        const Lang::String held = itemFile + " in " + m_singleFolder + " holds it as \"" + itemNamed + "\", but " +
                                  legacyFileNames[DiagFile] + " there ";
        m_singleFailure = named ? held + "has rows named \"" + entityNamed + "\" of its kind, but none names it by its keys"
                                : held + "has no row named \"" + entityNamed + "\" of its kind, which its import needs";
        return false;
    }

    Rc::Pointer<::Db::Type> type;
    if (!convertEntity(*entity, typeId, name, enclosing, type)) {
        App::MessagePublisher::instance().publish(App::Message::Warning, failedStructLocation,
                                                  "Diag Struct Import failed", "Could not import " + name);
        std::cout << "\nFailed.\n" << std::flush;
        m_singleFailure = "its payload struct could not be imported";
        return false;
    }
    std::cout << "\nDiag Struct Import Success.\n" << std::flush;

    const auto joined = [&](const char* unionName, bool added) {
        if (!added)
            m_singleFailure = std::string("the union \"") + unionName + "\" could not take it";
        return added;
    };
    switch (static_cast<std::uint16_t>(kind)) {
    case requestKind:
        return joined("Diagnostic Request",
                      addTableUnionMember(table, storedNameUtf8("Diagnostic Request"), typeId));
    case responseKind:
        return joined("Diagnostic Response",
                      addTableUnionMember(table, storedNameUtf8("Diagnostic Response"), typeId));
    case eventKind:
        return joined("EventPayload", addTableUnionMember(table, storedNameUtf8("EventPayload"), typeId));
    case subsysRequestKind:
        return joined("Subsystem Request",
                      addSubsystemReqRspMember(storedNameUtf8("Subsystem Request"), table, type));
    case subsysResponseKind:
        return joined("Subsystem Response",
                      addSubsystemReqRspMember(storedNameUtf8("Subsystem Response"), table, type));
    default:
        return true;
    }
}

} // namespace ImportVelkDb
