// The enum import of the importer: every legacy enum becomes an enum type
// with one value per entry.

#include "ImportVelkDb/ImportVelb.h"

#include "App/MessagePublisher.h"
#include "Db/Schema/EnumValue.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Diag/Db/Database.h"
#include "ImportVelkDb/StoredName.h"
#include "Rc/Heap.h"

#include <iostream>
#include <limits>

namespace ImportVelkDb {
namespace {

// The categories of the enum types: the bulk import fills the user range,
// an import on demand the application range after the catalogue.
constexpr std::int32_t bulkCategory = 3;
constexpr std::int32_t onDemandCategory = 2;

const char* const bulkLocation = "ImportVelb(550) : ImportVelkDb::ImportVelb::importEnums";
const char* const onDemandLocation = "ImportVelb(619) : ImportVelkDb::ImportVelb::importSingleEnum";

} // namespace

void ImportVelb::importEnums()
{
    std::cout << "ImportVelb(497) : ImportVelkDb::ImportVelb::importEnums\n" << std::flush;
    for (const auto& [id, row] : m_enums)
        importEnum(row, bulkCategory, bulkLocation);
}

std::int32_t ImportVelb::importSingleEnum(std::int32_t enumId)
{
    const auto found = m_enums.find(static_cast<std::uint32_t>(enumId));
    if (found == m_enums.end())
        return noTypeId;
    return importEnum(found->second, onDemandCategory, onDemandLocation);
}

std::int32_t ImportVelb::importEnum(const EnumRow& row, std::int32_t category, const char* location)
{
    const Rc::Pointer<Db::Database> database(m_pDiagDb);
    const Rc::Pointer<Db::Type> type = Rc::Heap<Db::Type>::create(database);
    const Lang::String name = row.name.value_or(Lang::String());
    type->setName(storedName(name));
    type->setKind(Db::TYPE_CLASS_ENUM);
    type->editRecord().categoryId = category;

    Lang::String description;
    if (getDescriptionText(row.descriptionId, description))
        type->setDescription(description);
    if (row.internalFlag)
        type->setFlags(Db::TYPE_INTERNAL, 0, Db::TYPE_INTERNAL, 0);

    // The enum's own entries, by its id: names may repeat across enums.
    const EnumEntryRow::Key first{row.id, std::numeric_limits<std::int32_t>::min()};
    for (auto entry = m_enumEntries.lower_bound(first); entry != m_enumEntries.end() && entry->first.first == row.id;
         ++entry)
        type->addEnumValue(Db::EnumValue::create(entry->second.value,
                                                 storedName(entry->second.name.value_or(Lang::String())), database));

    if (!type->commit()) {
        App::MessagePublisher::instance().publish(App::Message::Warning, location, "Enum Import failed",
                                                  "Could not import " + name);
        return noTypeId;
    }
    const std::int32_t typeId = type->getId();
    m_enumTypeIds.emplace(static_cast<std::int32_t>(row.id), typeId);
    return typeId;
}

} // namespace ImportVelkDb
