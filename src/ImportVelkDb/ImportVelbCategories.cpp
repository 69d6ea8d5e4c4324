// The category trees of the importer: every legacy category tree hangs below
// a root category of the catalogue, and the message and subsystem categories
// give two catalogue enumerations their values.

#include "ImportVelkDb/ImportVelb.h"

#include "App/MessagePublisher.h"
#include "Db/Schema/Category.h"
#include "Db/Schema/EnumValue.h"
#include "Db/Storage/Ids.h"
#include "Db/Tables/CategoryTable.h"
#include "Db/Tables/TypeTable.h"
#include "Diag/Db/Catalogue.h"
#include "ImportVelkDb/StoredName.h"
#include "Rc/Heap.h"

#include <string>
#include <utility>
#include <vector>

namespace ImportVelkDb {
namespace {

// The parent of a legacy root category, and of the catalogue's roots.
constexpr std::int32_t noParent = -1;
constexpr std::int32_t applicationCategoryId = 2;

} // namespace

void ImportVelb::importCategories()
{
    const Rc::Pointer<::Db::TypeTable> types = m_pDiagDb->getTypeTable();
    importCategoryTree(m_logCategoryIds, m_logCategories, Diag::Db::knownLogItemsCategoryId);
    importCategoryTree(m_eventCategoryIds, m_eventCategories, Diag::Db::knownEventsCategoryId);
    addCategoryEnumValues(types->getType(Diag::Db::messageSsidTypeId), m_messageCategories);
    importCategoryTree(m_messageCategoryIds, m_messageCategories, Diag::Db::knownMessagesBySubsystemCategoryId);
    importCategoryTree(m_requestCategoryIds, m_diagRequestCategories, Diag::Db::knownRequestsCategoryId);
    importCategoryTree(m_responseCategoryIds, m_diagResponseCategories, Diag::Db::knownResponsesCategoryId);
    addCategoryEnumValues(types->getType(Diag::Db::subsystemsTypeId), m_subsysRequestCategories);
    importCategoryTree(m_subsysRequestCategoryIds, m_subsysRequestCategories,
                       Diag::Db::knownSubsystemRequestsCategoryId);
    importCategoryTree(m_subsysResponseCategoryIds, m_subsysResponseCategories,
                       Diag::Db::knownSubsystemResponsesCategoryId);
    importCategoryTree(m_nvCategoryIds, m_nvCategories, Diag::Db::knownNvItemsCategoryId);
}

void ImportVelb::importCategoryTree(CategoryIds& ids, const ::CategoryTable& categories, std::int32_t rootId)
{
    ids.emplace(noParent, rootId);
    for (const auto& [id, row] : categories)
        importCategory(rootId, ids, categories, static_cast<std::int32_t>(id));
}

std::int32_t ImportVelb::importCategory(std::int32_t rootId, CategoryIds& ids, const ::CategoryTable& categories,
                                        std::int32_t legacyId)
{
    // Climb to the first category already made, missing or at the top of its
    // tree, then make the ones climbed over from the top down: the records
    // and ids of a walk that makes each parent before its child.
    std::vector<std::pair<std::int32_t, const CategoryRow*>> chain;
    std::int32_t parentId = rootId;
    for (std::int32_t at = legacyId;;) {
        if (const auto known = ids.find(at); known != ids.end()) {
            parentId = known->second;
            break;
        }
        const auto found = categories.find(static_cast<std::uint32_t>(at));
        if (found == categories.end()) {
            App::MessagePublisher::instance().publish(App::Message::Warning,
                                                      "ImportVelb(3330) : ImportVelkDb::ImportVelb::importCategory",
                                                      "Import Diag Category",
                                                      std::to_string(at) + " - this category id is invalid.");
            break;
        }
        const CategoryRow& row = found->second;
        if (row.parentId == noParent) {
            parentId = createCategory(applicationCategoryId, row.name.value_or(Lang::String()), rootId);
            break;
        }
        // The legacy checks leave no loop of parents; a model changed since
        // would climb no further than its table is long.
        if (chain.size() == categories.size())
            break;
        chain.emplace_back(at, &row);
        at = row.parentId;
    }
    for (auto level = chain.rbegin(); level != chain.rend(); ++level) {
        parentId = createCategory(parentId, level->second->name.value_or(Lang::String()), ::Db::noId);
        ids.emplace(level->first, parentId);
    }
    return parentId;
}

std::int32_t ImportVelb::createCategory(std::int32_t parentId, const Lang::String& name, std::int32_t id)
{
    const Rc::Pointer<::Db::Category> category =
        Rc::Heap<::Db::Category>::create(Rc::Pointer<::Db::Database>(m_pDiagDb));
    ::Db::CategoryRecord& record = category->editRecord();
    record.id = id;
    record.parent = parentId;
    record.name = storedName(name);
    category->commit();
    return category->getId();
}

void ImportVelb::addCategoryEnumValues(const Rc::Pointer<::Db::Type>& type, const ::CategoryTable& categories)
{
    if (!type)
        return;
    const Rc::Pointer<::Db::Database> database(m_pDiagDb);
    for (const auto& [id, row] : categories)
        if (row.parentId != noParent)
            type->addEnumValue(::Db::EnumValue::create(id, storedName(row.name.value_or(Lang::String())), database));
    type->commit();
}

std::int32_t ImportVelb::findChildCategory(std::int32_t parentId, const StoredNameText& name)
{
    const Rc::Pointer<::Db::CategoryTable> categories = m_pDiagDb->getCategoryTable();
    const ::Db::CategoryTable::Walk last = categories->end();
    for (::Db::CategoryTable::Walk at = categories->begin(); !(at == last); ++at) {
        const ::Db::CategoryRecord& record = at->getRecord();
        if (record.parent == parentId && record.name.compare(name) == 0)
            return record.id;
    }
    return ::Db::noId;
}

std::int32_t ImportVelb::findCategoryId(std::int32_t parentId, CategoryIds& ids, const ::CategoryTable& categories,
                                        std::int32_t legacyId, CategoryChain& chain)
{
    // A loop of parents climbs no further than the table is long.
    while (chain.size() <= categories.size()) {
        if (legacyId == noParent)
            return ::Db::noId;
        if (const auto known = ids.find(legacyId); known != ids.end())
            return known->second;
        const auto found = categories.find(static_cast<std::uint32_t>(legacyId));
        if (found == categories.end())
            return ::Db::noId;
        const std::int32_t id = findChildCategory(parentId, storedName(found->second.name.value_or(Lang::String())));
        if (id != ::Db::noId) {
            ids.emplace(legacyId, id);
            return id;
        }
        chain.push_back(found->second.parentId);
        legacyId = found->second.parentId;
    }
    return ::Db::noId;
}

std::int32_t ImportVelb::resolveCategoryChain(std::int32_t ancestorId, CategoryIds& ids,
                                              const ::CategoryTable& categories, std::int32_t legacyId,
                                              const CategoryChain& chain)
{
    // The chain's last entry is the ancestor itself; below it, top down, the
    // levels climbed over and then the category asked for.
    std::int32_t parentId = ancestorId;
    for (std::size_t level = chain.size(); level-- > 0;) {
        const std::int32_t levelId = level == 0 ? legacyId : chain[level - 1];
        const auto found = categories.find(static_cast<std::uint32_t>(levelId));
        if (found == categories.end())
            return parentId;
        const Lang::String name = found->second.name.value_or(Lang::String());
        std::int32_t id = findChildCategory(parentId, storedName(name));
        if (id == ::Db::noId)
            id = createCategory(parentId, name, ::Db::noId);
        ids.insert_or_assign(levelId, id);
        parentId = id;
    }
    return parentId;
}

} // namespace ImportVelkDb
