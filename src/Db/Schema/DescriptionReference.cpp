/*
 * Leads from a row's description id to a held object and back: the description is loaded on first
 * use, its text is changed in memory, and the commit hands its id to the row. The functions share
 * the caller's held pointer, and once that is set it wins over id.
 */
#include "Db/Schema/DescriptionReference.h"

#include "Db/Storage/Ids.h"
#include "Db/Tables/Database.h"
#include "Db/Tables/DescriptionTable.h"

namespace Db {

Rc::Pointer<Description> resolveDescription(Rc::Pointer<Description>& held, std::int32_t id, Database* database)
{
    if (held || id == noId || database == nullptr)
        return held;
    const Rc::Pointer<DescriptionTable> table = database->getDescriptionTable();
    if (table)
        held = table->getDescription(id);
    return held;
}

void setDescriptionText(Rc::Pointer<Description>& held, std::int32_t id, Database* database, std::string_view text)
{
    // The text ends at its first zero byte, as setText reads it.
    text = text.substr(0, text.find('\0'));
    if (!held) {
        if (id == noId) {
            if (text.empty())
                return;
            Description::assign(held, Rc::Pointer<Database>(database));
        } else if (!resolveDescription(held, id, database)) {
            // The id is set but its description cannot be had, so the text is dropped and no
            // second description is made.
            return;
        }
    }
    held->setText(text);
}

void commitDescription(const Rc::Pointer<Description>& held, std::int32_t& id)
{
    if (!held)
        return;
    // Written first, as a new description gets its id only there; if the write throws, id stays as
    // it was.
    held->commit();
    id = held->getId();
}

} // namespace Db
