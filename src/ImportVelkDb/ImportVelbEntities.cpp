// The entity import of the importer: every legacy entity's payload struct
// becomes the struct type its table record names.

#include "ImportVelkDb/ImportVelb.h"

#include "App/MessagePublisher.h"
#include "Db/Schema/Type.h"
#include "Db/Storage/SystemEnumerations.h"
#include "Diag/Db/Database.h"
#include "ImportVelkDb/ConsoleText.h"
#include "ImportVelkDb/StoredName.h"
#include "Lang/Throw.h"
#include "Rc/Heap.h"

#include <deque>
#include <iostream>
#include <string>
#include <vector>

namespace ImportVelkDb {
namespace {

// Turns legacy entities of the convertible kinds into struct types stored under the ids their
// table records name. importEntities walks the legacy rows, has each record updated first and
// passes the type id it gets back to convertEntity, which builds, fills and commits the struct.
// Entities left without a type id are gathered and told in one warning after the walk, while a
// struct that fails to convert gets a warning of its own at once. Neither failure stops the walk.
const char* const commitLocation = "ImportVelb(3133) : ImportVelkDb::ImportVelb::importEntities";

// The entity kinds that have a diagnostic table: 0 to 7, and 11.
bool isConvertedKind(std::int32_t kind)
{
    return (kind >= 0 && kind <= 7) || kind == 11;
}

// The entities whose record could not be made, counted in one Warning as
// the load counts a file's dropped rows, the first few named.
void warnOfUnlinkedEntities(const std::vector<Lang::String>& entities)
{
    // Without this return, an import with nothing to report would still publish a warning,
    // counting 0 entities.
    if (entities.empty())
        return;
    // Five unlinked entities give a text that counts 5 and lists the first three, in the order the
    // walk met them.
    constexpr std::size_t named = 3;
    Lang::String detail = std::to_string(entities.size());
    detail += entities.size() == 1 ? " entity of Diag.txt names an item that its kind's legacy file lacks: it has"
                                   : " entities of Diag.txt name items that their kinds' legacy files lack: they have";
    detail += " no record and no struct in the output";
    for (std::size_t i = 0; i < entities.size() && i < named; ++i)
        detail.append("\n   ").append(entities[i]);
    App::MessagePublisher::instance().publish(App::Message::Warning,
                                              LANG_HERE("ImportVelkDb::ImportVelb::importEntities"),
                                              "Entities not imported", detail);
}

} // namespace

void ImportVelb::importEntities()
{
    std::cout << "ImportVelb(3072) : ImportVelkDb::ImportVelb::importEntities\n" << std::flush;
    std::vector<Lang::String> unlinked;
    for (const auto& [key, row] : m_diagRows) {
        if (!isConvertedKind(row.type))
            continue;
        Lang::String name = row.name.value_or(Lang::String());
        // The record is updated before the struct id is looked at, so an entity without a payload
        // struct still gets its record.
        const std::int32_t typeId = updateEntityRecord(row, name);
        // A negative id means there is no payload to convert. As this test precedes the one for
        // noTypeId, such an entity is never listed as unlinked.
        if (row.structId < 0)
            continue;
        if (typeId == noTypeId) {
            std::cerr << consoleText(name) << " import failed.\n";
            // The description may come back empty; the plain name is then listed in its place.
            const Lang::String described = describeEntity(row.name, row.keyIds, true);
            unlinked.push_back(described.empty() ? name : described);
            continue;
        }

        // Declared inside the loop so that each entity starts with an empty list and a null type,
        // with nothing carried over from the entity before.
        std::deque<Rc::Pointer<::Db::Type>> enclosing;
        Rc::Pointer<::Db::Type> type;
        if (!convertEntity(row, typeId, name, enclosing, type))
            App::MessagePublisher::instance().publish(App::Message::Warning, commitLocation,
                                                      "Diag Struct Import failed", "Could not import " + name);
    }
    warnOfUnlinkedEntities(unlinked);
}

// Leaves the built type in type even when it returns false. False means that the commit failed or
// that m_entityTypesExceeded is set. The length is calculated after importStruct has run and
// before the commit writes the type.
bool ImportVelb::convertEntity(const DiagRow& row, std::int32_t typeId, const Lang::String& name,
                               std::deque<Rc::Pointer<::Db::Type>>& enclosing, Rc::Pointer<::Db::Type>& type)
{
    type = Rc::Heap<::Db::Type>::create(Rc::Pointer<::Db::Database>(m_pDiagDb));
    type->setKind(::Db::TYPE_CLASS_STRUCT);
    // The entity's record already names this id, so the type has to take it and not one of its
    // own, or the record would point elsewhere.
    type->setId(typeId);
    type->setName(storedName(name));
    if (row.internalFlag)
        type->setFlags(::Db::TYPE_INTERNAL, 0, ::Db::TYPE_INTERNAL, 0);
    applyFormatSpecifier(type, row);

    importStruct(static_cast<std::uint32_t>(row.structId), type, enclosing, false);
    type->calculateLength();
    // A struct cut at the type bound is stored as far as it goes, and said
    // to have failed.
    const bool committed = type->commit();
    // The commit is a statement of its own, so it runs whatever the flag says; behind the flag in
    // one && expression it would be skipped.
    return committed && !m_entityTypesExceeded;
}

// A negative specifier id, or one the table lacks, leaves the type's print settings as they are
// and is not treated as a failure.
void ImportVelb::applyFormatSpecifier(const Rc::Pointer<::Db::Type>& type, const DiagRow& row)
{
    if (row.formatSpecifierId < 0)
        return;
    const auto specifier = m_formatSpecifiers.find(static_cast<std::uint32_t>(row.formatSpecifierId));
    if (specifier == m_formatSpecifiers.end())
        return;
    type->setPrintFormat(specifier->second.printFormat.value_or(Lang::String()));
    type->setPrintArg(specifier->second.printArgs.value_or(Lang::String()));
}

} // namespace ImportVelkDb
